#pragma once
// The SysEx transfer engine both products share: the wake, handshake-wait and pump-busy flags,
// the sender thread that runs pump passes for a device output port, the pass that the process
// call runs when the output is the host, the "Sysex Throttle" pacing, the "Use Handshake" wait,
// the time-outs of requested dumps, and bank transfers (queued BankUpdateRequests worked off one
// message at a time). What a pass sends outside a bank transfer, and how a bank slot goes out or
// is asked for, is the product's: it supplies those steps through SysexSenderSteps.
//
// Threads. Producers (GUI, host, process and MIDI input threads) set their flags and call wake();
// the sender thread waits on its condition variable; the receiver (process thread) reports
// replies through onAck/onNak/onDumpReceived/onRequestRejected and the bank-transfer calls
// (completeBankSlot). A pass runs on at most one thread at a time (the pump-busy flag); the
// bank-transfer state is guarded by its own lock, which the receiver takes briefly.
//
// Time comes from platform::tickCountMs (milliseconds), so tests drive it with a TestClock: after
// moving the clock they call recheckTime() so that a waiting sender looks at it again.

#include <concurrentqueue.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "device/Banks.h"
#include "device/SysexBankTransfer.h"

class SysexSender;

// One pass of the product's work, as the engine lets it run: with a throttle every step that
// attempts a send raises the wake flag, and no step runs once something went out.
class SysexPass {
public:
    SysexPass(SysexSender& sender, bool throttled) : sender_(sender), throttled_(throttled) {}
    // Whether the next step may run: no throttle, or nothing went out yet in this pass.
    bool open() const { return !throttled_ || !sentAny_; }
    bool throttled() const { return throttled_; }
    // Records one send attempt; answers `sent`.
    bool attempt(bool sent);
    bool lastSent() const { return lastSent_; }
    bool sentAny() const { return sentAny_; }

private:
    SysexSender& sender_;
    const bool throttled_;
    bool lastSent_ = false;
    bool sentAny_ = false;
};

// What the product supplies. Every call comes from the thread that runs the pass (the sender
// thread or the process thread), never from two at once.
class SysexSenderSteps {
public:
    virtual ~SysexSenderSteps() = default;

    // The product's work order outside a bank transfer: 0 nothing went out, 1 something went out
    // that needs no acknowledgement, 2 something the device acknowledges went out.
    virtual int runSenderSteps(SysexPass& pass) = 0;
    // The SysEx output is a device port (the sender thread pumps) rather than the host.
    virtual bool senderOutputIsDevicePort() const = 0;
    // An alert with the product's name as caption.
    virtual void senderAlert(const char* text) = 0;
    // The device id a new bank transfer works for.
    virtual int senderDeviceId() const = 0;

    // ---- Bank transfers ----
    // Takes the id's bank list and, when the transfer starts, `hold` on the bank store; the
    // engine gives the hold back when the transfer ends, whichever way it ends.
    virtual BankTransferStart senderBeginBankTransfer(int id, BankListPtr& list,
                                                      BankTransferHold& hold) = 0;
    // kDumpInProgress on the other instances of the id (false: refused, try later) and here.
    virtual bool senderBroadcastDumpInProgress(int id, float value) = 0;
    virtual void senderSetDumpInProgress(float value) = 0;
    // One slot goes out: the stored message as it is, or the command that empties a sound slot.
    virtual bool senderSendBankData(const std::vector<std::uint8_t>& data) = 0;
    virtual bool senderSendEmptySoundSlot(int bank, int slot) = 0;
    // Asks the device for one stored object (kind 1 sound, 2 performance).
    virtual bool senderRequestBankSlot(int kind, int bank, int slot) = 0;
    // A receiving transfer ended or was abandoned: the bank lists changed.
    virtual void senderBankListsChanged() = 0;
    // A transfer on the id ended or was abandoned (the tick broadcasts kDumpInProgress 0).
    virtual void senderTransferFinished(int id) = 0;
    // A transfer on the id was cut short because the owner closes: no tick follows, so the
    // other instances of the id hear now that it ended (kDumpInProgress 0, and their bank lists
    // when it was receiving into them).
    virtual void senderTransferCut(int id, bool listsChanged) = 0;

