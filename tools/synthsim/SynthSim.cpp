#if defined(__SANITIZE_THREAD__)
// The lock-free queue orders some of its accesses with fences, which ThreadSanitizer does not
// model; g++ warns about every one of them.
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "tools/synthsim/SynthSim.h"

#include <concurrentqueue.h>
#include <jack/midiport.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "tools/synthsim/JackMidiClient.h"
#include "tools/synthsim/SysexAssembler.h"

namespace synthsim {

namespace {

using Clock = std::chrono::steady_clock;

struct DueReply {
    Clock::time_point due;
    SysexBytes bytes;
};

}  // namespace

struct SynthSim::State {
    std::string name;
    std::string error;
    SynthDevice device;
    JackMidiClient jack;

    // Process thread -> worker: raw input events, with a wake-up on the event descriptor.
    // Worker (and send()) -> process thread: whole messages to write. The process thread never
    // blocks and never takes a lock.
    moodycamel::ConcurrentQueue<SysexBytes> arrived;
    moodycamel::ConcurrentQueue<SysexBytes> toSend;
    int wakeFd = -1;
    SysexBytes held;  // process thread: the message that did not fit the last period's buffer
    bool holding = false;

    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> delayMs{0};
    std::atomic<std::size_t> pending{0};
    std::atomic<std::size_t> droppedOutput{0};
    std::atomic<std::size_t> droppedInput{0};
    std::thread worker;
    std::mutex listenerLock;
    Listener listener;  // under listenerLock

    std::mutex handledLock;
    std::condition_variable handledChanged;
    std::size_t handled = 0;  // under handledLock

    State(const std::string& clientName, std::uint8_t deviceId, std::uint8_t model)
        : name(clientName), device(deviceId, model) {}

    bool open();
    void close();
    void wake() {
        const std::uint64_t one = 1;
        // A full counter already means "wake"; nothing else can go wrong here.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }

    static int process(jack_nframes_t frames, void* self) {
        static_cast<State*>(self)->runPeriod(frames);
        return 0;
    }
    void runPeriod(jack_nframes_t frames);
    void runWorker();
    void handleArrived(SysexAssembler& assembler, std::deque<DueReply>& scheduled);
};

void SynthSim::State::runPeriod(jack_nframes_t frames) {
    void* inBuffer = jack_port_get_buffer(jack.in, frames);
    const std::uint32_t count = jack_midi_get_event_count(inBuffer);
    bool any = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, inBuffer, i) != 0) continue;
        arrived.enqueue(SysexBytes(event.buffer, event.buffer + event.size));
        any = true;
    }
    if (any) wake();

    void* outBuffer = jack_port_get_buffer(jack.out, frames);
    jack_midi_clear_buffer(outBuffer);
    bool wroteAny = false;
    while (holding || toSend.try_dequeue(held)) {
        holding = true;
        if (held.size() > jack_midi_max_event_size(outBuffer)) {
            // Waits for the next period, unless not even an empty buffer holds it.
            if (wroteAny) break;
            droppedOutput.fetch_add(1, std::memory_order_relaxed);
        } else {
            jack_midi_event_write(outBuffer, 0, held.data(), held.size());
            wroteAny = true;
        }
        holding = false;
        pending.fetch_sub(1, std::memory_order_release);
    }
}

void SynthSim::State::runWorker() {
    SysexAssembler assembler;
    std::deque<DueReply> scheduled;
    while (!stopping.load()) {
        int timeoutMs = -1;
        if (!scheduled.empty()) {
            const auto wait =
                std::chrono::ceil<std::chrono::milliseconds>(scheduled.front().due - Clock::now());
            timeoutMs = static_cast<int>(std::max<std::int64_t>(0, wait.count()));
        }
        pollfd waitFor{wakeFd, POLLIN, 0};
        if (::poll(&waitFor, 1, timeoutMs) > 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
        }
        handleArrived(assembler, scheduled);
        droppedInput.store(assembler.dropped(), std::memory_order_relaxed);
        // Answers leave in order: one that waits holds back those given after it.
        const auto now = Clock::now();
        while (!scheduled.empty() && scheduled.front().due <= now) {
            toSend.enqueue(std::move(scheduled.front().bytes));
            scheduled.pop_front();
        }
    }
}

