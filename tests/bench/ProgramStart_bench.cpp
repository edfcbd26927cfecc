// Each program's start until its window shows the editor, on both drawing paths: the program
// is started on the display of $DISPLAY with a fresh home, its top-level window is found, and its
// area of the screen is read until it stops changing; the time is from the start to the last
// change. The OpenGL case takes the display's GL whatever renderer it has. Each iteration starts
// and ends one program. Skipped without a display. The program must find MIDI ports it can open
// (e.g. QORVANE_MIDI_API=jack with a JACK server running), or what is measured is its message
// box.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchEnvironment.h"
#include "core/GlobalPreferences.h"
#include "framework/QorEd.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The picture counts as settled when it has not changed for this long.
constexpr auto kQuiet = std::chrono::milliseconds(1500);
constexpr auto kDeadline = std::chrono::seconds(30);

struct Program {
    const char* path;
    const char* name;  // in the window's class hint
};
const Program kPrograms[] = {{QV_TOBRACE_PROGRAM, "Tobrace"}, {QV_PARLUNE_PROGRAM, "Parlune"}};

// A top-level window whose class hint names the program, or 0.
::Window findProgramWindow(Display* display, const char* name) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XClassHint hint{};
        if (XGetClassHint(display, children[i], &hint)) {
            if (hint.res_name && std::strstr(hint.res_name, name)) found = children[i];
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
    }
    if (children) XFree(children);
    return found;
}

// The window's area of the screen as bytes; empty while it is not viewable.
std::vector<char> screenOf(Display* display, ::Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width < 2 || attributes.height < 2)
        return {};
    ::Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<char> bytes(image->data,
                            image->data + std::size_t(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return bytes;
}

void BM_ProgramStartUntilDrawn(benchmark::State& state) {
    // 0: the software setting; 1: the OpenGL setting with any renderer allowed; 2: the OpenGL
    // setting as a user has it (a software rasteriser refused).
    const Program& which = kPrograms[state.range(0)];
    const bool openGL = state.range(1) != 0;
    const bool allowSoftwareGl = state.range(1) == 1;
    Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        state.SkipWithError("no X display ($DISPLAY)");
        return;
    }
    benchsupport::BenchEnvironment environment("programstart");
    GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue,
                                             openGL ? "false" : "true");
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QV_GL_ALLOW_SOFTWARE_RASTERISER=", 32) != 0)
            variables.emplace_back(*e);
    if (allowSoftwareGl) variables.emplace_back("QV_GL_ALLOW_SOFTWARE_RASTERISER=1");
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string program = which.path;
    char* argv[] = {program.data(), nullptr};

    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        ::Window window = 0;
        std::vector<char> last;
        Clock::time_point changed = start;
        bool settled = false;
        while (Clock::now() - start < kDeadline) {
            if (window == 0) window = findProgramWindow(display, which.name);
            if (window != 0) {
                std::vector<char> now = screenOf(display, window);
                if (!now.empty() && now != last) {
                    changed = Clock::now();
                    if (std::getenv("QV_BENCH_TRACE")) {
                        std::size_t differ = 0;
                        for (std::size_t i = 0; i < now.size(); ++i)
                            differ += i >= last.size() || now[i] != last[i];
                        std::fprintf(
                            stderr, "%8.1f ms: %zu bytes changed\n",
                            std::chrono::duration<double, std::milli>(changed - start).count(),
                            differ);
                    }
                    last = std::move(now);
                } else if (!last.empty() && Clock::now() - changed > kQuiet) {
                    settled = true;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked to end; ended when it does not within a few seconds.
        kill(child, SIGTERM);
        int status = 0;
        const Clock::time_point asked = Clock::now();
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (Clock::now() - asked > std::chrono::seconds(5)) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!settled) {
            state.SkipWithError("the window never settled");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(changed - start).count());
        // The next program must not find this one's window.
        while (findProgramWindow(display, which.name) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
}
BENCHMARK(BM_ProgramStartUntilDrawn)
    ->ArgNames({"product", "opengl"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
