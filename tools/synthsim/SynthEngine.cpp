/*
 * Runs a simulated device on one worker thread. feed() puts raw bytes in a lock-free queue and
 * signals; the worker wakes, assembles messages, passes each to the filter or the device, tells
 * the listener, and schedules the replies with a due time. The worker loop sleeps until the next
 * signal or the first due time and hands over what is due. Other threads follow progress through
 * the handled count, guarded by a mutex, and the atomic count of pending replies.
 */
#if defined(__SANITIZE_THREAD__)
// The lock-free queue orders some of its accesses with fences, which ThreadSanitizer does not
// model; g++ warns about every one of them.
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "tools/synthsim/SynthEngine.h"

#include <concurrentqueue.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

#include "tools/synthsim/SysexAssembler.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace synthsim {

namespace {

using Clock = std::chrono::steady_clock;

struct DueReply {
    Clock::time_point due;
    SysexBytes bytes;
};

}  // namespace

// The worker's wake-up, which a thread that must not block (JACK's process thread) can give: an
// event descriptor on Linux, an auto-reset event on Windows.
struct SynthEngine::Wake {
    moodycamel::ConcurrentQueue<SysexBytes> arrived;
    std::deque<DueReply> scheduled;  // worker only
#if defined(_WIN32)
    HANDLE event = nullptr;
    bool open() {
        // The second argument makes the event reset itself when a wait is released; the third
        // starts it unsignalled.
        event = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        return event != nullptr;
    }
    void close() {
        if (event) ::CloseHandle(event);
        event = nullptr;
    }
    void signal() {
        ::SetEvent(event);
    }
    void wait(int timeoutMs) {
        ::WaitForSingleObject(event, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    }
#else
    int fd = -1;
    bool open() {
        // Non-blocking mode keeps signal() from stalling its caller when the counter is full.
        fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        return fd >= 0;
    }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void signal() {
        const std::uint64_t one = 1;
        // A full counter already means "wake"; nothing else can go wrong here.
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    }
    // A negative timeout waits without limit. Reading sets the counter back to zero, so several
    // signals may end in one wake-up; the worker therefore has to empty the whole queue each time.
    void wait(int timeoutMs) {
        pollfd waitFor{fd, POLLIN, 0};
        if (::poll(&waitFor, 1, timeoutMs) > 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
        }
    }
#endif
};

SynthEngine::SynthEngine(std::uint8_t deviceId, std::uint8_t model)
    : device_(deviceId, model), wake_(std::make_unique<Wake>()) {}

SynthEngine::~SynthEngine() {
    // The worker must be joined before the wake-up it waits on is closed.
    stop();
    wake_->close();
}

bool SynthEngine::start(Output output, std::string& error, Filter filter) {
    // While the worker runs, a further call succeeds but leaves the current output and filter in
    // place.
    if (worker_.joinable()) return true;
    if (!wake_->open()) {
        error = "cannot create the worker's wake-up";
        return false;
    }
    // Both are set before the thread starts, which lets the worker read them without a lock.
    output_ = std::move(output);
    filter_ = std::move(filter);
    stopping_.store(false);
    worker_ = std::thread([this] { run(); });
    return true;
}

void SynthEngine::stop() {
    if (!worker_.joinable()) return;
    // The flag goes up before the signal; the other way round, the worker could wake, see no stop
    // and sleep again without limit.
    stopping_.store(true);
    wake_->signal();
    worker_.join();
}

void SynthEngine::setReplyDelay(std::chrono::milliseconds delay) {
    delayMs_.store(std::max<std::int64_t>(0, delay.count()));
}

std::chrono::milliseconds SynthEngine::replyDelay() const {
    return std::chrono::milliseconds(delayMs_.load());
}

void SynthEngine::feed(SysexBytes event) {
    // Queued before signalling, so that the wake-up finds the event.
    wake_->arrived.enqueue(std::move(event));
    wake_->signal();
}

void SynthEngine::run() {
    SysexAssembler assembler;
    std::deque<DueReply>& scheduled = wake_->scheduled;
    while (!stopping_.load()) {
        int timeoutMs = -1;
        if (!scheduled.empty()) {
            // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and the loop
            // would spin until the reply is due.
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(scheduled.front().due - Clock::now());
            // An overdue reply gives a negative wait, which must become 0 because negative means
            // no limit.
            timeoutMs = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
        }
        wake_->wait(timeoutMs);
        handleArrived(assembler);
        droppedInput_.store(assembler.dropped(), std::memory_order_relaxed);
        // Answers leave in order: one that waits holds back those given after it.
        const auto now = Clock::now();
        // The time was read after handling, so with no delay a reply can leave in the pass that
        // created it.
        while (!scheduled.empty() && scheduled.front().due <= now) {
            output_(std::move(scheduled.front().bytes));
            scheduled.pop_front();
        }
    }
    // Answers never given are no longer on their way.
    for (std::size_t i = 0; i < scheduled.size(); ++i) answerWritten();
    scheduled.clear();
}

// The assembler lives as long as the worker's loop, so a message split over several events can be
// completed in a later call.
void SynthEngine::handleArrived(SysexAssembler& assembler) {
    SysexBytes event;
    std::vector<SysexBytes> messages;
    while (wake_->arrived.try_dequeue(event)) assembler.feed(event.data(), event.size(), messages);
    for (const SysexBytes& message : messages) {
        std::vector<SysexBytes> replies;
        Outcome outcome = Outcome::Ignored;
        if (!filter_ || !filter_(message, outcome, replies))
            outcome = device_.handle(message.data(), message.size(), replies);
        {
            std::lock_guard<std::mutex> hold(listenerLock_);
            // Called under the lock, so once setListener() returns the old listener is no longer
            // running; a listener must not call setListener() itself. It runs before the replies
            // are moved away below.
            if (listener_) listener_(message, outcome, replies);
        }
        const auto due = Clock::now() + std::chrono::milliseconds(delayMs_.load());
        for (SysexBytes& reply : replies) {
            answerQueued();
            wake_->scheduled.push_back({due, std::move(reply)});
        }
        {
            // Counted only after the replies are pending, so waitForHandled() followed by
            // waitUntilSent() cannot miss them.
            std::lock_guard<std::mutex> hold(handledLock_);
            ++handled_;
        }
        handledChanged_.notify_all();
    }
}

// The count is a total since construction, so waiting for one more message means passing
// handledCount() + 1.
bool SynthEngine::waitForHandled(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(handledLock_);
    return handledChanged_.wait_for(hold, timeout, [&] { return handled_ >= count; });
}

std::size_t SynthEngine::handledCount() const {
    std::lock_guard<std::mutex> hold(handledLock_);
    return handled_;
}

bool SynthEngine::waitUntilSent(std::chrono::milliseconds timeout) const {
    // The JACK process thread takes no lock, so there is nothing to wait on but the count itself.
    const auto end = Clock::now() + timeout;
    while (pendingReplies() != 0) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void SynthEngine::setListener(Listener listener) {
    std::lock_guard<std::mutex> hold(listenerLock_);
    listener_ = std::move(listener);
}

}  // namespace synthsim
