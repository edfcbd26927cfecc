#pragma once
// The simulated synthesizer without a MIDI transport: a SynthDevice, the assembler that cuts what
// arrives into SysEx messages, and the reply delay. A worker thread handles what feed() gave it,
// holds each answer back for the reply delay and then hands it to the transport's output, in the
// order the answers were given. The transport reports each answer written (answerWritten()), so
// pendingReplies() counts the answers still on their way.
//
// feed() takes no lock and never blocks: the JACK transport calls it from its process thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/synthsim/SynthDevice.h"

namespace synthsim {

class SynthEngine {
public:
    // Called on the worker thread with each answer once its delay is over.
    using Output = std::function<void(SysexBytes answer)>;
    // Called on the worker thread after each handled message, with its answers (empty when the
    // device stays silent).
    using Listener = std::function<void(const SysexBytes& message, Outcome outcome,
                                        const std::vector<SysexBytes>& replies)>;
    // Called on the worker thread before the device sees a message: true when it has answered
    // the message itself (into `replies`, with its outcome), and the device must not.
    using Filter = std::function<bool(const SysexBytes& message, Outcome& outcome,
                                      std::vector<SysexBytes>& replies)>;

    SynthEngine(std::uint8_t deviceId, std::uint8_t model);
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // Starts the worker; false (with `error`) when it cannot. Output and filter are fixed from
    // here on.
    bool start(Output output, std::string& error, Filter filter = {});
    // Stops the worker; answers still waiting for their delay are not given.
    void stop();

    SynthDevice& device() { return device_; }

    void setReplyDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds replyDelay() const;

    // Bytes as they arrived, in events of any size, from any thread.
    void feed(SysexBytes event);

    // An answer of the transport's own that is on its way (SynthSim::send), and each answer the
    // transport has written or dropped.
    void answerQueued() { pending_.fetch_add(1, std::memory_order_relaxed); }
    void answerWritten() { pending_.fetch_sub(1, std::memory_order_release); }

    bool waitForHandled(std::size_t count, std::chrono::milliseconds timeout);
    std::size_t handledCount() const;
    std::size_t pendingReplies() const { return pending_.load(std::memory_order_acquire); }
    bool waitUntilSent(std::chrono::milliseconds timeout) const;
    std::size_t droppedInput() const { return droppedInput_.load(std::memory_order_relaxed); }

    void setListener(Listener listener);

private:
    struct Wake;
    void run();
    void handleArrived(class SysexAssembler& assembler);

    SynthDevice device_;
    std::unique_ptr<Wake> wake_;
    Output output_;
    Filter filter_;
    std::thread worker_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::int64_t> delayMs_{0};
    std::atomic<std::size_t> pending_{0};
    std::atomic<std::size_t> droppedInput_{0};

    std::mutex listenerLock_;
    Listener listener_;  // under listenerLock_

    mutable std::mutex handledLock_;
    std::condition_variable handledChanged_;
    std::size_t handled_ = 0;  // under handledLock_
};

}  // namespace synthsim
