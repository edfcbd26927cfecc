/*
 * Gives each host check a throw-away home with the bundle linked into it, runs a program there and
 * collects what came of it. A HostHome must outlive the runs made in it: runChild takes its
 * working folder and environment from it. runChild spawns the child, feeds its input, then loops
 * over reading, reaping and the time-out until the child has ended, and records each outcome in
 * the log folder that the keep functions also write to. The remaining functions turn bytes and
 * text that a host leaves behind into JSON, byte vectors or fields, and refuse malformed bytes
 * instead of repairing them.
 */
#include "hosts/HostSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/ZipEnvelope.h"

extern char** environ;

namespace hosts {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A variable that is set but empty counts as unset. Only the path is built; nothing here checks
// that the bundle exists.
fs::path bundlePath(std::string_view product) {
    const char* env = std::getenv("QV_HOST_PRODUCTS_DIR");
    const fs::path dir = env && *env ? fs::path(env) : fs::path(QV_HOST_PRODUCTS_DIR);
    return dir / (std::string(product) + ".vst3");
}

// A failure to create the folder is swallowed, so it shows up later, when a file in it cannot be
// opened.
fs::path logDir() {
    const char* env = std::getenv("QV_HOST_LOG_DIR");
    fs::path dir = env && *env ? fs::path(env) : fs::path(QV_HOST_DEFAULT_LOG_DIR);
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

// Parameterized tests have slashes in their names, which would otherwise read as folders:
// "Hosts/Load.Opens/Tobrace" becomes "Hosts_Load.Opens_Tobrace". Outside a running test the name
// is "host".
std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "host";
    for (char& c : name) {
        if (c == '/' || c == ' ') c = '_';
    }
    return name;
}

HostHome::HostHome(const fs::path& bundle) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qvhost-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own buffer, and `pattern` holds
    // the real path afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    for (const fs::path& dir :
         {configHome(), cacheHome(), dataHome(), vst3Dir(), systemSettings()}) {
        fs::create_directories(dir);
    }
    installed_ = vst3Dir() / bundle.filename();
    // An absolute target, so the link means the same from wherever a host resolves it.
    fs::create_directory_symlink(fs::absolute(bundle), installed_);
}

// remove_all deletes the symlink itself and does not follow it, so the bundle survives. The error
// code keeps a failed removal from throwing out of the destructor.
HostHome::~HostHome() {
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::map<std::string, std::string> HostHome::overrides() const {
    std::map<std::string, std::string> vars{
        {"HOME", home().string()},
        {"XDG_CONFIG_HOME", configHome().string()},
        {"XDG_CACHE_HOME", cacheHome().string()},
        {"XDG_DATA_HOME", dataHome().string()},
        {"QORVANE_MIDI_API", "jack"},
        {"QORVANE_SYSTEM_SETTINGS_DIR", systemSettings().string()},
    };
    // The extras go in last and so win even over HOME. That changes only what the child reads:
    // home() and the default working folder stay where they were.
    for (const auto& [name, value] : extra_) vars[name] = value;
    return vars;
}

std::vector<std::string> HostHome::environment() const {
    const auto vars = overrides();
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const auto eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        // Inherited entries that are about to be replaced are left out, not merely followed by the
        // new value, because a program looking up a name that occurs twice may find the old one.
        if (vars.count(std::string(text.substr(0, eq)))) continue;
        env.emplace_back(text);
    }
    for (const auto& [name, value] : vars) env.push_back(name + "=" + value);
    return env;
}

// The order matters: a child ended by the time-out usually also carries a signal, and the time-out
// is the more useful cause to report.
std::string ChildResult::describe() const {
    if (!started) return "not started: " + error;
    if (timedOut) return "timed out";
    if (signal != 0) return "killed by signal " + std::to_string(signal);
    return "exit " + std::to_string(exitCode);
}

