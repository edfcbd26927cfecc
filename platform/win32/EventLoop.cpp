/*
 * Waits on one thread for a wake event, watched handles and window messages together, and runs the
 * callbacks that belong to them. Timers are window timers of a message-only window, so their ticks
 * arrive through the same message queue that runOnce empties after the handles. Windows lets only
 * the window's own thread set or kill such timers; other threads therefore change the tables under
 * lock_ and post a message that makes the loop's thread catch up. Callbacks are copied under lock_
 * and called after it is released, so they may add or remove timers and handles themselves.
 */
#include <windows.h>

#include <mutex>
#include <vector>

#include "platform/RunLoop.h"

namespace platform {

namespace {

// Asks the loop's thread to set and kill the window timers other threads added and removed.
constexpr UINT kSyncTimersMessage = WM_APP + 0x51;

// Messages one runOnce dispatches at most, so that timers which are always due (or windows that
// keep posting) cannot hold it forever; the next call takes the rest at once.
constexpr int kMessagesPerRound = 256;

// The handles one wait can take, besides the thread's message queue.
constexpr std::size_t kMaxWatched = MAXIMUM_WAIT_OBJECTS - 1;

constexpr wchar_t kClassName[] = L"QorvaneEventLoop";

// The module is found by an address inside it, which gives the DLL rather than the host program
// when this code lives in a plug-in. The reference count stays unchanged, so the handle needs no
// FreeLibrary.
HMODULE thisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// The window class lives while a loop does: a plug-in module may be unloaded and loaded again,
// and a class left registered would point at the old module's code.
std::mutex gClassLock;
// Counts the successful acquireClass calls not yet released; read and written under gClassLock.
int gClassUsers = 0;

}  // namespace

struct EventLoop::Window {
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* loop = reinterpret_cast<EventLoop*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        // The pointer is null while CreateWindowExW is still sending its first messages and again
        // once the destructor has cleared it. Messages then get the default handling, which for
        // the WM_CLOSE posted by the destructor destroys the window.
        if (loop != nullptr) {
            if (message == WM_TIMER) {
                loop->onWindowTimer(static_cast<TimerId>(wParam));
                return 0;
            }
            if (message == kSyncTimersMessage) {
                loop->syncWindowTimers();
                return 0;
            }
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    // The count rises only on success, so each true result must be paired with one releaseClass
    // and a false one with none.
    static bool acquireClass() {
        std::lock_guard guard(gClassLock);
        if (gClassUsers == 0) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &procedure;
            wc.hInstance = thisModule();
            wc.lpszClassName = kClassName;
            if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
                return false;
        }
        ++gClassUsers;
        return true;
    }

    static void releaseClass() {
        std::lock_guard guard(gClassLock);
        if (--gClassUsers == 0) ::UnregisterClassW(kClassName, thisModule());
    }
};

// When the class or the window cannot be made, window_ stays null: handles and wake-ups still
// work, but timers are recorded without ever ticking.
EventLoop::EventLoop() : thread_(std::this_thread::get_id()) {
    if (!Window::acquireClass()) return;
    HWND window = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    thisModule(), nullptr);
    if (window == nullptr) {
        Window::releaseClass();
        return;
    }
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
}

EventLoop::~EventLoop() {
    if (window_ == nullptr) return;
    HWND window = static_cast<HWND>(window_);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (std::this_thread::get_id() == thread_) {
        for (const auto& [id, timer] : windowTimers_)
            if (timer.set) ::KillTimer(window, static_cast<UINT_PTR>(id));
        ::DestroyWindow(window);
    } else {
        // Only its own thread may destroy it; the window no longer knows this loop.
        ::PostMessageW(window, WM_CLOSE, 0, 0);
    }
    Window::releaseClass();
}

void EventLoop::wake() {
    wake_.raise();
}

RunLoop::TimerId EventLoop::addTimer(std::uint32_t periodMs, Callback callback) {
    // SetTimer raises very short periods to its own minimum of 10 ms, so 1 stands for "as often as
    // possible".
    if (periodMs == 0) periodMs = 1;
    TimerId id;
    bool post = false;
    {
        std::lock_guard guard(lock_);
        id = nextTimer_++;
        WindowTimer& timer = windowTimers_[id];
        timer.periodMs = periodMs;
        timer.callback = std::move(callback);
        if (std::this_thread::get_id() == thread_) {
            // If SetTimer fails here, set stays false and the next syncWindowTimers tries again.
            timer.set =
                window_ != nullptr && ::SetTimer(static_cast<HWND>(window_),
                                                 static_cast<UINT_PTR>(id), periodMs, nullptr) != 0;
        } else {
            post = true;
        }
    }
    if (post && window_ != nullptr)
        ::PostMessageW(static_cast<HWND>(window_), kSyncTimersMessage, 0, 0);
    return id;
}

