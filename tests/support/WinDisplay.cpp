/*
 * Drives windows from outside, reads the screen back and runs the programs under test. Input goes
 * through a Linux shell that runs xdotool and reports by way of a marker file, while pictures are
 * copied from the screen's device context into plain pixel vectors that can be saved as PNG. A
 * ChildProgram owns a process and the read end of its output pipe; start comes first, then lines
 * are taken from a buffer that the pipe fills. Waits are polling loops on a steady clock, so a
 * change of the system time does not disturb them.
 */
#include "support/WinDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "editor/CDIB.h"
#include "editor/PngWriter.h"
#include "platform/KnownFolders.h"
#include "support/GlTestContext.h"

namespace wintest {

namespace {

using Clock = std::chrono::steady_clock;

// Where Wine finds the Linux program: its root is drive Z.
constexpr const wchar_t* kXdotool = L"Z:\\usr\\bin\\xdotool";
constexpr const wchar_t* kShell = L"Z:\\bin\\sh";

// Turns UTF-8 into one quoted command line argument. The first conversion call only counts the
// wide characters, the second fills the string. Inner quotes get a backslash: say "hi" becomes
// "say \"hi\"", which arrives as a single argument.
std::wstring quoted(const std::string& argument) {
    std::wstring wide;
    const int count =
        MultiByteToWideChar(CP_UTF8, 0, argument.data(), int(argument.size()), nullptr, 0);
    wide.resize(std::size_t(count));
    MultiByteToWideChar(CP_UTF8, 0, argument.data(), int(argument.size()), wide.data(), count);
    std::wstring out = L"\"";
    for (wchar_t c : wide) {
        if (c == L'"') out += L'\\';
        out += c;
    }
    return out + L"\"";
}

}  // namespace

std::string skipReason() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return "no X display (DISPLAY is not set)";
    if (GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES) return "xdotool is missing";
    return {};
}

// Slashes become backslashes whichever source the path came from: C:/build/bin gives C:\build\bin.
std::wstring programsUnderTest(const std::wstring& deliverables) {
    const char* folder = std::getenv("QV_PROGRAMS_DIR");
    std::wstring path = folder && *folder ? std::wstring(folder, folder + std::strlen(folder))
                                          : deliverables;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::string programsSkipReason() {
    const char* folder = std::getenv("QV_PROGRAMS_DIR");
    // A folder named by the environment wins, even when QV_WINE32_MISSING is set too, because that
    // reason concerns the 32-bit programs used otherwise.
    if (folder && *folder) return {};
    const char* why = std::getenv("QV_WINE32_MISSING");
    return why && *why ? why : "";
}

// The title appears twice, as folder and in the file's ending: for "Demo" the path ends in
// Qorvane\Demo\StandaloneState.DemoPreset.
std::string programStatePath(const std::string& title) {
    return platform::documentsFolder() + "Qorvane\\" + title + "\\StandaloneState." + title +
           "Preset";
}

bool xdotool(const std::vector<std::string>& arguments) {
    // Wine starts a Linux program without a process handle to wait on: a shell runs xdotool
    // and then writes its status into a file of /tmp, which the test waits for.
    static int serial = 0;
    // The process id separates test programs that run at the same time, the serial number
    // separates the calls within one.
    const std::string marker =
        "/tmp/qv-xdotool-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    std::string script = "xdotool";
    for (const std::string& argument : arguments) {
        script += " '";
        // Inside single quotes the shell takes everything literally except the quote itself, so
        // that one closes the string, adds an escaped quote and opens it again: it's becomes
        // 'it'\''s'.
        for (char c : argument) script += c == '\'' ? std::string("'\\''") : std::string(1, c);
        script += "'";
    }
    // The status is written under another name and then renamed, so once the marker exists its
    // content is complete. Writing to the marker directly could let the loop below read it too
    // early.
    script += "; echo $? > " + marker + ".part && mv " + marker + ".part " + marker;
    std::wstring command = std::wstring(kShell) + L" -c " + quoted(script);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may change the command line in place, so it needs a writable buffer.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start xdotool (error %lu)\n", GetLastError());
        return false;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    // The shell's /tmp path and this Z: path name the same file, seen from the Linux and the
    // Windows side.
    const std::wstring done = L"Z:" + std::wstring(marker.begin(), marker.end());
    const auto end = Clock::now() + kDeadline;
    while (GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (Clock::now() >= end) {
            std::fprintf(stderr, "xdotool did not end\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    char status[16] = {};
    if (FILE* f = _wfopen(done.c_str(), L"rb")) {
        if (std::fread(status, 1, sizeof status - 1, f) == 0) status[0] = '\0';
        std::fclose(f);
    }
    DeleteFileW(done.c_str());
    if (std::atoi(status) != 0) {
        std::fprintf(stderr, "xdotool failed (status %s)\n", status);
        return false;
    }
    return true;
}

void pumpMessages(int timeoutMs) {
    // With no handles to watch, this returns on a message or at the timeout. MWMO_INPUTAVAILABLE
    // makes it return also for input that is already in the queue but was looked at before;
    // without it such input could wait out the timeout.
    MsgWaitForMultipleObjectsEx(0, nullptr, DWORD(timeoutMs), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool waitUntil(const std::function<bool()>& done, const std::function<void()>& pump,
               std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // deadline of zero. The loop itself does not sleep; pump has to do the waiting.
    while (!done()) {
        if (Clock::now() >= end) return false;
        pump();
    }
    return true;
}

// Copies the rectangle into a 32-bit bitmap whose memory is directly readable. An empty size or a
// failed step leaves the picture at 0 x 0 with no pixels, so callers must check the size before
// using at().
ScreenPicture readScreen(int x, int y, int width, int height) {
    ScreenPicture picture;
    if (width <= 0 || height <= 0) return picture;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top down, the order ScreenPicture::at counts in.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen && memory && bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY)) {
            // GDI may still hold the copy in its batch; it has to be finished before the bits are
            // read directly.
            GdiFlush();
            picture.width = width;
            picture.height = height;
            const auto* words = static_cast<const std::uint32_t*>(bits);
            picture.pixels.assign(words, words + std::size_t(width) * std::size_t(height));
        }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    return picture;
}

ScreenPicture readWindow(HWND window) {
    RECT client{};
    POINT origin{0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin)) return {};
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    return readScreen(int(origin.x), int(origin.y), int(client.right), int(client.bottom));
}

bool writePicture(const ScreenPicture& picture, const std::string& path) {
    if (picture.width <= 0) return false;
    CDIB image(picture.width, picture.height, false);
    if (!image.hasPixels()) return false;
    auto* out = image.getPixels();
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // The screen's fourth byte carries no alpha; it is set to opaque, so 0x00112233 is stored
        // as 0xff112233.
        const std::uint32_t p = picture.pixels[i] | 0xff000000u;
        std::memcpy(out + i * 4, &p, 4);
    }
    return writePng(image, path);
}

ChildProgram::~ChildProgram() {
    if (process_) {
        TerminateProcess(process_, 1);
        // TerminateProcess does not wait for the end, so this does, for at most ten seconds.
        WaitForSingleObject(process_, 10000);
        CloseHandle(process_);
    }
    if (output_) CloseHandle(output_);
}

bool ChildProgram::start(const std::wstring& commandLine) {
    SECURITY_ATTRIBUTES inherit{};
    inherit.nLength = sizeof inherit;
    inherit.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    // The child should inherit the write end alone; the read end stays with the test.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = nullptr;
    PROCESS_INFORMATION process{};
    std::wstring command = commandLine;
    const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process) != 0;
    // Our copy of the write end must go, started or not: while it is open, the pipe does not
    // report its end after the child exits, and readLine would wait for the full deadline.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return false;
    }
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    output_ = readEnd;
    return true;
}

