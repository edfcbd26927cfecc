// Replacing a file on Windows: whole contents, leftovers of dead writers, failures.

#include "platform/ReplaceFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TestEnvironment.h"

namespace {

// Exercises platform::writeFileReplacing in a real temporary folder and judges each call by the
// target's contents and by the names left beside it. The fixture supplies a target with a
// non-ASCII name and composes the names that a temporary of a given process id would have. Child
// processes supply one id that is running and one that has ended, so the removal of leftovers can
// be checked against the state of their writers. The failure cases start from a known old content
// and expect it unchanged.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    platform::listFolder(folder, names);
    // Sorted so that comparisons with an expected list do not depend on the order in which the
    // folder is listed.
    std::sort(names.begin(), names.end());
    return names;
}

// A process that idles until it is ended: the command interpreter reading a pipe we hold.
class ChildProcess {
public:
    ChildProcess() {
        // TRUE makes both pipe ends inheritable. The write end is taken back out below, so the
        // child receives only the end it reads from.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr;
        if (!::CreatePipe(&read, &input_, &inherit, 0)) return;
        ::SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        wchar_t system[MAX_PATH];
        ::GetSystemDirectoryW(system, MAX_PATH);
        const std::wstring program = std::wstring(system) + L"\\cmd.exe";
        // Kept in a modifiable string because CreateProcessW may write into its command line
        // buffer. With /k the interpreter stays and waits for input instead of exiting.
        std::wstring command = L"cmd.exe /q /k";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = read;
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        // Handle inheritance must be on for the child to get the standard handles. It then owns
        // its copy of the read end, so ours can be closed whether or not the start succeeded.
        started_ = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                    nullptr, nullptr, &startup, &info_) != 0;
        ::CloseHandle(read);
    }
    ~ChildProcess() {
        end();
        if (input_) ::CloseHandle(input_);
        if (!started_) return;
        ::CloseHandle(info_.hThread);
        ::CloseHandle(info_.hProcess);
    }
    bool started() const { return started_; }
    DWORD pid() const { return info_.dwProcessId; }
    // Waits after terminating, because termination is asynchronous: on return the process has
    // really ended. A second call, as from the destructor, finds it already ended. The process
    // handle stays open until destruction, which keeps Windows from giving the pid to a new
    // process meanwhile.
    void end() {
        if (!started_) return;
        ::TerminateProcess(info_.hProcess, 0);
        ::WaitForSingleObject(info_.hProcess, INFINITE);
    }

private:
    HANDLE input_ = nullptr;
    PROCESS_INFORMATION info_{};
    bool started_ = false;
};

class Win32ReplaceFile : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Declared after dir, which its initialiser uses.
    std::string target = dir.file("Pr\xC3\xA9set.json");

    bool write(const std::string& text, platform::TemporaryKind* used = nullptr) {
        return platform::writeFileReplacing(target, text.data(), text.size(),
                                            platform::kPrivateFileMode,
                                            platform::TemporaryKind::Unnamed, used);
    }
    // Pid 1234 gives a dot, the target's name, then ".1234.AbC123.tmp": the pid says whose file it
    // is, and six characters follow it.
    std::string temporaryOf(DWORD pid) const {
        return dir.file(".Pr\xC3\xA9set.json." + std::to_string(pid) + ".AbC123.tmp");
    }
};

TEST_F(Win32ReplaceFile, ReplacesTheContentWholeAndLeavesNoTemporary) {
    platform::TemporaryKind used = platform::TemporaryKind::Unnamed;
    ASSERT_TRUE(write(std::string(100000, 'a'), &used));
    EXPECT_EQ(used, platform::TemporaryKind::Named);  // Windows has no unnamed files
    // Far shorter than the 100000 bytes before it, so any tail of the old content would show.
    ASSERT_TRUE(write("short"));
    EXPECT_EQ(testsupport::readFile(target), "short");
    ASSERT_TRUE(write(""));
    EXPECT_EQ(testsupport::readFile(target), "");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Pr\xC3\xA9set.json"});
}

TEST_F(Win32ReplaceFile, RemovesTheTemporariesOfDeadWritersOnlyAndOnlyOfItsTarget) {
    ChildProcess live;
    ASSERT_TRUE(live.started());
    ChildProcess ended;
    ASSERT_TRUE(ended.started());
    ended.end();  // its pid names no running process, though its handle is still open
    const std::string liveTemp = temporaryOf(live.pid());
    const std::string endedTemp = temporaryOf(ended.pid());
    const std::string neverTemp = temporaryOf(4294967292u);  // no process has this id
    // This name and the next carry the id of no process, so only their form can keep them from
    // being removed.
    const std::string otherTarget = dir.file(".other.json.4294967292.AbC123.tmp");
    const std::string notOurs = dir.file(".Pr\xC3\xA9set.json.4294967292.AbC12.tmp");  // 5 letters
    for (const std::string& path : {liveTemp, endedTemp, neverTemp, otherTarget, notOurs})
        testsupport::writeFile(path, "left");
    ASSERT_TRUE(platform::makeFolder(temporaryOf(4294967288u)));  // a folder is never touched

    ASSERT_TRUE(write("new"));
    EXPECT_EQ(platform::fileInfo(liveTemp).kind, platform::FileKind::Regular);
    EXPECT_EQ(platform::fileInfo(endedTemp).kind, platform::FileKind::Missing);
    EXPECT_EQ(platform::fileInfo(neverTemp).kind, platform::FileKind::Missing);
    EXPECT_EQ(platform::fileInfo(otherTarget).kind, platform::FileKind::Regular);
    EXPECT_EQ(platform::fileInfo(notOurs).kind, platform::FileKind::Regular);
    EXPECT_EQ(platform::fileInfo(temporaryOf(4294967288u)).kind, platform::FileKind::Folder);
}

TEST_F(Win32ReplaceFile, AFailureLeavesTheTargetAsItWas) {
    ASSERT_TRUE(write("old"));
    // A target that another program holds open without sharing its deletion cannot be
    // replaced (after a moment of trying again).
    HANDLE reader = ::CreateFileW(platform::fsPath(target).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(write("new"));
    ::CloseHandle(reader);
    EXPECT_EQ(testsupport::readFile(target), "old");
    // The failed write has also taken away its own temporary.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Pr\xC3\xA9set.json"});

    // Refused before anything is written.
    EXPECT_FALSE(platform::writeFileReplacing(dir.path(), "x", 1, platform::kPrivateFileMode));
    EXPECT_FALSE(platform::writeFileReplacing(target + "/", "x", 1, platform::kPrivateFileMode));
    // A null pointer is refused with a size of 1.
    EXPECT_FALSE(platform::writeFileReplacing(target, nullptr, 1, platform::kPrivateFileMode));
    EXPECT_FALSE(
        platform::writeFileReplacing(dir.file("bad\xFF"), "x", 1, platform::kPrivateFileMode));
    EXPECT_FALSE(
        platform::writeFileReplacing(dir.file("missing/file"), "x", 1, platform::kPrivateFileMode));
    EXPECT_EQ(testsupport::readFile(target), "old");
    // The refused calls created nothing either, not even the folder "missing".
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Pr\xC3\xA9set.json"});
}

}  // namespace
