#include "platform/FileChooser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/ModalEnd.h"

extern char** environ;

namespace platform {

namespace {

// How often the caller's windows are repainted while a dialog is up.
constexpr std::chrono::milliseconds kRepaintInterval{20};
// Dialogs shown for one save at most: the first and those asked again because the name completed
// with its extension was taken.
constexpr int kMaxSaveRounds = 8;

std::string upperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// "*.syx *.SYX" for one type; "*" for a type without extensions.
std::string patternsOf(const FileChooserType& type) {
    std::string patterns;
    auto add = [&patterns](const std::string& ext) {
        if (!patterns.empty()) patterns += ' ';
        patterns += "*.";
        patterns += ext;
    };
    for (const std::string& ext : type.extensions) {
        if (ext.empty()) continue;
        const std::string lower = lowerAscii(ext);
        const std::string upper = upperAscii(ext);
        add(lower);
        if (upper != lower) add(upper);
    }
    return patterns.empty() ? std::string("*") : patterns;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The initial path as the programs want it: a folder ends with a slash (zenity otherwise
// opens its parent with the folder's name typed in).
std::string startPath(const std::string& initialPath) {
    if (!initialPath.empty() && initialPath.back() != '/' && isDirectory(initialPath)) {
        return initialPath + '/';
    }
    return initialPath;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void retryingWaitpid(pid_t pid, int* status, int options, pid_t* result) {
    do {
        *result = ::waitpid(pid, status, options);
    } while (*result < 0 && errno == EINTR);
}

// A started child: killed and reaped if the dialog is left early (an error, or an exception
// from the caller's painting), so no child outlives choose and none is left a zombie.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);  // a dialog left behind is never waited for
        int status = 0;
        pid_t result = 0;
        retryingWaitpid(pid_, &status, 0, &result);
    }
    pid_t pid() const { return pid_; }
    void reaped() { pid_ = -1; }

private:
    pid_t pid_;
};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Starts `path` with `arguments`, its standard output into a new pipe whose reading end is
// returned in `output`. Returns the child's pid, or -1 with errno set.
pid_t spawnWithOutputPipe(const std::string& path, const std::vector<std::string>& arguments,
                          Fd& output) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    Fd readEnd(fds[0]);
    Fd writeEnd(fds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int error = posix_spawn_file_actions_init(&actions); error != 0) {
        errno = error;
        return -1;
    }
    if (int error = posix_spawnattr_init(&attributes); error != 0) {
        posix_spawn_file_actions_destroy(&actions);
        errno = error;
        return -1;
    }
    int error = posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    if (error == 0) {
        error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // The host's descriptors (its X connection, audio and MIDI) are none of the dialog's business.
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The calling thread may block signals or ignore some; the dialog starts with defaults.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
    if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &all);
    if (error == 0) {
        error =
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    if (error == 0)
        error = posix_spawnp(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        errno = error;
        return -1;
    }
    output.reset(readEnd.release());
    return pid;
}

FileChooserResult cancelled() {
    return {FileChooserOutcome::Cancelled, {}};
}

// Runs one chooser program to its end. `started` is false when it could not be started.
FileChooserResult runChooser(const std::string& path, const std::vector<std::string>& arguments,
                             std::size_t answerCapacity,
                             const FileChooserHost::KeepDrawing& keepDrawing, bool& started) {
    const std::string program = baseName(path);
    Fd output;
    started = false;
    const pid_t pid = spawnWithOutputPipe(path, arguments, output);
    if (pid < 0) {
        std::fprintf(stderr, "file chooser: cannot start %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return cancelled();
    }
    started = true;
    Child child(pid);

    // Keep at most one byte more than the answer a caller could take with its line feed (so a
    // longer one still fails the fit); the rest is read and dropped so the child never blocks
    // on a full pipe.
    const std::size_t keep = std::max<std::size_t>(std::min(answerCapacity, SIZE_MAX - 1) + 1, 2);
    std::string answer;

    using Clock = std::chrono::steady_clock;
    auto nextDraw = Clock::now() + kRepaintInterval;
    auto drawIfDue = [&] {
        if (Clock::now() < nextDraw) return;
        if (keepDrawing) keepDrawing();
        nextDraw = Clock::now() + kRepaintInterval;
    };

    for (bool open = true; open;) {
        // The program has to end: the chooser goes (the child is ended and reaped) as if
        // cancelled.
        if (modalEndRequested()) return cancelled();
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextDraw - Clock::now());
        pollfd watched{output.get(), POLLIN, 0};
        const int ready =
            ::poll(&watched, 1, wait.count() < 0 ? 0 : static_cast<int>(wait.count()));
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "file chooser: waiting for %s: %s\n", program.c_str(),
                         std::strerror(errno));
            return cancelled();
        }
        if (ready > 0) {
            char buffer[4096];
            const ssize_t got = ::read(output.get(), buffer, sizeof buffer);
            if (got == 0) {
                open = false;
            } else if (got > 0) {
                const std::size_t room = keep - answer.size();
                const std::size_t take = static_cast<std::size_t>(got) < room ? got : room;
                answer.append(buffer, take);
            } else if (errno != EINTR && errno != EAGAIN) {
                std::fprintf(stderr, "file chooser: reading from %s: %s\n", program.c_str(),
                             std::strerror(errno));
                return cancelled();
            }
        }
        drawIfDue();
    }
    output.reset();

