#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

using platform::TemporaryKind;
using platform::writeFileReplacing;

namespace {

// Whether this folder's file system gives unnamed files that can be linked in through /proc.
bool unnamedFilesWork(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool proc = ::access(("/proc/self/fd/" + std::to_string(fd)).c_str(), F_OK) == 0;
    ::close(fd);
    return proc;
}

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A process that has ended and been reaped, so its pid belongs to no one.
pid_t deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A process that lives, blocked, until the object goes.
class LiveProcess {
public:
    LiveProcess() {
        if (::pipe(pipe_) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(pipe_[1]);
            char c;
            while (::read(pipe_[0], &c, 1) < 0) {
            }
            ::_exit(0);
        }
        ::close(pipe_[0]);
    }
    ~LiveProcess() {
        ::close(pipe_[1]);  // the child reads the end of the pipe and leaves
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    pid_t pid() const { return pid_; }

private:
    int pipe_[2] = {-1, -1};
    pid_t pid_ = -1;
};

struct KindCase {
    TemporaryKind kind;
    const char* name;
};

void PrintTo(const KindCase& kind, std::ostream* out) {
    *out << kind.name;
}

const KindCase kKinds[] = {{TemporaryKind::Unnamed, "Unnamed"}, {TemporaryKind::Named, "Named"}};

class ReplaceFileKinds : public ::testing::TestWithParam<KindCase> {
protected:
    testsupport::TempDir dir;
    TemporaryKind expectedKind() const {
        return GetParam().kind == TemporaryKind::Unnamed && unnamedFilesWork(dir.path())
                   ? TemporaryKind::Unnamed
                   : TemporaryKind::Named;
    }
    bool write(const std::string& path, const std::string& text, mode_t mode) {
        TemporaryKind used = GetParam().kind == TemporaryKind::Unnamed ? TemporaryKind::Named
                                                                       : TemporaryKind::Unnamed;
        const bool ok =
            writeFileReplacing(path, text.data(), text.size(), mode, GetParam().kind, &used);
        EXPECT_EQ(used, expectedKind()) << path;
        return ok;
    }
};

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_P(ReplaceFileKinds, ReplacesTheWholeFileWithTheAskedModeAndLeavesNothingElse) {
    const std::string path = dir.file("target");
    testsupport::writeFile(path, std::string(5000, 'o'));
    const mode_t oldMask = ::umask(022);
    ASSERT_TRUE(write(path, "new", 0644));
    EXPECT_EQ(testsupport::readFile(path), "new");
    EXPECT_EQ(modeOf(path), 0644u);
    ASSERT_TRUE(write(path, "", platform::kPrivateFileMode));
    EXPECT_EQ(testsupport::readFile(path), "");
    EXPECT_EQ(modeOf(path), 0600u);
    // An exact mode is set whatever the umask; the private one is the umask's to narrow.
    ::umask(077);
    ASSERT_TRUE(write(path, "wide", 0664));
    EXPECT_EQ(modeOf(path), 0664u);
    ::umask(0277);
    ASSERT_TRUE(write(path, "narrow", platform::kPrivateFileMode));
    EXPECT_EQ(modeOf(path), 0400u);
    ::umask(oldMask);
    EXPECT_EQ(testsupport::readFile(path), "narrow");

    // A target that is a folder: false, the folder and what is in it untouched.
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    testsupport::writeFile(dir.file("sub/keep"), "k");
    EXPECT_FALSE(write(dir.file("sub"), "x", 0644));
    EXPECT_EQ(testsupport::readFile(dir.file("sub/keep")), "k");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"target", "sub"}));
    EXPECT_EQ(namesIn(dir.file("sub")), (std::set<std::string>{"keep"}));
}

INSTANTIATE_TEST_SUITE_P(BothTemporaries, ReplaceFileKinds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceFile, RefusesPathsThatNameNoFile) {
    testsupport::TempDir dir;
    ASSERT_TRUE(writeFileReplacing(dir.file("a"), "x", 1, 0644));
    for (const std::string& path : {std::string(), dir.file("missing/out"), dir.path() + "/",
                                    dir.file("a/"), dir.file("."), dir.file("..")}) {
        EXPECT_FALSE(writeFileReplacing(path, "y", 1, 0644)) << path;
    }
    EXPECT_FALSE(writeFileReplacing(dir.file("a"), nullptr, 1, 0644));
    EXPECT_EQ(testsupport::readFile(dir.file("a")), "x");
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"a"}));
}

