// idleprobe: the helper of scripts/idle-bench.sh, which measures what an editor costs while
// nothing changes. Developer tool only (built with QV_BUILD_BENCH), never shipped.
//
//   idleprobe timers <period ms>...
//       One thread for each period that wakes every period and does nothing else, until SIGTERM
//       or SIGINT; prints "ready" once they run. The script measures this process beside the
//       programs: its CPU time is what the timers the programs must run (the standalone's 1 ms
//       MIDI clock, the editor's 10 ms idle timer) cost by themselves.
//   idleprobe drawn (--name TITLE | --window ID) [--timeout S] [--colours N] [--pid PID]
//       Waits until the top-level window (found by its exact title, or given by its id) is
//       viewable and the picture of its largest viewable descendant (the editor) holds at least
//       N colours (4) and has stopped changing, then prints the window's id. Exit status 0 when
//       it did; 3 when the picture was drawn but still changing at the deadline (60 s); 1 when no
//       such window was drawn by then, or the process PID ended first; 2 for a bad command line.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pthread.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int usage(const char* why) {
    std::fprintf(stderr,
                 "idleprobe: %s\nusage: idleprobe timers <period ms>...\n"
                 "       idleprobe drawn (--name TITLE | --window ID) [--timeout S] "
                 "[--colours N] [--pid PID]\n",
                 why);
    return 2;
}

std::optional<long> toNumber(const char* text, long low, long high) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return {};
    return value;
}

// ---- timers ------------------------------------------------------------------------------------

struct Stop {
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
};

// Wakes every period on absolute deadlines, as the standalone's MIDI clock does, and does nothing.
void timerThread(Stop& s, std::chrono::milliseconds period) {
    Clock::time_point deadline = Clock::now() + period;
    std::unique_lock guard(s.lock);
    for (;;) {
        if (s.wake.wait_until(guard, deadline, [&] { return s.stop; })) return;
        deadline += period;
        const Clock::time_point now = Clock::now();
        if (deadline <= now) deadline = now + period;
    }
}

int runTimers(int argc, char** argv) {
    std::vector<std::chrono::milliseconds> periods;
    for (int i = 2; i < argc; ++i) {
        const auto ms = toNumber(argv[i], 1, 10000);
        if (!ms) return usage("a period is a whole number of milliseconds from 1 to 10000");
        periods.emplace_back(*ms);
    }
    if (periods.empty()) return usage("timers needs at least one period");

    // The signals are taken by sigwait below; the threads inherit the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    Stop s;
    std::vector<std::thread> threads;
    for (const auto period : periods) threads.emplace_back(timerThread, std::ref(s), period);
    std::printf("ready\n");
    std::fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    {
        std::lock_guard guard(s.lock);
        s.stop = true;
    }
    s.wake.notify_all();
    for (auto& t : threads) t.join();
    return 0;
}

// ---- drawn -------------------------------------------------------------------------------------

std::string windowName(Display* display, Window window) {
    XTextProperty property{};
    std::string name;
    if (XGetWMName(display, window, &property) && property.value) {
        name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return name;
}

bool viewable(Display* display, Window window, XWindowAttributes* out = nullptr) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return false;
    if (out) *out = attributes;
    return attributes.map_state == IsViewable;
}

Window findTopLevel(Display* display, const std::string& title) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            if (viewable(display, children[i]) && windowName(display, children[i]) == title)
                found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// The viewable descendant of the largest area (at any depth) of a viewable window; 0 when it has
// none. A window that is not viewable hides its descendants.
Window largestDescendant(Display* display, Window window, long* area) {
    Window best = 0;
    *area = 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (!viewable(display, children[i], &attributes)) continue;
            long childArea = static_cast<long>(attributes.width) * attributes.height;
            Window candidate = children[i];
            long innerArea = 0;
            if (const Window inner = largestDescendant(display, children[i], &innerArea);
                inner && innerArea > childArea) {
                candidate = inner;
                childArea = innerArea;
            }
            if (childArea > *area) {
                best = candidate;
                *area = childArea;
            }
        }
    }
    if (children) XFree(children);
    return best;
}

// The editor in a top-level window: its largest viewable descendant (a program's window holds a
// menu bar beside the editor), else the window itself; 0 while the window is not viewable.
Window editorIn(Display* display, Window window) {
    if (!viewable(display, window)) return 0;
    long area = 0;
    const Window inner = largestDescendant(display, window, &area);
    return inner ? inner : window;
}

