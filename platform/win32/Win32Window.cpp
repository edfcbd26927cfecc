#include "platform/win32/Win32Window.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <mutex>

#include "kit/vst2/AEffect.h"
#include "platform/Clock.h"
#include "platform/Utf8.h"
#include "platform/win32/GuiText.h"

namespace platform {

namespace {

constexpr const wchar_t* kClassName = L"QorvaneKitWindow";
constexpr int kMaxWindowSide = 32767;

// The module this code is in (the plug-in's DLL, or the program).
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// ---- Translation ---------------------------------------------------------------------------

std::int32_t modifierBits() {
    std::int32_t bits = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) bits |= kWindowShift;
    if (GetKeyState(VK_CONTROL) & 0x8000) bits |= kWindowControl;
    if (GetKeyState(VK_MENU) & 0x8000) bits |= kWindowAlt;
    if ((GetKeyState(VK_LWIN) | GetKeyState(VK_RWIN)) & 0x8000) bits |= kWindowSuper;
    return bits;
}

std::int32_t heldButtons(WPARAM keys) {
    std::int32_t bits = 0;
    if (keys & MK_LBUTTON) bits |= kWindowLeftButton;
    if (keys & MK_MBUTTON) bits |= kWindowMiddleButton;
    if (keys & MK_RBUTTON) bits |= kWindowRightButton;
    return bits;
}

std::int32_t heldButtonsNow() {
    std::int32_t bits = 0;
    if (GetKeyState(VK_LBUTTON) & 0x8000) bits |= kWindowLeftButton;
    if (GetKeyState(VK_MBUTTON) & 0x8000) bits |= kWindowMiddleButton;
    if (GetKeyState(VK_RBUTTON) & 0x8000) bits |= kWindowRightButton;
    return bits;
}

int virtualKeyOf(WPARAM key, LPARAM lParam) {
    const bool extended = (lParam & (1 << 24)) != 0;
    if (key >= VK_F1 && key <= VK_F12) return VKEY_F1 + int(key - VK_F1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return VKEY_NUMPAD0 + int(key - VK_NUMPAD0);
    switch (key) {
        case VK_BACK:
            return VKEY_BACK;
        case VK_TAB:
            return VKEY_TAB;
        case VK_CLEAR:
            return VKEY_CLEAR;
        case VK_RETURN:
            return extended ? VKEY_ENTER : VKEY_RETURN;  // the keypad's Enter is extended
        case VK_PAUSE:
            return VKEY_PAUSE;
        case VK_ESCAPE:
            return VKEY_ESCAPE;
        case VK_SPACE:
            return VKEY_SPACE;
        case VK_END:
            return VKEY_END;
        case VK_HOME:
            return VKEY_HOME;
        case VK_LEFT:
            return VKEY_LEFT;
        case VK_UP:
            return VKEY_UP;
        case VK_RIGHT:
            return VKEY_RIGHT;
        case VK_DOWN:
            return VKEY_DOWN;
        case VK_PRIOR:
            return VKEY_PAGEUP;
        case VK_NEXT:
            return VKEY_PAGEDOWN;
        case VK_SELECT:
            return VKEY_SELECT;
        case VK_SNAPSHOT:
            return VKEY_SNAPSHOT;
        case VK_INSERT:
            return VKEY_INSERT;
        case VK_DELETE:
            return VKEY_DELETE;
        case VK_HELP:
            return VKEY_HELP;
        case VK_MULTIPLY:
            return VKEY_MULTIPLY;
        case VK_ADD:
            return VKEY_ADD;
        case VK_SEPARATOR:
            return VKEY_SEPARATOR;
        case VK_SUBTRACT:
            return VKEY_SUBTRACT;
        case VK_DECIMAL:
            return VKEY_DECIMAL;
        case VK_DIVIDE:
            return VKEY_DIVIDE;
        case VK_NUMLOCK:
            return VKEY_NUMLOCK;
        case VK_SCROLL:
            return VKEY_SCROLL;
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
            return VKEY_SHIFT;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            return VKEY_CONTROL;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            return VKEY_ALT;
        case VK_OEM_NEC_EQUAL:
            return VKEY_EQUALS;
        default:
            return 0;
    }
}

// The character a key stands for without modifiers, lower case for letters; 0 for none.
std::uint32_t characterOf(WPARAM key) {
    const UINT mapped = MapVirtualKeyW(UINT(key), MAPVK_VK_TO_CHAR) & 0x7fffffffu;
    if (mapped < 0x20 || mapped == 0x7f) return 0;
    return std::uint32_t(std::towlower(wint_t(mapped)));
}

// The first code point of UTF-8 text when the text is exactly one character, lower case for
// ASCII letters.
std::uint32_t singleCodePoint(const std::string& text) {
    std::uint32_t code = 0;
    const std::size_t length = decodeUtf8(text, code);
    if (length == 0 || length != text.size()) return 0;
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    return code;
}

// Only printable text reaches the kit: Return, Tab, Backspace and Control+letter give control
// characters that an entry field must not insert.
bool printable(std::uint32_t code) {
    return code >= 0x20 && code != 0x7f && !(code >= 0x80 && code < 0xa0);
}

void appendUtf8(std::string& text, std::uint32_t code) {
    char bytes[4];
    text.append(bytes, encodeUtf8(code, bytes));
}

WindowRect clipTo(const WindowRect& r, int width, int height) {
    const int left = std::max(r.x, 0);
    const int top = std::max(r.y, 0);
    const int right = std::min(r.x + std::max(r.width, 0), width);
    const int bottom = std::min(r.y + std::max(r.height, 0), height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// Calls of ours that make Windows send messages back hold one of these.
struct Busy {
    explicit Busy(int& counter) : counter_(counter) { ++counter_; }
    ~Busy() { --counter_; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    int& counter_;
};

// Window ids are the kit's unsigned long; a window handle's value fits 32 bits on every
// Windows (64-bit ones sign-extend it).
HWND toHwnd(unsigned long id) {
    return reinterpret_cast<HWND>(static_cast<LONG_PTR>(static_cast<LONG>(id)));
}

std::mutex gClassLock;
int gClassUsers = 0;

}  // namespace

namespace {

// Window procedures of ours running on this thread, one inside the other.
thread_local int gProcedureDepth = 0;

// Messages that only come from the thread's queue, through a message loop (the program's, a
// host's or a modal one): the kit is not inside a call of its own when one arrives. Every other
// message may be sent while the kit is inside a call to the system (a window made, moved,
// focused or destroyed, by us or by a view of its own such as the OpenGL view's window).
bool fromTheQueue(UINT message) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_MOUSELEAVE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_UNICHAR:
        case WM_PAINT:
        case WM_TIMER:
            return true;
        default:
            return false;
    }
}

}  // namespace

LRESULT CALLBACK kitWindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (window == nullptr || window->connection_ == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    Win32Connection& connection = *window->connection_;
    LRESULT result = 0;
    ++gProcedureDepth;
    if (!connection.handle(*window, message, wParam, lParam, result))
        result = DefWindowProcW(hwnd, message, wParam, lParam);
    --gProcedureDepth;
    // The events go out from a message the loop took off the queue, outside every other
    // procedure of ours and call of ours into the system; the rest wait for the next such
    // message or dispatch().
    if (gProcedureDepth == 0 && connection.busy_ == 0 && fromTheQueue(message))
        connection.deliverQueued();
    return result;
}

// ---- Connection ----------------------------------------------------------------------------

Win32Connection::Win32Connection() {
    doubleClick_.setIntervalMs(int(GetDoubleClickTime()));
    // The system's rectangle around the first press, as a distance either side.
    doubleClick_.setDistance(std::max(GetSystemMetrics(SM_CXDOUBLECLK), 2) / 2,
                             std::max(GetSystemMetrics(SM_CYDOUBLECLK), 2) / 2);
}

std::unique_ptr<Win32Connection> Win32Connection::open() {
    std::lock_guard guard(gClassLock);
    if (gClassUsers == 0) {
        WNDCLASSEXW kind{};
        kind.cbSize = sizeof kind;
        kind.lpfnWndProc = kitWindowProcedure;
        kind.hInstance = thisModule();
        kind.hCursor = nullptr;  // set at every WM_SETCURSOR from the window's shape
        kind.hbrBackground = nullptr;
        kind.lpszClassName = kClassName;
        if (!RegisterClassExW(&kind) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
            std::fprintf(stderr, "Cannot register the window class (error %lu)\n", GetLastError());
            return nullptr;
        }
    }
    ++gClassUsers;
    return std::unique_ptr<Win32Connection>(new Win32Connection);
}

Win32Connection::~Win32Connection() {
    for (auto& [hwnd, window] : std::map(windows_)) window->release();
    // The hidden cursor is ours; the others are the system's shared ones.
    HCURSOR& hidden = cursors_[std::size_t(PointerShape::Hidden)];
    if (hidden) DestroyCursor(hidden);
    hidden = nullptr;
    std::lock_guard guard(gClassLock);
    if (--gClassUsers == 0) UnregisterClassW(kClassName, thisModule());
}

HCURSOR Win32Connection::cursor(PointerShape shape) {
    const auto index = std::size_t(shape);
    if (index >= 4) return nullptr;
    if (cursors_[index]) return cursors_[index];
    switch (shape) {
        case PointerShape::Default:
            cursors_[index] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            break;
        case PointerShape::HorizontalSize:
            cursors_[index] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEWE));
            break;
        case PointerShape::Move:
            cursors_[index] = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZEALL));
            break;
        case PointerShape::Hidden: {
            // All of the AND mask set and none of the XOR mask: every pixel left as it is.
            BYTE andMask[4 * 32];
            const BYTE xorMask[4 * 32] = {};
            std::memset(andMask, 0xff, sizeof andMask);
            cursors_[index] = CreateCursor(thisModule(), 0, 0, 32, 32, andMask, xorMask);
            break;
        }
    }
    return cursors_[index];
}