namespace {

// Owns one descriptor, so that every early return in runChild closes what was opened so far. It
// must not be copied, since both copies would close the same number.
struct Fd {
    int fd = -1;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Reads what is there without blocking; false at end of file or on error.
bool drain(int fd, std::string& into) {
    // The descriptor must be non-blocking: the loop reads until EAGAIN, and on a blocking pipe
    // that last read would wait for the child.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        // A read interrupted by a signal says nothing about the pipe's state, so it is simply
        // repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
}

// Arguments are joined by spaces without quoting, so the command line is for reading and not for
// pasting into a shell.
void writeTranscript(const fs::path& path, const std::vector<std::string>& argv,
                     const HostHome& home, const ChildResult& result) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "command:";
    for (const auto& arg : argv) out << " " << arg;
    out << "\n";
    for (const auto& [name, value] : home.overrides())
        out << "env: " << name << "=" << value << "\n";
    out << "status: " << result.describe() << " after " << result.elapsed.count() << " ms\n";
    out << "--- standard output ---\n" << result.out;
    // Output without a final line break gets one, so that the next heading starts on its own line.
    if (!result.out.empty() && result.out.back() != '\n') out << "\n";
    out << "--- standard error ---\n" << result.err;
    if (!result.err.empty() && result.err.back() != '\n') out << "\n";
}

}  // namespace