    // ---- The host path ----
    // Hands what the pass put into the host's SysEx list to the host.
    virtual void senderDeliverToHost() = 0;
};

class SysexSender {
public:
    static constexpr std::uint64_t kHandshakeWaitMs = 5000;
    static constexpr std::uint64_t kDumpReplyTimeoutMs = 5000;
    // How often an item of a bank send that the device refused with NAK goes out again before
    // the transfer goes on without it.
    static constexpr int kBankResendAttempts = 3;
    static constexpr const char* kNoHandshakeText =
        "Error: no handshake reply received from hardware.";
    static constexpr const char* kTimeoutText =
        "Timeout receiving sysex data, dump request cancelled";

    explicit SysexSender(SysexSenderSteps& steps) : steps_(steps) {}
    // The owner stops the thread before its steps go away; this only makes sure.
    ~SysexSender();
    SysexSender(const SysexSender&) = delete;
    SysexSender& operator=(const SysexSender&) = delete;

    // ---- Settings ----
    void setThrottleMs(double ms) { throttleMs_.store(ms > 0.0 ? ms : 0.0); }
    double throttleMs() const { return throttleMs_.load(); }
    void setHandshake(bool on) { handshake_.store(on); }
    bool handshake() const { return handshake_.load(); }

    // ---- Producers (any thread) ----
    // Raises the wake flag (0 -> 1) and signals the sender.
    void wake();
    // Queues a bank transfer and wakes the sender.
    void queueBankUpdateRequest(std::unique_ptr<BankUpdateRequest> request);
    // A single dump request of `kind` (0-3) went out: its reply is awaited for 5000 ms.
    void noteDumpRequested(int kind);

    // ---- Thread ----
    // Starts the thread unless it runs; stopping ends it and waits for a pass in progress. Both
    // may be called repeatedly and from several threads.
    void start();
    void stop();
    // Stops the thread for good: start does nothing afterwards (the owner is going away). A bank
    // transfer in progress is cut: its hold on the bank store is given back and the steps hear
    // of its end (senderTransferCut). Repeating it does nothing more.
    void close();
    bool running() const { return running_.load(); }
    // A test moved the clock: a waiting sender looks at the time again.
    void recheckTime();

    // ---- Passes ----
    // One pass: 0, 1 or 2 as SysexSenderSteps::runSenderSteps; 0 also when another pass runs.
    int pumpPass();
    // The process call's part when the output is the host: the handshake time-out, then at most
    // one pass per throttle interval, and the collected messages to the host.
    void runHostOutput();

    // ---- The receiver's reports ----
    // ACK (or an error report of the device): the awaited reply came.
    void onAck();
    // NAK, or the completion reply of a bank item: the reply came and the sender goes on.
    void onNak();
    // A dump of `kind` arrived: a single request of that kind is answered.
    void onDumpReceived(int kind);
    // The device rejected a message (its error report): that is the answer to whatever dump
    // request is outstanding, which then ends without waiting for its time-out. Single requests
    // are forgotten; a receiving bank transfer with a request outstanding is abandoned by the
    // next pass (what was stored so far stays). The rejection has its own alert, so neither
    // gives the time-out's.
    void onRequestRejected();
    // The bank transfer in progress, once it holds its bank list; false when none does.
    bool bankTransferSnapshot(SysexBankTransfer& snapshot) const;
    // The reply to the slot `seen` names was read, or the device reported the slot missing. When
    // the transfer is still that one at that position (the sound position for `sound`, else the
    // performance position): `change` (when given) runs on the bank under the transfer's lock,
    // the position advances, the request is no longer outstanding and the next slot goes. False,
    // with nothing run, when the transfer ended or moved on (a late or repeated reply).
    bool completeBankSlot(const SysexBankTransfer& seen, bool sound,
                          const std::function<void(Bank&)>& change = {});

