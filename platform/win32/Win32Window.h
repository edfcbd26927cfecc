#pragma once
// Windows of the Windows API. A connection is the set of windows one GUI thread made; every
// window of a thread shares that thread's message queue, so whoever pumps it (the program's
// loop, the host of a plug-in, a modal loop here) delivers their messages. The window procedure
// turns messages into the kit's events. Windows sends many messages while the kit is inside a
// call to the system (showing, moving, focusing, destroying a window, or making one of its own
// such as the OpenGL view's): those events wait in the connection's queue, so the kit never
// hears of an event in the middle of its own work, as on X11. They go out, in order, with the
// next message a loop takes off the thread's queue (input, painting, timers) or at the next
// dispatch().
//
// Pictures are copied into a 32-bit top-down DIB section of the window's size and blitted from
// it with GDI; WM_PAINT asks the kit for the picture again (an Expose) after showing what the
// section holds.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "platform/DoubleClick.h"
#include "platform/PointerCache.h"
#include "platform/Window.h"

namespace platform {

class Win32Window;

class Win32Connection final : public WindowConnection {
public:
    static std::unique_ptr<Win32Connection> open();
    ~Win32Connection() override;
    Win32Connection(const Win32Connection&) = delete;
    Win32Connection& operator=(const Win32Connection&) = delete;

    std::unique_ptr<Window> createWindow(const WindowOptions& options) override;
    // The thread's message queue delivers the events: there is no handle to watch.
    WaitHandle fd() const override { return kNoWaitHandle; }
    void dispatch() override;
    // The thread's message queue is the loop's own: nothing waits behind its back.
    bool hasQueuedEvents() const override { return false; }
    void waitAndDispatch(int timeoutMs) override;
    void flush() override { GdiFlush(); }
    WindowRect monitorAt(int x, int y) const override;
    WindowRect screen() const override;
    void lastPointer(int& x, int& y, std::int32_t& buttons) const override;
    int doubleClickMs() const override { return doubleClick_.intervalMs(); }
    void setDoubleClickMs(int ms) override { doubleClick_.setIntervalMs(ms); }

private:
    friend class Win32Window;
    friend LRESULT CALLBACK kitWindowProcedure(HWND, UINT, WPARAM, LPARAM);
    Win32Connection();

    // The window procedure's work for one of our windows; false: DefWindowProc's.
    bool handle(Win32Window& window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void keyDown(Win32Window& window, UINT message, WPARAM wParam, LPARAM lParam);
    // A character that came without its key (an input method's).
    void text(Win32Window& window, wchar_t unit);
    // The code point a UTF-16 unit completes (a surrogate pair's halves may come with two
    // messages); 0 while a first half waits or for a lone second half.
    std::uint32_t joinSurrogates(wchar_t unit);
    void pointer(Win32Window& window, WindowEvent& event, LPARAM lParam, WPARAM wParam);
    void post(Win32Window& window, const WindowEvent& event);
    void deliverQueued();
    void captureChanged(Win32Window& window, HWND taker);
    void forget(Win32Window& window);
    HCURSOR cursor(PointerShape shape);
    // Messages of our own windows only (never a host's), without waiting.
    void pumpOwnWindows();

    struct Queued {
        HWND window;
        WindowEvent event;
    };
    std::deque<Queued> queue_;
    // Calls of ours into Windows that may send messages back: events wait meanwhile.
    int busy_ = 0;
    std::map<HWND, Win32Window*> windows_;
    DoubleClickDetector doubleClick_;
    PointerCache pointer_;
    HCURSOR cursors_[4] = {};

    // The explicit grabs: the window holding each (null: none).
    HWND pointerGrab_ = nullptr;
    HWND keyboardGrab_ = nullptr;
    // The capture a press took on its own (X's implicit grab), and the buttons held.
    HWND pressWindow_ = nullptr;
    std::int32_t pressed_ = 0;
    // We are releasing or moving the capture or focus ourselves: no GrabLost for that.
    bool releasing_ = false;
    // A keyboard grab moves the focus for its time only: no focus events for that move.
    bool grabbingFocus_ = false;
    // The last motion delivered: where (on the screen), with which buttons.
    struct Motion {
        int x = 0;
        int y = 0;
        std::int32_t buttons = 0;
        bool operator==(const Motion&) const = default;
    };
    Motion lastMotion_;
    // The high half of a surrogate pair waiting for its low half.
    wchar_t highSurrogate_ = 0;
};

class Win32Window final : public Window {
public:
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    unsigned long id() const override;
    void show() override;
    void hide() override;
    void setTitle(const std::string& title) override;
    void setRect(const WindowRect& rect) override;
    WindowRect screenRect() const override;
    void present(const std::uint8_t* pixels, int width, int height, int stride,
                 const std::vector<WindowRect>& dirty) override;
    void setPointerShape(PointerShape shape) override;
    void warpPointer(int x, int y) override;
    bool grabPointer() override;
    void ungrabPointer() override;
    bool grabKeyboard() override;
    void ungrabKeyboard() override;
    void takeFocus() override;
    void giveBackFocus() override;

    HWND handle() const { return hwnd_; }

private:
    friend class Win32Connection;
    friend LRESULT CALLBACK kitWindowProcedure(HWND, UINT, WPARAM, LPARAM);
    Win32Window(Win32Connection& connection, const WindowOptions& options);
    void release();
    // The DIB section of width x height (made again at another size); false when none.
    bool section(int width, int height);
    void releaseSection();
    void blit(HDC target, const RECT& area);
    // The outer rectangle of a window whose client area is rect.
    RECT outerRect(const WindowRect& rect) const;

    Win32Connection* connection_;
    HWND hwnd_ = nullptr;
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    bool topLevel_ = false;  // no parent: rect positions are the screen's
    bool popup_ = false;     // no decoration, shown without activation
    PointerShape shape_ = PointerShape::Default;
    bool tracking_ = false;  // the pointer is inside and TrackMouseEvent asked for its leaving
    int lastX_ = 0;
    int lastY_ = 0;
    HWND previousFocus_ = nullptr;
    bool focusSaved_ = false;
    HWND keyboardReturn_ = nullptr;  // the focus a keyboard grab took over
    // The picture's copy GDI blits from.
    HDC sectionDc_ = nullptr;
    HBITMAP sectionBitmap_ = nullptr;
    HGDIOBJ sectionOld_ = nullptr;
    std::uint8_t* sectionBits_ = nullptr;
    int sectionWidth_ = 0;
    int sectionHeight_ = 0;
};

}  // namespace platform