// Goes through three stages: pipes and spawn attributes, the spawn with its input, and the watch
// loop. Failures to start come back in `error` with `started` false; they are not thrown.
ChildResult runChild(const HostHome& home, const std::vector<std::string>& argv,
                     const std::string& transcriptName, const ChildOptions& options) {
    ChildResult result;
    result.transcript = logDir() / (transcriptName + ".log");
    // Taken before the pipes and the spawn, so both the elapsed time and the deadline include the
    // start itself.
    const auto start = Clock::now();
    // Each return goes through here, so a run that never started also leaves a transcript with its
    // reason.
    const auto finish = [&]() -> ChildResult {
        result.elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        writeTranscript(result.transcript, argv, home, result);
        return result;
    };
    if (argv.empty()) {
        result.error = "no program given";
        return finish();
    }

    // O_CLOEXEC keeps these descriptors out of the child; only the copies that dup2 makes on 0, 1
    // and 2 stay open there. A child that inherited the write end of its own input would never see
    // end of file on it.
    int outPipe[2], errPipe[2], inPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return finish();
    }
    Fd outRead{outPipe[0]}, outWrite{outPipe[1]};
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return finish();
    }
    Fd errRead{errPipe[0]}, errWrite{errPipe[1]};
    if (::pipe2(inPipe, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return finish();
    }
    Fd inRead{inPipe[0]}, inWrite{inPipe[1]};

    const fs::path workDir = options.workDir.empty() ? home.home() : options.workDir;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.fd, STDERR_FILENO);
    // The folder change takes place in the child before the program is executed, so a relative
    // program path with a slash in it is resolved from workDir.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so a time-out ends the host and everything it started.
    posix_spawnattr_setpgroup(&attr, 0);
    // Ignored signals stay ignored across exec, and this function sets SIGPIPE to be ignored in
    // the test process further down. Without the reset, children of later runs would start with
    // SIGPIPE ignored.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A blocked signal is inherited too; with SIGTERM blocked, the polite half of the time-out
    // would have no effect.
    sigset_t noMask;
    sigemptyset(&noMask);
    posix_spawnattr_setsigmask(&attr, &noMask);
    // The group, default signals and mask set above take effect only when their flags are given
    // here.
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Kept in a named variable because `env` holds pointers into these strings, which must stay
    // valid until the spawn returns.
    const std::vector<std::string> envStrings = home.environment();
    std::vector<char*> env;
    for (const auto& entry : envStrings) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);

    pid_t pid = -1;
    // The error comes back as the return value, not in errno. A program that cannot be found is
    // reported here too, which is why it counts as not started instead of as an exit code.
    const int rc = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        result.error = std::string(argv[0]) + ": " + std::strerror(rc);
        return finish();
    }
    result.started = true;
    // The process id is also the group id, as the child leads its own group. The callback runs
    // before input is sent or output read, so a slow one uses up the child's time-out.
    if (options.started) options.started(static_cast<int>(pid));
    // While this process holds the write ends, the read ends never reach end of file and the loop
    // below could not see the output finish.
    outWrite.reset();
    errWrite.reset();
    inRead.reset();

    // The input goes in whole before the child is watched: hosts read little of it, so a pipe's
    // buffer is enough, and a child that does not read it must not hold us up. A child that
    // exited before reading makes the write fail with EPIPE instead of ending the test program.
    ::fcntl(inWrite.fd, F_SETFL, O_NONBLOCK);
    ::signal(SIGPIPE, SIG_IGN);
    if (!options.input.empty()) {
        [[maybe_unused]] const ssize_t written =
            ::write(inWrite.fd, options.input.data(), options.input.size());
    }
    // Closing gives the child end of file after the input, or at once when there is none; a
    // program such as cat would otherwise wait until the time-out.
    inWrite.reset();

    ::fcntl(outRead.fd, F_SETFL, O_NONBLOCK);
    ::fcntl(errRead.fd, F_SETFL, O_NONBLOCK);

    const auto deadline = start + options.timeout;
    // Has a meaning only once SIGTERM has been sent.
    Clock::time_point killAt{};
    bool termSent = false;
    bool exited = false;
    int status = 0;
    Clock::time_point exitedAt{};
    for (;;) {
        // poll's result is not needed: both pipes are drained in each round anyway, and the 50 ms
        // limit makes sure the child and the deadline are looked at even when no output comes.
        pollfd fds[2];
        int count = 0;
        if (outRead.fd >= 0) fds[count++] = {outRead.fd, POLLIN, 0};
        if (errRead.fd >= 0) fds[count++] = {errRead.fd, POLLIN, 0};
        // With both pipes closed there is nothing to wait on but the child: poll sleeps then.
        ::poll(count > 0 ? fds : nullptr, static_cast<nfds_t>(count), 50);
        // A pipe at its end is closed and drops out of the next poll, which would otherwise return
        // at once each time and spin.
        if (outRead.fd >= 0 && !drain(outRead.fd, result.out)) outRead.reset();
        if (errRead.fd >= 0 && !drain(errRead.fd, result.err)) errRead.reset();

        if (!exited) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) {
                exited = true;
                exitedAt = Clock::now();
            }
        }
        // From here on the deadline no longer applies, so a child that ended in time is not called
        // timed out because a grandchild still holds its output.
        if (exited) {
            // Both pipes closed: done. A grandchild that keeps them open is given a moment
            // before the group is ended.
            if (outRead.fd < 0 && errRead.fd < 0) break;
            if (Clock::now() - exitedAt > std::chrono::seconds(2)) {
                ::kill(-pid, SIGKILL);
                // What was written before the kill is still in the pipe and is collected here.
                if (outRead.fd >= 0) drain(outRead.fd, result.out);
                if (errRead.fd >= 0) drain(errRead.fd, result.err);
                break;
            }
            continue;
        }
        const auto now = Clock::now();
        // With a time-out of 1 s, SIGTERM goes out at about 1 s and SIGKILL at about 3 s. The loop
        // keeps reading in between, so output written while shutting down is kept.
        if (!termSent && now >= deadline) {
            result.timedOut = true;
            termSent = true;
            ::kill(-pid, SIGTERM);
            killAt = now + std::chrono::seconds(2);
        } else if (termSent && now >= killAt) {
            ::kill(-pid, SIGKILL);
            // Moves the next attempt far away, so that SIGKILL is not sent again in each 50 ms
            // round.
            killAt = now + std::chrono::hours(1);
        }
    }
    // Nothing of the group outlives the run.
    ::kill(-pid, SIGKILL);

    // At most one of the two applies. A host that handles SIGTERM and exits with 0 still has
    // exitCode 0, which is why succeeded() also looks at timedOut.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return finish();
}