std::unique_ptr<Window> Win32Connection::createWindow(const WindowOptions& options) {
    const WindowRect& r = options.rect;
    if (r.width <= 0 || r.height <= 0 || r.width > kMaxWindowSide || r.height > kMaxWindowSide ||
        r.x < -kMaxWindowSide || r.x > kMaxWindowSide || r.y < -kMaxWindowSide ||
        r.y > kMaxWindowSide) {
        std::fprintf(stderr, "No window of %d x %d at (%d, %d)\n", r.width, r.height, r.x, r.y);
        return nullptr;
    }
    if (options.parent && !IsWindow(toHwnd(options.parent))) {
        std::fprintf(stderr, "No window: the parent window 0x%lx does not exist\n", options.parent);
        return nullptr;
    }
    std::unique_ptr<Win32Window> window(new Win32Window(*this, options));
    if (window->hwnd_ == nullptr) {
        std::fprintf(stderr, "No window: the system refused one (error %lu)\n", GetLastError());
        window->connection_ = nullptr;
        return nullptr;
    }
    return window;
}

void Win32Connection::forget(Win32Window& window) {
    windows_.erase(window.hwnd_);
    if (pointerGrab_ == window.hwnd_) pointerGrab_ = nullptr;
    if (keyboardGrab_ == window.hwnd_) keyboardGrab_ = nullptr;
    if (pressWindow_ == window.hwnd_) {
        pressWindow_ = nullptr;
        pressed_ = 0;
    }
}