    // ---- State for the product and tests ----
    bool waitingForHandshake() const { return waiting_.load() != 0; }
    bool bankTransferActive() const;
    bool wakePending() const { return wakeFlag_.load() != 0; }
    // Raises the wake flag without signalling (a pass leaves work for the next).
    void raiseWakeFlag();
    // Takes the oldest queued bank transfer that no pass has begun (null when none is queued):
    // what tests look at while no sender thread runs.
    std::unique_ptr<BankUpdateRequest> takeQueuedBankRequest();

private:
    struct Transfer {
        bool active = false;
        std::uint64_t serial = 0;
        std::shared_ptr<const BankUpdateRequest> request;
        BankListPtr list;
        bool started = false;   // the list is held
        BankTransferHold hold;  // the claim and reader count, given back with the transfer
        int deviceId = 0;
        std::size_t bankCounter = 0;
        std::size_t soundPos = 0;
        std::size_t perfPos = 0;
        bool requestOutstanding = false;
        std::uint64_t requestTime = 0;
        bool requestRejected = false;  // the device refused the outstanding request
        int lastSent = 0;              // the item a send sent last: 1 sound, 2 performance
        int resends = 0;               // how often that item went out again
    };

    bool takeWake();
    // A time-out is due (a bank reply or a single dump reply overdue).
    bool timeDue() const;
    // The earliest time-out, if any.
    std::optional<std::uint64_t> nextDeadline() const;
    void checkDumpTimeouts();
    int bankTransferStep();
    // Before an item of a bank send goes out (kind 1 a sound, 2 a performance).
    void noteBankItemSent(Transfer& t, int kind, bool resending);
    enum class TransferEnd { Finished, TimedOut, Rejected, Cut };
    // Ends the active transfer (transferLock_ held): the hold is given back with it.
    void finishTransfer(TransferEnd end);
    // How many banks the transfer works on (every bank of the list for bank -1), and the one at
    // its bank counter (null when none is).
    static std::size_t bankCount(const Transfer& t);
    static Bank* currentBank(const Transfer& t);
    void signal();
    void threadBody();
    // Waits (the lock held) until ready(), the run flag is cleared or the time (tick clock)
    // reaches deadline; true when ready() answered true.
    template <class Ready>
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::optional<std::uint64_t> deadline,
                   Ready ready);

    SysexSenderSteps& steps_;
    std::atomic<double> throttleMs_{100.0};
    std::atomic<bool> handshake_{false};

    std::atomic<std::int32_t> wakeFlag_{0};
    std::atomic<std::int32_t> waiting_{0};
    std::atomic<bool> refused_{false};  // a NAK came since the last item of a bank send went
    std::atomic<std::int32_t> busy_{0};

    // The thread: the wake lock is held only for the checks and the waits, never during a pass.
    std::mutex wakeLock_;
    std::condition_variable wakeSignal_;
    bool run_ = false;     // guarded by wakeLock_
    std::mutex control_;   // serialises start, stop and close
    bool closed_ = false;  // guarded by control_
    std::thread thread_;
    std::atomic<bool> running_{false};

    // Bank transfers.
    mutable std::mutex transferLock_;
    moodycamel::ConcurrentQueue<std::unique_ptr<BankUpdateRequest>> queue_;
    Transfer transfer_;                 // guarded by transferLock_
    std::uint64_t transferSerial_ = 0;  // guarded by transferLock_

    // Single dump requests: when each kind (0-3) was asked for; guarded by transferLock_.
    std::array<std::optional<std::uint64_t>, 4> requested_{};

    // The host path (process thread only).
    std::int64_t lastSlot_ = -1;
    std::uint64_t lastAwaitedSendMs_ = 0;
};