TEST(ReplaceFile, RemovesOnlyTheTargetsTemporariesThatDeadWritersLeft) {
    testsupport::TempDir dir;
    LiveProcess live;
    ASSERT_GT(live.pid(), 0);
    const std::string dead = std::to_string(deadPid());
    const std::string alive = std::to_string(live.pid());
    const std::string self = std::to_string(::getpid());

    // Name of a leftover, and whether the write of "values.json" removes it.
    const std::map<std::string, bool> leftovers = {
        {".values.json." + dead + ".AbC123.tmp", true},
        {".values.json." + dead + ".zzzzzz.tmp", true},
        {".values.json." + alive + ".AbC123.tmp", false},   // its writer still runs
        {".values.json." + self + ".AbC123.tmp", false},    // another thread's, maybe
        {".other.json." + dead + ".AbC123.tmp", false},     // another target's
        {".values.json.1." + dead + ".AbC123.tmp", false},  // the target "values.json.1"'s
        {".values." + dead + ".AbC123.tmp", false},
        {"values.json." + dead + ".AbC123.tmp", false},  // not one of ours
        {".values.json." + dead + ".AbC123.tmp.bak", false},
        {".values.json." + dead + ".AbC12.tmp", false},
        {".values.json." + dead + ".Ab-123.tmp", false},
        {".values.json." + dead + "AbC123.tmp", false},
        {".values.json.0" + dead + ".AbC123.tmp", false},
        {".values.json.0.AbC123.tmp", false},  // to kill(), 0 and -1 are groups of processes
        {".values.json.-1.AbC123.tmp", false},
        {".values.json.99999999999.AbC123.tmp", false},
        {".values.json..AbC123.tmp", false},
    };
    for (const auto& [name, removed] : leftovers) testsupport::writeFile(dir.file(name), "part");
    // Only files are removed: a folder or a link with such a name is somebody's own.
    const std::string folder = ".values.json." + dead + ".Folder.tmp";
    const std::string link = ".values.json." + dead + ".Linked.tmp";
    ASSERT_EQ(::mkdir(dir.file(folder).c_str(), 0700), 0);
    ASSERT_EQ(::symlink("values.json", dir.file(link).c_str()), 0);

    ASSERT_TRUE(writeFileReplacing(dir.file("values.json"), "{}", 2, 0644));
    std::set<std::string> expected = {"values.json", folder, link};
    for (const auto& [name, removed] : leftovers)
        if (!removed) expected.insert(name);
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(testsupport::readFile(dir.file(".values.json." + alive + ".AbC123.tmp")), "part");

    // The other target's own write clears its leftover.
    ASSERT_TRUE(writeFileReplacing(dir.file("values.json.1"), "1", 1, 0644));
    expected.erase(".values.json.1." + dead + ".AbC123.tmp");
    expected.insert("values.json.1");
    EXPECT_EQ(namesIn(dir.path()), expected);
}

// The content a writer puts in a target on its n-th write: a line with n, a run of one letter of a
// length that varies with n (up to 48 KiB), and a last line with n again.
std::string contentNumber(std::uint32_t n) {
    const std::string mark = "n=" + std::to_string(n) + "\n";
    return mark + std::string(1 + (n * 2654435761u) % 49152, static_cast<char>('a' + n % 26)) +
           mark;
}

// Whether text is the whole of some content written by contentNumber.
bool isWholeContent(const std::string& text) {
    if (text.compare(0, 2, "n=") != 0) return false;
    const std::size_t end = text.find('\n');
    if (end == std::string::npos) return false;
    std::uint32_t n = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + 2, text.data() + end, n);
    return ec == std::errc() && ptr == text.data() + end && text == contentNumber(n);
}

bool writeContent(const std::string& path, std::uint32_t n, TemporaryKind kind) {
    const std::string text = contentNumber(n);
    return writeFileReplacing(path, text.data(), text.size(), 0644, kind, nullptr);
}