void Win32Connection::post(Win32Window& window, const WindowEvent& event) {
    queue_.push_back({window.hwnd_, event});
}

void Win32Connection::deliverQueued() {
    while (!queue_.empty()) {
        const Queued next = std::move(queue_.front());
        queue_.pop_front();
        auto it = windows_.find(next.window);
        if (it == windows_.end()) continue;
        // A copy: the callback may destroy the window and with it the original.
        auto callback = it->second->onEvent;
        if (callback) callback(next.event);
    }
}

void Win32Connection::pumpOwnWindows() {
    // Copies of the handles: a message may close windows.
    std::vector<HWND> handles;
    handles.reserve(windows_.size());
    for (const auto& [hwnd, window] : windows_) handles.push_back(hwnd);
    for (HWND hwnd : handles) {
        MSG message;
        while (windows_.count(hwnd) && PeekMessageW(&message, hwnd, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

void Win32Connection::dispatch() {
    if (busy_ > 0 || gProcedureDepth > 0) return;
    deliverQueued();
    pumpOwnWindows();
    deliverQueued();
}

void Win32Connection::waitAndDispatch(int timeoutMs) {
    if (busy_ > 0) return;
    if (queue_.empty()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, timeoutMs < 0 ? INFINITE : DWORD(timeoutMs),
                                    QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    deliverQueued();
    // A modal loop pumps the whole thread, as Windows' own modal loops do: the other windows
    // of the thread (a host's too) keep painting.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // For the loop outside the modal one.
            PostQuitMessage(int(message.wParam));
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    deliverQueued();
}

WindowRect Win32Connection::screen() const {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

WindowRect Win32Connection::monitorAt(int x, int y) const {
    const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor == nullptr || !GetMonitorInfoW(monitor, &info)) return screen();
    const RECT& m = info.rcMonitor;
    return {int(m.left), int(m.top), int(m.right - m.left), int(m.bottom - m.top)};
}

void Win32Connection::lastPointer(int& x, int& y, std::int32_t& buttons) const {
    pointer_.load(x, y, buttons);
}

void Win32Connection::pointer(Win32Window& window, WindowEvent& event, LPARAM lParam,
                              WPARAM wParam) {
    event.x = GET_X_LPARAM(lParam);
    event.y = GET_Y_LPARAM(lParam);
    window.lastX_ = event.x;
    window.lastY_ = event.y;
    (void)wParam;
}

void Win32Connection::captureChanged(Win32Window& window, HWND taker) {
    if (releasing_ || taker == window.hwnd_) return;
    if (pointerGrab_ == window.hwnd_) {
        // Our grab ended though we did not release it.
        pointerGrab_ = nullptr;
        if (pressWindow_ == window.hwnd_) {
            pressWindow_ = nullptr;
            pressed_ = 0;
        }
        WindowEvent lost;
        lost.type = WindowEventType::GrabLost;
        lost.x = window.lastX_;
        lost.y = window.lastY_;
        post(window, lost);
        return;
    }
    if (pressWindow_ == window.hwnd_ && pressed_ != 0) {
        pressWindow_ = nullptr;
        pressed_ = 0;
        // A grab of our own (a pop-up opened by the press) takes the pointer as on X11, where
        // the press's implicit grab gives way to it without a word.
        if (taker != nullptr && windows_.count(taker)) return;
        // Another window took the pointer from under a held button: its release will never
        // reach us.
        WindowEvent lost;
        lost.type = WindowEventType::GrabLost;
        lost.x = window.lastX_;
        lost.y = window.lastY_;
        post(window, lost);
    }
}

void Win32Connection::text(Win32Window& window, wchar_t unit) {
    const std::uint32_t code = joinSurrogates(unit);
    if (code == 0) return;
    if (!printable(code)) return;
    // Text without a key before it (an input method, a character pasted by the system).
    WindowEvent e;
    e.type = WindowEventType::KeyDown;
    e.x = window.lastX_;
    e.y = window.lastY_;
    e.buttons = heldButtonsNow() | modifierBits();
    appendUtf8(e.text, code);
    e.character = singleCodePoint(e.text);
    post(window, e);
}

void Win32Connection::keyDown(Win32Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEvent e;
    e.type = WindowEventType::KeyDown;
    e.x = window.lastX_;
    e.y = window.lastY_;
    e.buttons = heldButtonsNow() | modifierBits();
    // The characters TranslateMessage made of this key are next in the queue: they are this
    // key's text (a character beyond the first plane comes as two halves).
    MSG next;
    const bool system = message == WM_SYSKEYDOWN;
    const UINT first = system ? WM_SYSCHAR : WM_CHAR;
    const UINT last = system ? WM_SYSDEADCHAR : WM_DEADCHAR;
    std::wstring units;
    while (PeekMessageW(&next, window.hwnd_, first, last, PM_REMOVE)) {
        if (next.message == WM_DEADCHAR || next.message == WM_SYSDEADCHAR) continue;
        units += wchar_t(next.wParam);
    }
    bool controlText = false;
    for (const wchar_t unit : units) {
        const std::uint32_t code = joinSurrogates(unit);
        if (code == 0) continue;
        if (!printable(code)) controlText = true;
        appendUtf8(e.text, code);
    }
    if (controlText) e.text.clear();
    e.virtualKey = virtualKeyOf(wParam, lParam);
    if (e.virtualKey == VKEY_SPACE) {
        e.character = ' ';
    } else if (e.virtualKey == 0) {
        e.character = characterOf(wParam);
        if (e.character == 0) e.character = singleCodePoint(e.text);
    }
    // The first half of a character that comes as two keys (SendInput's Unicode keys) waits
    // for the second.
    if (e.virtualKey == 0 && e.character == 0 && e.text.empty()) return;
    post(window, e);
}

std::uint32_t Win32Connection::joinSurrogates(wchar_t unit) {
    if (unit >= 0xd800 && unit <= 0xdbff) {
        highSurrogate_ = unit;
        return 0;
    }
    if (unit >= 0xdc00 && unit <= 0xdfff) {
        const wchar_t high = highSurrogate_;
        highSurrogate_ = 0;
        if (high == 0) return 0;  // a low half alone is no character
        return 0x10000 + ((std::uint32_t(high) - 0xd800) << 10) + (std::uint32_t(unit) - 0xdc00);
    }
    highSurrogate_ = 0;
    return unit;
}

bool Win32Connection::handle(Win32Window& window, UINT message, WPARAM wParam, LPARAM lParam,
                             LRESULT& result) {
    WindowEvent e;
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            const std::int32_t bit = message == WM_LBUTTONDOWN   ? kWindowLeftButton
                                     : message == WM_MBUTTONDOWN ? kWindowMiddleButton
                                                                 : kWindowRightButton;
            const int button = message == WM_LBUTTONDOWN ? 1 : message == WM_MBUTTONDOWN ? 2 : 3;
            pointer(window, e, lParam, wParam);
            e.type = WindowEventType::ButtonDown;
            e.buttons = bit | modifierBits();
            POINT onScreen{e.x, e.y};
            ClientToScreen(window.hwnd_, &onScreen);
            if (doubleClick_.press(window.id(), button, int(onScreen.x), int(onScreen.y),
                                   tickCountMs()))
                e.buttons |= kWindowDoubleClick;
            // The press holds the pointer until its release, as X's implicit grab does.
            if (pressed_ == 0 && pointerGrab_ == nullptr && GetCapture() != window.hwnd_) {
                releasing_ = true;
                SetCapture(window.hwnd_);
                releasing_ = false;
            }
            pressWindow_ = window.hwnd_;
            pressed_ |= bit;
            pointer_.store(int(onScreen.x), int(onScreen.y),
                           heldButtons(wParam) | bit | modifierBits());
            post(window, e);
            return true;
        }
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP: {
            const std::int32_t bit = message == WM_LBUTTONUP   ? kWindowLeftButton
                                     : message == WM_MBUTTONUP ? kWindowMiddleButton
                                                               : kWindowRightButton;
            pointer(window, e, lParam, wParam);
            e.type = WindowEventType::ButtonUp;
            e.buttons = bit | modifierBits();
            const bool wasPressed = (pressed_ & bit) != 0;
            pressed_ &= ~bit;
            if (pressed_ == 0 && wasPressed && pointerGrab_ == nullptr &&
                GetCapture() == window.hwnd_) {
                releasing_ = true;
                ReleaseCapture();
                releasing_ = false;
            }
            if (pressed_ == 0) pressWindow_ = nullptr;
            POINT onScreen{e.x, e.y};
            ClientToScreen(window.hwnd_, &onScreen);
            pointer_.store(int(onScreen.x), int(onScreen.y),
                           (heldButtons(wParam) & ~bit) | modifierBits());
            post(window, e);
            return true;
        }
        case WM_MOUSEMOVE: {
            pointer(window, e, lParam, wParam);
            e.buttons = heldButtons(wParam) | modifierBits();
            POINT onScreen{e.x, e.y};
            ClientToScreen(window.hwnd_, &onScreen);
            pointer_.store(int(onScreen.x), int(onScreen.y), e.buttons);
            if (!window.tracking_) {
                RECT client;
                GetClientRect(window.hwnd_, &client);
                const POINT at{e.x, e.y};
                if (PtInRect(&client, at)) {
                    window.tracking_ = true;
                    TRACKMOUSEEVENT track{};
                    track.cbSize = sizeof track;
                    track.dwFlags = TME_LEAVE;
                    track.hwndTrack = window.hwnd_;
                    TrackMouseEvent(&track);
                    WindowEvent enter = e;
                    enter.type = WindowEventType::Enter;
                    post(window, enter);
                }
            }
            // Windows also sends a motion when a window appears under a pointer that stands
            // still (a pop-up opening there) or the capture moves: the kit hears of real moves
            // only, as on X11.
            const Motion motion{int(onScreen.x), int(onScreen.y), e.buttons};
            if (motion == lastMotion_) return true;
            lastMotion_ = motion;
            e.type = WindowEventType::Motion;
            post(window, e);
            return true;
        }
        case WM_MOUSELEAVE: {
            window.tracking_ = false;
            e.type = WindowEventType::Leave;
            e.x = window.lastX_;
            e.y = window.lastY_;
            e.buttons = heldButtonsNow() | modifierBits();
            post(window, e);
            return true;
        }
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            // Where the pointer was when the wheel turned, on the screen. (Wine gives the
            // horizontal wheel's lParam in the window's coordinates, Windows the screen's.)
            const DWORD where = GetMessagePos();
            POINT at{GET_X_LPARAM(LPARAM(where)), GET_Y_LPARAM(LPARAM(where))};
            pointer_.store(int(at.x), int(at.y), heldButtons(GET_KEYSTATE_WPARAM(wParam)));
            ScreenToClient(window.hwnd_, &at);
            e.x = window.lastX_ = int(at.x);
            e.y = window.lastY_ = int(at.y);
            e.type = WindowEventType::Wheel;
            const float steps = float(GET_WHEEL_DELTA_WPARAM(wParam)) / float(WHEEL_DELTA);
            // Vertical: positive is away from the user (up); horizontal: positive is right,
            // which the kit counts negative.
            e.axis = message == WM_MOUSEWHEEL ? 1 : 0;
            e.distance = message == WM_MOUSEWHEEL ? steps : -steps;
            e.buttons = heldButtons(GET_KEYSTATE_WPARAM(wParam)) | modifierBits();
            if (e.distance != 0.0f) post(window, e);
            result = message == WM_MOUSEHWHEEL ? TRUE : 0;
            return true;
        }
        case WM_CAPTURECHANGED:
            captureChanged(window, reinterpret_cast<HWND>(lParam));
            return true;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            keyDown(window, message, wParam, lParam);
            // Alt+F4 and the window menu stay the system's.
            return message == WM_KEYDOWN;
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            e.type = WindowEventType::KeyUp;
            e.x = window.lastX_;
            e.y = window.lastY_;
            e.buttons = heldButtonsNow() | modifierBits();
            e.virtualKey = virtualKeyOf(wParam, lParam);
            if (e.virtualKey == VKEY_SPACE)
                e.character = ' ';
            else if (e.virtualKey == 0)
                e.character = characterOf(wParam);
            if (e.virtualKey != 0 || e.character != 0) post(window, e);
            return message == WM_KEYUP;
        }
        case WM_CHAR:
            // A character whose key went elsewhere (or none: an input method's).
            text(window, wchar_t(wParam));
            return true;
        case WM_UNICHAR:
            if (wParam == UNICODE_NOCHAR) {
                result = TRUE;
                return true;
            }
            if (wParam < 0x110000 && printable(std::uint32_t(wParam))) {
                WindowEvent t;
                t.type = WindowEventType::KeyDown;
                t.x = window.lastX_;
                t.y = window.lastY_;
                t.buttons = heldButtonsNow() | modifierBits();
                appendUtf8(t.text, std::uint32_t(wParam));
                t.character = singleCodePoint(t.text);
                post(window, t);
            }
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            if (message == WM_KILLFOCUS && keyboardGrab_ == window.hwnd_ && !releasing_) {
                keyboardGrab_ = nullptr;
                e.type = WindowEventType::GrabLost;
                e.x = window.lastX_;
                e.y = window.lastY_;
                post(window, e);
                return true;
            }
            // A keyboard grab moves the focus for its time only, as on X11.
            if (grabbingFocus_) return true;
            e.type = message == WM_SETFOCUS ? WindowEventType::FocusIn : WindowEventType::FocusOut;
            post(window, e);
            return true;
        }
        case WM_ERASEBKGND:
            result = 1;  // the picture covers everything
            return true;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window.hwnd_, &paint);
            const RECT area = paint.rcPaint;
            if (dc) window.blit(dc, area);
            EndPaint(window.hwnd_, &paint);
            if (area.right > area.left && area.bottom > area.top) {
                e.type = WindowEventType::Expose;
                e.rect = {int(area.left), int(area.top), int(area.right - area.left),
                          int(area.bottom - area.top)};
                post(window, e);
            }
            return true;
        }
        case WM_SIZE:
        case WM_MOVE: {
            if (message == WM_SIZE && wParam == SIZE_MINIMIZED) {
                e.type = WindowEventType::Unmap;
                post(window, e);
                return true;
            }
            RECT client;
            GetClientRect(window.hwnd_, &client);
            POINT origin{0, 0};
            ClientToScreen(window.hwnd_, &origin);
            if (!window.topLevel_) ScreenToClient(GetParent(window.hwnd_), &origin);
            e.type = WindowEventType::Configure;
            e.rect = {int(origin.x), int(origin.y), int(client.right), int(client.bottom)};
            post(window, e);
            return true;
        }
        case WM_SHOWWINDOW: {
            if (wParam) return false;
            e.type = WindowEventType::Unmap;
            // A hidden window keeps no grab, as on X11.
            const bool heldGrab = pointerGrab_ == window.hwnd_ || keyboardGrab_ == window.hwnd_;
            if (pointerGrab_ == window.hwnd_) {
                pointerGrab_ = nullptr;
                if (GetCapture() == window.hwnd_) {
                    releasing_ = true;
                    ReleaseCapture();
                    releasing_ = false;
                }
            }
            if (keyboardGrab_ == window.hwnd_) keyboardGrab_ = nullptr;
            if (pressWindow_ == window.hwnd_) {
                pressWindow_ = nullptr;
                pressed_ = 0;
            }
            post(window, e);
            if (heldGrab) {
                WindowEvent lost;
                lost.type = WindowEventType::GrabLost;
                lost.x = window.lastX_;
                lost.y = window.lastY_;
                post(window, lost);
            }
            return false;
        }
        case WM_SETCURSOR:
            if (LOWORD(lParam) != HTCLIENT) return false;
            SetCursor(cursor(window.shape_));
            result = TRUE;
            return true;
        case WM_CLOSE:
            e.type = WindowEventType::Close;
            post(window, e);
            return true;
        case WM_MOUSEACTIVATE:
            // Pop-ups (menus, drag images) do not take the activation from the window below.
            if (window.popup_) {
                result = MA_NOACTIVATE;
                return true;
            }
            return false;
        default:
            return false;
    }
}