fs::path keepFile(const fs::path& file, const std::string& name) {
    const fs::path target = logDir() / name;
    std::error_code ec;
    // The name may contain subfolders. An error here is overwritten by the copy's own result,
    // which alone decides what is returned.
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(file, target, fs::copy_options::overwrite_existing, ec);
    return ec ? fs::path() : target;
}

fs::path keepBytes(std::string_view bytes, const std::string& name) {
    const fs::path target = logDir() / name;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? target : fs::path();
}

JsonPtr decodeStateChunk(const void* data, std::size_t size, std::string* error) {
    const auto fail = [&](const char* why) {
        if (error) *error = why;
        return JsonPtr();
    };
    if (!data || size == 0) return fail("empty state");
    std::string_view text;
    // Lives outside the branch because `text` points into it until the parse is done.
    std::optional<std::vector<char>> inflated;
    if (ZipEnvelope::hasMagic(data, size)) {
        inflated = ZipEnvelope::unwrap(data, size);
        if (!inflated) return fail("the \"ZIP \" envelope does not inflate");
        text = std::string_view(inflated->data(), inflated->size());
    } else {
        text = std::string_view(static_cast<const char*>(data), size);
    }
    // The envelope's text and a chunk both may carry one terminating zero.
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    // Only zeros at the end are dropped, so {"a":1}, a zero and {} is refused here.
    if (text.find('\0') != std::string_view::npos) return fail("a zero byte inside the text");
    JsonPtr doc = parseJson(text);
    if (!doc) return fail("not a JSON text");
    if (!cJSON_IsObject(doc.get())) return fail("the JSON text is not an object");
    return doc;
}

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // The first digit of a byte waiting for its second, or -1. For "F0" it holds 15, and the byte
    // becomes 15 * 16 + 0 = 240.
    int high = -1;
    for (char c : text) {
        if (isSpace(c)) {
            if (high >= 0) return std::nullopt;  // a byte split by white space
            continue;
        }
        const int v = hexValue(c);
        if (v < 0) return std::nullopt;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    // An odd number of digits leaves one waiting, as the 7 in "F07". Empty text is valid and gives
    // no bytes.
    if (high >= 0) return std::nullopt;
    return bytes;
}

std::string toHex(const std::uint8_t* data, std::size_t size, bool spaced) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Three characters a byte is enough for the spaced form, which needs one less in total.
    text.reserve(size * 3);
    for (std::size_t i = 0; i < size; ++i) {
        if (spaced && i > 0) text += ' ';
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> fromBase64(std::string_view text) {
    const auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = value(c);
        if (v < 0 || padding > 0) return std::nullopt;  // nothing may follow the padding
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        // Four characters of 6 bits make three bytes: "TWFu" is 19, 22, 5, 46, together 0x4D616E,
        // or "Man".
        if (++count == 4) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
            bytes.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single left-over character has only 6 bits, too few for a byte.
    if (padding > 2 || count == 1) return std::nullopt;
    // Padding may be missing, but when present it must complete the group of four: "TQ" and "TQ=="
    // pass, "TQ=" does not.
    if (padding > 0 && count + padding != 4) return std::nullopt;
    // Two characters hold 12 bits, of which the low 4 are filler: "TQ" gives 19 * 64 + 16 = 1232,
    // and 1232 >> 4 is 77, "M". Three hold 18 bits with 2 of filler.
    if (count == 2) {
        bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (count == 3) {
        bytes.push_back(static_cast<std::uint8_t>(bits >> 10));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return bytes;
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    // A final line break moves `pos` to the end of the text, so no empty line follows it, while
    // blank lines in between are kept.
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        pos = end + 1;
    }
    return lines;
}

// Empty fields are kept so that columns hold their positions: n tabs give n + 1 fields, and an
// empty line gives one empty field.
std::vector<std::string> splitTabs(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t pos = 0;
    for (;;) {
        const auto end = line.find('\t', pos);
        fields.emplace_back(line.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos) break;
        pos = end + 1;
    }
    return fields;
}

}  // namespace hosts
