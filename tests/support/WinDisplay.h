#pragma once
// Window tests of the Windows build under Wine, which draws its windows on the X display of the
// test run (DISPLAY): the tests drive them from outside as a user would, with xdotool (a Linux
// program that Wine starts like any other), and read back what the screen shows through the
// screen's device context. Positions on the Windows screen are the X screen's.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wintest {

// How long a test waits for what the display or another program does: generous, for a busy
// machine.
constexpr std::chrono::seconds kDeadline{30};

// Why window tests cannot run here (no display, no xdotool); empty when they can.
std::string skipReason();

// Runs xdotool with the arguments and waits for it; false when it did not start or end.
bool xdotool(const std::vector<std::string>& arguments);

// Calls pump (which may wait a little) until done() answers true or the deadline passed.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& pump,
               std::chrono::milliseconds deadline = kDeadline);

// The thread's messages for up to timeoutMs (whatever windows it has).
void pumpMessages(int timeoutMs);

// A picture of the screen's rectangle, 32-bit blue, green, red, unused; rows top-down.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB
    std::uint32_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0xffffff;
    }
};
ScreenPicture readScreen(int x, int y, int width, int height);
// The window's client area as it shows on the screen.
ScreenPicture readWindow(HWND window);
// Writes the picture as a PNG (UTF-8 path); false on failure.
bool writePicture(const ScreenPicture& picture, const std::string& path);

// A program started with its standard output into a pipe of ours; killed when destroyed.
class ChildProgram {
public:
    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // commandLine: the program's path (quoted as needed) and its arguments.
    bool start(const std::wstring& commandLine);
    // The next line it wrote; "" when none came by the deadline or its output ended.
    std::string readLine(std::chrono::milliseconds deadline = kDeadline);
    // The first line starting with prefix (others are skipped); "" as readLine.
    std::string lineStartingWith(const std::string& prefix);
    bool running() const;

private:
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    std::string pending_;
};

// The path of this test program's folder, with a trailing backslash.
std::wstring programFolder();

// The standalone programs under test: the folder QV_PROGRAMS_DIR names (a Windows path: the
// 64-bit test peers of the 64-bit build folder) or else `deliverables`, the 32-bit programs; and
// why they cannot run here (empty when they can): 32-bit programs where Wine starts none
// (QV_WINE32_MISSING, set by the test script).
std::wstring programsUnderTest(const std::wstring& deliverables);
std::string programsSkipReason();

// The state file a standalone program (by its product title) keeps in the documents folder,
// which all tests of a Wine prefix share: the page and the values an earlier test left there
// come back at the next start.
std::string programStatePath(const std::string& title);

}  // namespace wintest