void SynthSim::State::handleArrived(SysexAssembler& assembler, std::deque<DueReply>& scheduled) {
    SysexBytes event;
    std::vector<SysexBytes> messages;
    while (arrived.try_dequeue(event)) assembler.feed(event.data(), event.size(), messages);
    for (const SysexBytes& message : messages) {
        std::vector<SysexBytes> replies;
        const Outcome outcome = device.handle(message.data(), message.size(), replies);
        {
            std::lock_guard<std::mutex> hold(listenerLock);
            if (listener) listener(message, outcome, replies);
        }
        const auto due = Clock::now() + std::chrono::milliseconds(delayMs.load());
        for (SysexBytes& reply : replies) {
            pending.fetch_add(1, std::memory_order_relaxed);
            scheduled.push_back({due, std::move(reply)});
        }
        {
            std::lock_guard<std::mutex> hold(handledLock);
            ++handled;
        }
        handledChanged.notify_all();
    }
}

bool SynthSim::State::open() {
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        error = "cannot create the worker's wake-up descriptor";
        return false;
    }
    // Started first: the process callback wakes it from the first period on.
    worker = std::thread([this] { runWorker(); });
    return jack.open(name, &process, this, error);
}

void SynthSim::State::close() {
    jack.close();  // the process callback has returned for good after this
    if (worker.joinable()) {
        stopping.store(true);
        wake();
        worker.join();
    }
    if (wakeFd >= 0) ::close(wakeFd);
    wakeFd = -1;
}

SynthSim::SynthSim(const std::string& clientName, std::uint8_t deviceId, std::uint8_t model)
    : state_(std::make_unique<State>(clientName, deviceId, model)) {
    if (!state_->open()) state_->close();
}

SynthSim::~SynthSim() {
    state_->close();
}

bool SynthSim::ok() const {
    return state_->jack.isOpen();
}

const std::string& SynthSim::error() const {
    return state_->error;
}

const std::string& SynthSim::clientName() const {
    return state_->name;
}

SynthDevice& SynthSim::device() {
    return state_->device;
}

void SynthSim::setReplyDelay(std::chrono::milliseconds delay) {
    state_->delayMs.store(std::max<std::int64_t>(0, delay.count()));
}

std::chrono::milliseconds SynthSim::replyDelay() const {
    return std::chrono::milliseconds(state_->delayMs.load());
}

bool SynthSim::connect(const std::string& otherPort) {
    return state_->jack.connect(otherPort);
}

void SynthSim::send(SysexBytes message) {
    state_->pending.fetch_add(1, std::memory_order_relaxed);
    state_->toSend.enqueue(std::move(message));
}

void SynthSim::feedInput(SysexBytes event) {
    state_->arrived.enqueue(std::move(event));
    state_->wake();
}

bool SynthSim::waitForHandled(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(state_->handledLock);
    return state_->handledChanged.wait_for(hold, timeout, [&] { return state_->handled >= count; });
}

std::size_t SynthSim::handledCount() const {
    std::lock_guard<std::mutex> hold(state_->handledLock);
    return state_->handled;
}

std::size_t SynthSim::pendingReplies() const {
    return state_->pending.load(std::memory_order_acquire);
}

bool SynthSim::waitUntilSent(std::chrono::milliseconds timeout) const {
    // The process thread takes no lock, so there is nothing to wait on but the count itself.
    const auto end = Clock::now() + timeout;
    while (pendingReplies() != 0) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::size_t SynthSim::droppedInput() const {
    return state_->droppedInput.load(std::memory_order_relaxed);
}

std::size_t SynthSim::droppedOutput() const {
    return state_->droppedOutput.load(std::memory_order_relaxed);
}

void SynthSim::setListener(Listener listener) {
    std::lock_guard<std::mutex> hold(state_->listenerLock);
    state_->listener = std::move(listener);
}

}  // namespace synthsim