void EventLoop::removeTimer(TimerId id) {
    bool post = false;
    {
        std::lock_guard guard(lock_);
        auto it = windowTimers_.find(id);
        if (it == windowTimers_.end()) return;
        // Erasing the entry is what silences the timer at once: a WM_TIMER already in the queue
        // finds no entry in onWindowTimer.
        windowTimers_.erase(it);
        if (std::this_thread::get_id() == thread_) {
            if (window_ != nullptr)
                ::KillTimer(static_cast<HWND>(window_), static_cast<UINT_PTR>(id));
        } else {
            killedTimers_.push_back(id);
            post = true;
        }
    }
    if (post && window_ != nullptr)
        ::PostMessageW(static_cast<HWND>(window_), kSyncTimersMessage, 0, 0);
}

// One run settles everything outstanding, so further sync messages in the queue find nothing left
// to do. A timer added and removed before the run was never set, and KillTimer on its id merely
// fails.
void EventLoop::syncWindowTimers() {
    std::lock_guard guard(lock_);
    HWND window = static_cast<HWND>(window_);
    for (const TimerId id : killedTimers_) ::KillTimer(window, static_cast<UINT_PTR>(id));
    killedTimers_.clear();
    for (auto& [id, timer] : windowTimers_) {
        if (!timer.set)
            timer.set = ::SetTimer(window, static_cast<UINT_PTR>(id), timer.periodMs, nullptr) != 0;
    }
}

void EventLoop::onWindowTimer(TimerId id) {
    Callback callback;
    {
        std::lock_guard guard(lock_);
        auto it = windowTimers_.find(id);
        if (it == windowTimers_.end()) {
            // Removed after Windows queued this tick.
            ::KillTimer(static_cast<HWND>(window_), static_cast<UINT_PTR>(id));
            return;
        }
        // The copy keeps the callable alive even when the callback removes its own timer.
        callback = it->second.callback;
    }
    callback();
}

bool EventLoop::watchFd(WaitHandle fd, Callback onReadable) {
    if (fd == kNoWaitHandle || fd == 0) return false;
    {
        std::lock_guard guard(lock_);
        // With a valid wake event 62 handles fit, since 62 + 1 reaches kMaxWatched (63) and a
        // further one is refused. A handle already watched only gets its callback replaced and
        // passes even when the table is full.
        if (!fds_.count(fd) && fds_.size() + (wake_.valid() ? 1 : 0) >= kMaxWatched) return false;
        fds_[fd] = std::move(onReadable);
    }
    // A wait under way holds the old list of handles; waking it makes the next runOnce build the
    // list anew.
    wake();
    return true;
}

void EventLoop::unwatchFd(WaitHandle fd) {
    std::lock_guard guard(lock_);
    fds_.erase(fd);
}

bool EventLoop::runOnce(int maxWaitMs) {
    std::vector<HANDLE> handles;
    std::vector<WaitHandle> watched;
    {
        std::lock_guard guard(lock_);
        if (quit_) return false;
        if (wake_.valid()) handles.push_back(reinterpret_cast<HANDLE>(wake_.handle()));
        // watched runs parallel to these handles but without the wake event, hence the index i -
        // first further down.
        for (const auto& [fd, cb] : fds_) {
            handles.push_back(reinterpret_cast<HANDLE>(fd));
            watched.push_back(fd);
        }
    }
    const DWORD timeout = maxWaitMs < 0 ? INFINITE : static_cast<DWORD>(maxWaitMs);
    // MWMO_INPUTAVAILABLE ends the wait for messages that were already in the queue. Without it,
    // what the 256-message limit left over could lie there until new input came.
    const DWORD woken =
        ::MsgWaitForMultipleObjectsEx(static_cast<DWORD>(handles.size()), handles.data(), timeout,
                                      QS_ALLINPUT, MWMO_INPUTAVAILABLE);

    const std::size_t first = wake_.valid() ? 1 : 0;
    // The wait names only the lowest signalled index, so the wake event is also polled when
    // something else ended the wait.
    if (first == 1 &&
        (woken == WAIT_OBJECT_0 || ::WaitForSingleObject(handles[0], 0) == WAIT_OBJECT_0))
        wake_.take();
    for (std::size_t i = first; i < handles.size(); ++i) {
        // The handle that ended the wait was taken by it (an auto-reset event is reset); the
        // others are looked at without waiting.
        const bool ready =
            woken == WAIT_OBJECT_0 + i || ::WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0;
        if (!ready) continue;
        Callback cb;
        {
            std::lock_guard guard(lock_);
            auto it = fds_.find(watched[i - first]);
            if (it == fds_.end()) continue;  // unwatched meanwhile
            cb = it->second;
        }
        cb();
    }

    MSG message;
    for (int n = 0; n < kMessagesPerRound && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
         ++n) {
        // WM_QUIT belongs to no window and would be lost in DispatchMessageW; quit_ keeps it, and
        // later calls return false before waiting.
        if (message.message == WM_QUIT) {
            std::lock_guard guard(lock_);
            quit_ = true;
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    std::lock_guard guard(lock_);
    return !quit_;
}

}  // namespace platform