    // The answer is complete; the child is about to exit (it may linger a moment after closing
    // its output, so the frame keeps painting meanwhile).
    int status = 0;
    for (;;) {
        pid_t result = 0;
        retryingWaitpid(child.pid(), &status, WNOHANG, &result);
        if (result == child.pid()) break;
        if (result < 0) {
            // Only when the host lets the system reap children (SIGCHLD ignored): the status is
            // lost. Both programs print nothing unless a file was chosen, so the answer decides.
            status = 0;
            break;
        }
        ::poll(nullptr, 0, static_cast<int>(kRepaintInterval.count()));
        if (keepDrawing) keepDrawing();
    }
    child.reaped();

    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
        if (WIFSIGNALED(status)) {
            std::fprintf(stderr, "file chooser: %s was killed by signal %d\n", program.c_str(),
                         WTERMSIG(status));
        } else {
            std::fprintf(stderr, "file chooser: %s failed with exit status %d\n", program.c_str(),
                         WEXITSTATUS(status));
        }
        return cancelled();
    }
    if (WEXITSTATUS(status) == 1) return cancelled();

    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    if (answer.empty()) return cancelled();
    if (!fileChooserAnswerFits(answer, answerCapacity)) {
        const char* why = answer.size() >= answerCapacity          ? "too long"
                          : answer.find('\n') != std::string::npos ? "holds a line break"
                                                                   : "holds a zero byte";
        std::fprintf(stderr, "file chooser: ignored the path %s gave (%s)\n", program.c_str(), why);
        return cancelled();
    }
    return {FileChooserOutcome::Chosen, std::move(answer)};
}

}  // namespace

std::string findProgramOnPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::string path;
    if (const char* fromEnvironment = std::getenv("PATH")) {
        path = fromEnvironment;
    } else {
        char fallback[256] = {};
        if (::confstr(_CS_PATH, fallback, sizeof fallback) > 0) path = fallback;
    }
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find(':', begin);
        if (end == std::string::npos) end = path.size();
        // An empty entry would mean the current folder, which no dialog program is looked up in.
        if (end > begin) {
            std::string candidate = path.substr(begin, end - begin);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        begin = end + 1;
    }
    return {};
}

std::vector<std::string> zenityArguments(const FileChooserRequest& request) {
    std::vector<std::string> args{"zenity", "--file-selection", "--title=" + request.title};
    const std::string start = startPath(request.initialPath);
    if (!start.empty()) args.push_back("--filename=" + start);
    for (const FileChooserType& type : request.types) {
        args.push_back("--file-filter=" + type.name + " | " + patternsOf(type));
    }
    if (request.mode == FileChooserMode::Save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (request.owner != 0) args.push_back("--attach=" + std::to_string(request.owner));
    return args;
}

std::vector<std::string> kdialogArguments(const FileChooserRequest& request) {
    std::vector<std::string> args{"kdialog", "--title", request.title};
    if (request.owner != 0) {
        args.push_back("--attach");
        args.push_back(std::to_string(request.owner));
    }
    args.push_back(request.mode == FileChooserMode::Save ? "--getsavefilename"
                                                         : "--getopenfilename");
    std::string start = startPath(request.initialPath);
    if (start.empty()) start = ".";
    // A relative path starting with a dash would be read as an option.
    if (start.front() == '-') start = "./" + start;
    args.push_back(start);
    if (!request.types.empty()) {
        std::string filter;
        for (const FileChooserType& type : request.types) {
            if (!filter.empty()) filter += '\n';
            filter += type.name + " (" + patternsOf(type) + ")";
        }
        args.push_back(filter);
    }
    return args;
}

FileChooserResult SpawningFileChooser::choose(const FileChooserRequest& request,
                                              const KeepDrawing& keepDrawing) {
    struct Program {
        const char* name;
        std::vector<std::string> (*arguments)(const FileChooserRequest&);
    };
    static constexpr Program kPrograms[] = {{"zenity", zenityArguments},
                                            {"kdialog", kdialogArguments}};
    for (const Program& program : kPrograms) {
        const std::string path = findProgramOnPath(program.name);
        if (path.empty()) continue;
        FileChooserRequest round = request;
        // Each round is the user's answer to a dialog; a program that keeps answering a name
        // whose completed form exists is given up on.
        int rounds = 0;
        for (; rounds < kMaxSaveRounds; ++rounds) {
            bool started = false;
            FileChooserResult result = runChooser(path, program.arguments(round),
                                                  round.answerCapacity, keepDrawing, started);
            if (!started) break;
            if (result.outcome != FileChooserOutcome::Chosen) return result;
            const std::string completed = withDefaultExtension(result.path, request);
            if (completed == result.path) return result;
            if (!fileChooserAnswerFits(completed, request.answerCapacity)) return cancelled();
            struct stat info {};
            // Nothing of that name: the completed name is the answer. Otherwise the user is
            // asked again with it typed in, and the program asks about replacing it.
            if (::lstat(completed.c_str(), &info) != 0 && errno == ENOENT)
                return {FileChooserOutcome::Chosen, completed};
            round.initialPath = completed;
        }
        // A program that showed a dialog is not followed by another one.
        if (rounds > 0) return cancelled();
    }
    return {FileChooserOutcome::NoChooserProgram, {}};
}

FileChooserHost& systemFileChooserHost() {
    static SpawningFileChooser chooser;
    return chooser;
}

}  // namespace platform