// ---- Window --------------------------------------------------------------------------------

Win32Window::Win32Window(Win32Connection& connection, const WindowOptions& options)
    : connection_(&connection) {
    Busy busy(connection.busy_);
    const HWND parent = options.parent ? toHwnd(options.parent) : nullptr;
    const HWND owner = options.transientFor ? toHwnd(options.transientFor) : nullptr;
    topLevel_ = parent == nullptr;
    popup_ = topLevel_ && options.overrideRedirect;
    if (!topLevel_) {
        style_ = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    } else if (popup_) {
        style_ = WS_POPUP | WS_CLIPCHILDREN;
        exStyle_ = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    } else {
        // The kit's pictures have one size: no resizing frame, no maximising.
        style_ = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
        exStyle_ = owner ? WS_EX_DLGMODALFRAME : 0;
    }
    const RECT outer = outerRect(options.rect);
    const std::wstring title = win32::widen(options.title);
    hwnd_ = CreateWindowExW(exStyle_, kClassName, title.c_str(), style_, outer.left, outer.top,
                            outer.right - outer.left, outer.bottom - outer.top,
                            topLevel_ ? (popup_ ? nullptr : owner) : parent, nullptr, thisModule(),
                            this);
    if (hwnd_ == nullptr) return;
    connection.windows_[hwnd_] = this;
    if (topLevel_ && !popup_ && !options.closeButton) {
        HMENU menu = GetSystemMenu(hwnd_, FALSE);
        if (menu) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
}

RECT Win32Window::outerRect(const WindowRect& rect) const {
    RECT outer{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    if (topLevel_ && !popup_) {
        // The client area gets the size; the decoration's corner goes to the position.
        RECT frame{0, 0, rect.width, rect.height};
        AdjustWindowRectEx(&frame, style_, FALSE, exStyle_);
        outer = {rect.x, rect.y, rect.x + (frame.right - frame.left),
                 rect.y + (frame.bottom - frame.top)};
    }
    return outer;
}

Win32Window::~Win32Window() {
    release();
}

void Win32Window::release() {
    if (connection_ == nullptr) return;
    Win32Connection& c = *connection_;
    Busy busy(c.busy_);
    c.forget(*this);
    releaseSection();
    if (hwnd_) {
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        c.releasing_ = true;
        if (GetCapture() == hwnd_) ReleaseCapture();
        c.releasing_ = false;
        // A host may have destroyed its window, and ours with it, before closing the editor.
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    }
    connection_ = nullptr;
}

unsigned long Win32Window::id() const {
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd_) & 0xffffffffu);
}