// Bytes after a newline stay in pending_ for the next call, and a line may be put together from
// several reads. Complete lines already buffered are returned before the deadline or the pipe is
// looked at. A trailing carriage return is dropped.
std::string ChildProgram::readLine(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        const std::size_t newline = pending_.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        if (output_ == nullptr || Clock::now() >= end) return {};
        DWORD available = 0;
        // ReadFile on an empty pipe would block past the deadline, so the amount is asked for
        // first. The peek fails once the child's end is closed and the pipe is drained.
        if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) return {};
        if (available == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        char buffer[256];
        DWORD got = 0;
        if (!ReadFile(output_, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) ||
            got == 0)
            return {};
        pending_.append(buffer, got);
    }
}

std::string ChildProgram::lineStartingWith(const std::string& prefix) {
    for (;;) {
        // The deadline starts anew for each line, so a program that keeps writing other lines can
        // hold this loop longer than kDeadline.
        std::string line = readLine();
        if (line.empty() || line.rfind(prefix, 0) == 0) return line;
    }
}

bool ChildProgram::running() const {
    // A wait of zero only asks for the state: a timeout means that the process has not ended.
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::wstring programFolder() {
    wchar_t path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(std::size(path)));
    std::wstring folder(path, length);
    const std::size_t cut = folder.find_last_of(L"\\/");
    // Cutting after the last separator keeps it: C:\tests\run.exe gives C:\tests\.
    return cut == std::wstring::npos ? std::wstring() : folder.substr(0, cut + 1);
}

}  // namespace wintest

// The editor fixture's pictures (GlTestContext.h): $QV_LOG_DIR, else the temporary folder.
std::string writeGlTestPicture(const CDIB& picture, const std::string& name) {
    const char* dir = std::getenv("QV_LOG_DIR");
    std::string folder;
    if (dir && *dir) {
        folder = dir;
    } else {
        wchar_t temporary[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
        for (DWORD i = 0; i < length; ++i) folder += char(temporary[i] < 0x80 ? temporary[i] : '_');
    }
    // A separator is added when the folder has none; Windows accepts the forward slash, as in
    // D:\logs/menu.png.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
    const std::string path = folder + name;
    return writePng(picture, path) ? path : std::string();
}