struct Picture {
    std::vector<unsigned long> pixels;
    int colours = 0;  // distinct colours, counted up to the number asked for
};

// What the screen shows of the window (read from the root window, so children and OpenGL
// surfaces are in it as they are seen), clipped to the screen.
std::optional<Picture> capture(Display* display, Window window, int wanted) {
    XWindowAttributes attributes{};
    if (!viewable(display, window, &attributes)) return {};
    const Window rootWindow = DefaultRootWindow(display);
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, rootWindow, 0, 0, &x, &y, &child)) return {};
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + attributes.width, screenWidth);
    const int bottom = std::min(y + attributes.height, screenHeight);
    if (right <= left || bottom <= top) return {};
    XImage* image = XGetImage(display, rootWindow, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
    if (!image) return {};
    Picture p;
    p.pixels.reserve(static_cast<std::size_t>(image->width) * image->height);
    std::unordered_set<unsigned long> seen;
    for (int row = 0; row < image->height; ++row) {
        for (int column = 0; column < image->width; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            p.pixels.push_back(pixel);
            if (static_cast<int>(seen.size()) < wanted) seen.insert(pixel);
        }
    }
    p.colours = static_cast<int>(seen.size());
    XDestroyImage(image);
    return p;
}

// Whether the process runs: it has an entry in /proc and is not a zombie.
bool running(long pid) {
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file) return false;
    char text[512] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    // The state follows the name, which is in parentheses and may hold any character.
    const char* close = std::strrchr(text, ')');
    return got > 0 && close && close[1] == ' ' && close[2] != 'Z' && close[2] != 'X';
}

int runDrawn(int argc, char** argv) {
    std::string title;
    long pid = 0;
    Window given = 0;
    long timeout = 60;
    long colours = 4;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage((arg + " needs a value").c_str());
        const char* value = argv[++i];
        if (arg == "--name") {
            title = value;
        } else if (arg == "--window") {
            const auto id = toNumber(value, 1, 0xFFFFFFFFL);
            if (!id) return usage("--window takes a window id");
            given = static_cast<Window>(*id);
        } else if (arg == "--timeout") {
            const auto s = toNumber(value, 1, 3600);
            if (!s) return usage("--timeout takes seconds from 1 to 3600");
            timeout = *s;
        } else if (arg == "--colours") {
            const auto n = toNumber(value, 2, 1 << 20);
            if (!n) return usage("--colours takes a number from 2 on");
            colours = *n;
        } else if (arg == "--pid") {
            const auto n = toNumber(value, 1, 1L << 22);
            if (!n) return usage("--pid takes a process id");
            pid = *n;
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    if (title.empty() == (given == 0)) return usage("drawn needs one of --name and --window");

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "idleprobe: cannot open the X display\n");
        return 1;
    }
    // A window that goes away between two requests is not an error here, only "not yet".
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });

    const Clock::time_point end = Clock::now() + std::chrono::seconds(timeout);
    std::optional<Picture> previous;
    Window window = 0;
    const char* state = "no window";
    int status = 1;
    for (;;) {
        window = given ? given : findTopLevel(display, title);
        const Window editor = window ? editorIn(display, window) : 0;
        std::optional<Picture> now;
        if (!editor) {
            state = window ? "the window is not viewable" : "no window";
            status = 1;
            previous.reset();
        } else if (!(now = capture(display, editor, static_cast<int>(colours))) ||
                   now->colours < colours) {
            state = "the picture is empty";
            status = 1;
            previous.reset();
        } else if (previous && previous->pixels == now->pixels) {
            status = 0;
            break;
        } else {
            state = "the picture is still changing";
            status = 3;
            previous = std::move(now);
        }
        if (Clock::now() > end) break;
        if (pid && !running(pid)) {
            state = "the program ended";
            status = 1;
            break;
        }
        // The picture must hold still over this time to count as drawn.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    XCloseDisplay(display);
    if (status == 0 || status == 3) std::printf("%lu\n", static_cast<unsigned long>(window));
    if (status != 0) std::fprintf(stderr, "idleprobe: %s (waited at most %ld s)\n", state, timeout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage("a command is needed");
    const std::string command = argv[1];
    if (command == "timers") return runTimers(argc, argv);
    if (command == "drawn") return runDrawn(argc, argv);
    return usage(("unknown command " + command).c_str());
}