void Win32Window::show() {
    if (!connection_) return;
    Busy busy(connection_->busy_);
    if (popup_) {
        SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else {
        ShowWindow(hwnd_, topLevel_ ? SW_SHOWNORMAL : SW_SHOW);
        if (topLevel_) SetForegroundWindow(hwnd_);
    }
    UpdateWindow(hwnd_);
}

void Win32Window::hide() {
    if (!connection_) return;
    Busy busy(connection_->busy_);
    ShowWindow(hwnd_, SW_HIDE);
}

void Win32Window::setTitle(const std::string& title) {
    if (!connection_) return;
    Busy busy(connection_->busy_);
    SetWindowTextW(hwnd_, win32::widen(title).c_str());
}

void Win32Window::setRect(const WindowRect& rect) {
    if (!connection_) return;
    if (rect.width <= 0 || rect.height <= 0 || rect.width > kMaxWindowSide ||
        rect.height > kMaxWindowSide)
        return;
    Busy busy(connection_->busy_);
    const RECT outer = outerRect(rect);
    SetWindowPos(hwnd_, nullptr, outer.left, outer.top, outer.right - outer.left,
                 outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

WindowRect Win32Window::screenRect() const {
    if (!connection_) return {};
    RECT client;
    POINT origin{0, 0};
    if (!GetClientRect(hwnd_, &client) || !ClientToScreen(hwnd_, &origin)) return {};
    return {int(origin.x), int(origin.y), int(client.right), int(client.bottom)};
}

bool Win32Window::section(int width, int height) {
    if (sectionBits_ && sectionWidth_ == width && sectionHeight_ == height) return true;
    releaseSection();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // rows top-down, as the kit's
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) {
        if (bitmap) DeleteObject(bitmap);
        return false;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) {
        DeleteObject(bitmap);
        return false;
    }
    sectionDc_ = dc;
    sectionBitmap_ = bitmap;
    sectionOld_ = SelectObject(dc, bitmap);
    sectionBits_ = static_cast<std::uint8_t*>(bits);
    sectionWidth_ = width;
    sectionHeight_ = height;
    return true;
}

void Win32Window::releaseSection() {
    if (sectionDc_) {
        SelectObject(sectionDc_, sectionOld_);
        DeleteDC(sectionDc_);
    }
    if (sectionBitmap_) DeleteObject(sectionBitmap_);
    sectionDc_ = nullptr;
    sectionBitmap_ = nullptr;
    sectionOld_ = nullptr;
    sectionBits_ = nullptr;
    sectionWidth_ = sectionHeight_ = 0;
}

void Win32Window::blit(HDC target, const RECT& area) {
    if (sectionDc_ == nullptr) return;
    const int right = std::min(int(area.right), sectionWidth_);
    const int bottom = std::min(int(area.bottom), sectionHeight_);
    const int left = std::max(int(area.left), 0);
    const int top = std::max(int(area.top), 0);
    if (right <= left || bottom <= top) return;
    BitBlt(target, left, top, right - left, bottom - top, sectionDc_, left, top, SRCCOPY);
}

void Win32Window::present(const std::uint8_t* pixels, int width, int height, int stride,
                          const std::vector<WindowRect>& dirty) {
    if (!connection_) return;
    if (pixels == nullptr || width <= 0 || height <= 0 || width > kMaxWindowSide ||
        height > kMaxWindowSide || stride / 4 < width)
        return;
    if (!section(width, height)) return;
    const std::size_t sectionStride = std::size_t(width) * 4;
    for (const WindowRect& r : dirty) {
        const WindowRect c = clipTo(r, width, height);
        if (c.width == 0) continue;
        for (int y = c.y; y < c.y + c.height; ++y)
            std::memcpy(sectionBits_ + std::size_t(y) * sectionStride + std::size_t(c.x) * 4,
                        pixels + std::size_t(y) * std::size_t(stride) + std::size_t(c.x) * 4,
                        std::size_t(c.width) * 4);
    }
    HDC dc = GetDC(hwnd_);
    if (dc == nullptr) return;
    for (const WindowRect& r : dirty) {
        const WindowRect c = clipTo(r, width, height);
        if (c.width == 0) continue;
        blit(dc, RECT{c.x, c.y, c.x + c.width, c.y + c.height});
    }
    ReleaseDC(hwnd_, dc);
}

void Win32Window::setPointerShape(PointerShape shape) {
    if (!connection_) return;
    shape_ = shape;
    // Shown at once when the pointer is over this window (or held by it).
    POINT at;
    if (GetCursorPos(&at) && (WindowFromPoint(at) == hwnd_ || GetCapture() == hwnd_))
        SetCursor(connection_->cursor(shape));
}

void Win32Window::warpPointer(int x, int y) {
    if (!connection_) return;
    POINT at{x, y};
    ClientToScreen(hwnd_, &at);
    SetCursorPos(at.x, at.y);
}

bool Win32Window::grabPointer() {
    if (!connection_) return false;
    Win32Connection& c = *connection_;
    Busy busy(c.busy_);
    // A grab another of our windows holds ends here: that window hears of it.
    SetCapture(hwnd_);
    if (GetCapture() != hwnd_) return false;
    c.pointerGrab_ = hwnd_;
    return true;
}

void Win32Window::ungrabPointer() {
    if (!connection_ || connection_->pointerGrab_ != hwnd_) return;
    Win32Connection& c = *connection_;
    Busy busy(c.busy_);
    c.pointerGrab_ = nullptr;
    c.releasing_ = true;
    if (GetCapture() == hwnd_) ReleaseCapture();
    c.releasing_ = false;
}

bool Win32Window::grabKeyboard() {
    if (!connection_) return false;
    Win32Connection& c = *connection_;
    Busy busy(c.busy_);
    // Windows has no keyboard grab: the keys follow the focus, which this window takes for the
    // grab's time.
    const HWND before = GetFocus();
    if (before != hwnd_) {
        c.grabbingFocus_ = true;
        c.releasing_ = true;
        SetFocus(hwnd_);
        c.releasing_ = false;
        c.grabbingFocus_ = false;
    }
    if (GetFocus() != hwnd_) return false;
    keyboardReturn_ = before != hwnd_ ? before : nullptr;
    c.keyboardGrab_ = hwnd_;
    return true;
}

void Win32Window::ungrabKeyboard() {
    if (!connection_ || connection_->keyboardGrab_ != hwnd_) return;
    Win32Connection& c = *connection_;
    Busy busy(c.busy_);
    c.keyboardGrab_ = nullptr;
    const HWND back = keyboardReturn_;
    keyboardReturn_ = nullptr;
    if (GetFocus() == hwnd_ && back && IsWindow(back)) {
        c.grabbingFocus_ = true;
        c.releasing_ = true;
        SetFocus(back);
        c.releasing_ = false;
        c.grabbingFocus_ = false;
    }
}

void Win32Window::takeFocus() {
    if (!connection_) return;
    Busy busy(connection_->busy_);
    const HWND current = GetFocus();
    if (current == hwnd_) return;
    // Focusing a window that cannot be seen fails; such a window cannot type anyway.
    if (!IsWindowVisible(hwnd_)) return;
    const HWND root = GetAncestor(hwnd_, GA_ROOT);
    if (root && GetForegroundWindow() != root && !popup_) SetForegroundWindow(root);
    SetFocus(hwnd_);
    if (GetFocus() != hwnd_) return;
    if (!focusSaved_) {
        focusSaved_ = true;
        previousFocus_ = current;
    }
}

void Win32Window::giveBackFocus() {
    if (!connection_ || !focusSaved_) return;
    focusSaved_ = false;
    if (GetFocus() != hwnd_) return;  // someone moved it meanwhile: leave it there
    Busy busy(connection_->busy_);
    if (previousFocus_ && IsWindow(previousFocus_)) {
        SetFocus(previousFocus_);
    } else if (!topLevel_) {
        // The window that had it is gone: the host's window takes it.
        SetFocus(GetAncestor(hwnd_, GA_ROOT));
    }
}

// ---- Factory -------------------------------------------------------------------------------

std::unique_ptr<WindowConnection> openSystemConnection() {
    return Win32Connection::open();
}

}  // namespace platform