// A child process that writes the targets in turn, each time with new content, until it is killed,
// and tells of each write it finished. It dies with the test program, and with the object.
class Writer {
public:
    Writer(const std::vector<std::string>& targets, std::uint32_t first, TemporaryKind kind) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(3);
            ::close(fds[0]);
            // A full pipe only loses notices; the writer never waits for the test.
            ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
            for (std::uint32_t n = first;; ++n) {
                if (!writeContent(targets[n % targets.size()], n, kind)) ::_exit(1);
                const char done = 1;
                if (::write(fds[1], &done, 1) < 0) {
                }
            }
        }
        ::close(fds[1]);
        notices_ = fds[0];
    }
    ~Writer() {
        if (pid_ > 0) killAndReap();
        if (notices_ >= 0) ::close(notices_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the notice of a finished write; false when the writer ended instead.
    bool waitForAWrite() {
        char done;
        ssize_t n;
        do {
            n = ::read(notices_, &done, 1);
        } while (n < 0 && errno == EINTR);
        return n == 1;
    }
    // The writer's wait status once it is killed and gone.
    int killAndReap() {
        int status = 0;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int notices_ = -1;
};

// Nanoseconds of a few writes of the test's contents here: the span over which writers are killed
// or stopped, so that the moments fall all over their writes (only spreads them).
long spanOfWrites(const std::string& path, TemporaryKind kind) {
    const auto start = std::chrono::steady_clock::now();
    for (std::uint32_t n = 0; n < 4; ++n) writeContent(path, n, kind);
    const long ns = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
    return std::clamp(ns, 200'000L, 30'000'000L);
}

void sleepNs(long ns) {
    const timespec delay{ns / 1'000'000'000L, ns % 1'000'000'000L};
    ::nanosleep(&delay, nullptr);
}

// How many temporary files of each target the folder holds; anything else there is a fault.
std::map<std::string, int> temporariesIn(const std::string& folder,
                                         const std::vector<std::string>& names) {
    std::map<std::string, int> count;
    for (const std::string& entry : namesIn(folder)) {
        bool known = false;
        for (const std::string& name : names) {
            if (entry == name) known = true;
            if (entry.rfind("." + name + ".", 0) == 0) {
                ++count[name];
                known = true;
            }
        }
        EXPECT_TRUE(known) << "a file of no target: " << entry;
    }
    return count;
}

// A folder in memory where there is one (/dev/shm): a flush to disk costs nothing there, so many
// writers can be killed in a short test, and a writer killed is the same on any file system.
std::unique_ptr<testsupport::TempDir> folderInMemory() {
    testsupport::ScopedEnv env;
    struct stat st {};
    if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0)
        env.set("TMPDIR", "/dev/shm");
    return std::make_unique<testsupport::TempDir>();
}

TEST_P(ReplaceFileKinds, WritersKilledAtRandomMomentsLeaveWholeTargetsAndAtMostOneTemporaryEach) {
    const auto folder = folderInMemory();
    constexpr int kKills = 100;
    const std::vector<std::string> names = {"bank.syx", "values.json"};
    std::vector<std::string> targets;
    for (const std::string& name : names) targets.push_back(folder->file(name));
    for (const std::string& target : targets) ASSERT_TRUE(writeContent(target, 0, GetParam().kind));

    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delayNs(
        0, spanOfWrites(folder->file("probe"), GetParam().kind));
    ASSERT_EQ(::unlink(folder->file("probe").c_str()), 0);
    int leftBehind = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        Writer writer(targets, static_cast<std::uint32_t>(kill + 1) * 1000, GetParam().kind);
        ASSERT_GT(writer.pid(), 0);
        // Once the writer is under way, a random moment of its writing: the point of the test, not
        // a wait for anything.
        ASSERT_TRUE(writer.waitForAWrite()) << "the writer failed";
        sleepNs(delayNs(random));
        const int status = writer.killAndReap();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer gave up on its own, status " << status;

        for (const std::string& target : targets)
            ASSERT_TRUE(isWholeContent(testsupport::readFile(target))) << target << " " << kill;
        for (const auto& [name, count] : temporariesIn(folder->path(), names)) {
            ASSERT_LE(count, 1) << name << " after kill " << kill;
            leftBehind += count;
        }
    }
    std::printf("[          ] %d of %d killed writers left a temporary file\n", leftBehind, kKills);

    // The next write of each target removes what the killed writers left.
    for (const std::string& target : targets) ASSERT_TRUE(writeContent(target, 1, GetParam().kind));
    EXPECT_TRUE(temporariesIn(folder->path(), names).empty());
    EXPECT_EQ(namesIn(folder->path()), (std::set<std::string>(names.begin(), names.end())));
}

TEST(ReplaceFile, ALiveWritersTemporaryOutlastsOtherWritesAndGoesWithTheWriter) {
    testsupport::TempDir dir;
    const std::string target = dir.file("bank.syx");
    ASSERT_TRUE(writeContent(target, 0, TemporaryKind::Named));
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delayNs(0, spanOfWrites(target, TemporaryKind::Named));
    Writer writer({target}, 1, TemporaryKind::Named);
    ASSERT_GT(writer.pid(), 0);
    ASSERT_TRUE(writer.waitForAWrite()) << "the writer failed";

    // Stop the writer at random moments until it is caught holding a temporary file (it spends most
    // of its time so).
    std::set<std::string> held;
    for (int attempt = 0; attempt < 1000 && held.empty(); ++attempt) {
        sleepNs(delayNs(random));
        ASSERT_EQ(::kill(writer.pid(), SIGSTOP), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(writer.pid(), &status, WUNTRACED), writer.pid());
        ASSERT_TRUE(WIFSTOPPED(status));
        for (const std::string& name : namesIn(dir.path()))
            if (name != "bank.syx") held.insert(name);
        if (held.empty()) {
            ASSERT_EQ(::kill(writer.pid(), SIGCONT), 0);
        }
    }
    ASSERT_FALSE(held.empty()) << "the writer was never caught holding a temporary file";

    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        ASSERT_TRUE(writeContent(target, 2, kind));
        std::set<std::string> expected = held;
        expected.insert("bank.syx");
        EXPECT_EQ(namesIn(dir.path()), expected);
    }

    writer.killAndReap();
    ASSERT_TRUE(writeContent(target, 3, TemporaryKind::Unnamed));
    EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"bank.syx"}));
    EXPECT_EQ(testsupport::readFile(target), contentNumber(3));
}

}  // namespace
