#if defined(__SANITIZE_THREAD__)
// The lock-free queue orders some of its accesses with fences, which ThreadSanitizer does not
// model; g++ warns about every one of them.
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include "device/SysexSender.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/Clock.h"

namespace {

std::uint64_t nowMs() {
    return platform::tickCountMs();
}

// For a bank's sounds or performances.
template <typename Slot>
bool slotHasData(const std::vector<Slot>& slots, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < slots.size() &&
           !slots[static_cast<std::size_t>(index)].data.empty();
}

bool validSlot(std::size_t count, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

}  // namespace

bool SysexPass::attempt(bool sent) {
    lastSent_ = sent;
    sentAny_ = sentAny_ || sent;
    // A throttled pass leaves the rest of its work for the passes the wake brings back.
    if (throttled_) sender_.raiseWakeFlag();
    return sent;
}

SysexSender::~SysexSender() {
    stop();
}

// ---- Producers ---------------------------------------------------------------------------------

void SysexSender::raiseWakeFlag() {
    std::int32_t expected = 0;
    wakeFlag_.compare_exchange_strong(expected, 1);
}

bool SysexSender::takeWake() {
    std::int32_t expected = 1;
    return wakeFlag_.compare_exchange_strong(expected, 0);
}

void SysexSender::signal() {
    // Passing through the wake lock orders this signal after a sender that is between its test
    // of the flags and its wait, so the signal reaches it.
    { std::lock_guard pass(wakeLock_); }
    wakeSignal_.notify_all();
}

void SysexSender::wake() {
    raiseWakeFlag();
    signal();
}

void SysexSender::recheckTime() {
    signal();
}

void SysexSender::queueBankUpdateRequest(std::unique_ptr<BankUpdateRequest> request) {
    if (!request) return;
    queue_.enqueue(std::move(request));
    wake();
}

std::unique_ptr<BankUpdateRequest> SysexSender::takeQueuedBankRequest() {
    std::unique_ptr<BankUpdateRequest> request;
    return queue_.try_dequeue(request) ? std::move(request) : nullptr;
}

void SysexSender::noteDumpRequested(int kind) {
    if (kind < 0 || kind >= static_cast<int>(requested_.size())) return;
    std::lock_guard guard(transferLock_);
    requested_[static_cast<std::size_t>(kind)] = nowMs();
}

// ---- The receiver's reports --------------------------------------------------------------------

void SysexSender::onAck() {
    if (!handshake_) return;
    waiting_.store(0);
    signal();
}

void SysexSender::onNak() {
    if (!handshake_) return;
    refused_.store(true);
    raiseWakeFlag();
    waiting_.store(0);
    signal();
}

void SysexSender::onDumpReceived(int kind) {
    if (kind < 0 || kind >= static_cast<int>(requested_.size())) return;
    std::lock_guard guard(transferLock_);
    requested_[static_cast<std::size_t>(kind)].reset();
}

void SysexSender::onRequestRejected() {
    bool abandon = false;
    {
        std::lock_guard guard(transferLock_);
        for (auto& requested : requested_) requested.reset();
        Transfer& t = transfer_;
        if (t.active && t.started && t.requestOutstanding && t.request && !t.request->send) {
            t.requestRejected = true;
            abandon = true;
        }
    }
    // The transfer ends on the thread that runs passes, which tells the product.
    if (abandon) wake();
}

bool SysexSender::bankTransferActive() const {
    std::lock_guard guard(transferLock_);
    return transfer_.active;
}

std::size_t SysexSender::bankCount(const Transfer& t) {
    if (!t.list || !t.request) return 0;
    return t.request->bank == -1 ? t.list->size() : 1;
}

Bank* SysexSender::currentBank(const Transfer& t) {
    if (!t.list || !t.request || t.bankCounter >= bankCount(t)) return nullptr;
    if (t.request->bank == -1)
        return t.bankCounter < t.list->size() ? &(*t.list)[t.bankCounter] : nullptr;
    for (Bank& bank : *t.list)
        if (bank.number == t.request->bank) return &bank;
    return nullptr;
}

bool SysexSender::bankTransferSnapshot(SysexBankTransfer& snapshot) const {
    std::lock_guard guard(transferLock_);
    const Transfer& t = transfer_;
    if (!t.active || !t.started || !t.request || !t.list) return false;
    Bank* bank = currentBank(t);
    if (!bank) return false;
    snapshot = SysexBankTransfer{};
    snapshot.bank = bank;
    snapshot.request = t.request.get();
    snapshot.soundPosition = t.soundPos;
    snapshot.performancePosition = t.perfPos;
    snapshot.serial = t.serial;
    snapshot.requestHold = t.request;
    snapshot.listHold = t.list;
    return true;
}

bool SysexSender::completeBankSlot(const SysexBankTransfer& seen, bool sound,
                                   const std::function<void(Bank&)>& change) {
    {
        std::lock_guard guard(transferLock_);
        Transfer& t = transfer_;
        if (!t.active || !t.started || !t.request || t.serial != seen.serial) return false;
        const std::size_t sounds = t.request->sounds.size();
        const bool samePosition = sound ? t.soundPos == seen.soundPosition && t.soundPos < sounds
                                        : t.soundPos >= sounds &&
                                              t.perfPos == seen.performancePosition &&
                                              t.perfPos < t.request->performances.size();
        if (!samePosition) return false;
        Bank* bank = currentBank(t);
        if (bank != seen.bank) return false;
        if (change && bank) change(*bank);
        if (sound)
            ++t.soundPos;
        else
            ++t.perfPos;
        t.requestOutstanding = false;
        t.requestRejected = false;
    }
    wake();
    return true;
}

// ---- Time-outs ---------------------------------------------------------------------------------

std::optional<std::uint64_t> SysexSender::nextDeadline() const {
    std::lock_guard guard(transferLock_);
    std::optional<std::uint64_t> deadline;
    const auto consider = [&deadline](std::uint64_t sentAt) {
        // "More than 5000 ms" after the request: the first millisecond past it.
        const std::uint64_t due = sentAt + kDumpReplyTimeoutMs + 1;
        if (!deadline || due < *deadline) deadline = due;
    };
    if (transfer_.active && transfer_.requestOutstanding) consider(transfer_.requestTime);
    for (const auto& requested : requested_)
        if (requested) consider(*requested);
    return deadline;
}

bool SysexSender::timeDue() const {
    const auto deadline = nextDeadline();
    return deadline && nowMs() >= *deadline;
}

void SysexSender::checkDumpTimeouts() {
    bool expired = false;
    {
        std::lock_guard guard(transferLock_);
        const std::uint64_t now = nowMs();
        for (auto& requested : requested_) {
            if (requested && now - *requested > kDumpReplyTimeoutMs) {
                requested.reset();
                expired = true;
            }
        }
    }
    if (expired) steps_.senderAlert(kTimeoutText);
}

// ---- Passes ------------------------------------------------------------------------------------

int SysexSender::pumpPass() {
    if (busy_.exchange(1) != 0) {
        raiseWakeFlag();  // the running pass leaves this work to a later one
        return 0;
    }
    checkDumpTimeouts();
    int result = 0;
    bool inTransfer = false;
    {
        std::lock_guard guard(transferLock_);
        if (!transfer_.active) {
            std::unique_ptr<BankUpdateRequest> request;
            if (queue_.try_dequeue(request) && request) {
                transfer_ = Transfer{};
                transfer_.active = true;
                transfer_.serial = ++transferSerial_;
                transfer_.request = std::move(request);
                transfer_.deviceId = steps_.senderDeviceId();
            }
        }
        if (transfer_.active) {
            inTransfer = true;
            result = bankTransferStep();
        }
    }
    if (!inTransfer) {
        SysexPass pass(*this, throttleMs_.load() > 0.0);
        result = steps_.runSenderSteps(pass);
    }
    busy_.store(0);
    return result;
}

void SysexSender::finishTransfer(TransferEnd end) {
    const int id = transfer_.deviceId;
    const bool started = transfer_.started;
    const bool receiving = transfer_.request && !transfer_.request->send;
    transfer_ = Transfer{};  // drops the request and the list, and gives back the hold
    // A transfer that never held its list changed nothing anywhere.
    if (end == TransferEnd::Cut && !started) return;
    if (receiving && end != TransferEnd::Cut) steps_.senderBankListsChanged();
    if (end == TransferEnd::TimedOut) steps_.senderAlert(kTimeoutText);
    raiseWakeFlag();
    if (end == TransferEnd::Cut)
        steps_.senderTransferCut(id, receiving);
    else
        steps_.senderTransferFinished(id);
    steps_.senderSetDumpInProgress(0.0f);
}

// Runs with transferLock_ held.
void SysexSender::noteBankItemSent(Transfer& t, int kind, bool resending) {
    // Only a NAK to this item counts from now on.
    refused_.store(false);
    t.lastSent = kind;
    if (!resending) t.resends = 0;
}

int SysexSender::bankTransferStep() {
    Transfer& t = transfer_;
    if (!t.started) {
        BankListPtr list;
        BankTransferHold hold;
        switch (steps_.senderBeginBankTransfer(t.deviceId, list, hold)) {
            case BankTransferStart::Retry:
                raiseWakeFlag();
                return 0;
            case BankTransferStart::NoList:
                transfer_ = Transfer{};
                raiseWakeFlag();
                return 0;
            case BankTransferStart::Started:
                break;
        }
        t.list = std::move(list);
        t.hold = std::move(hold);
        t.started = true;
        if (!steps_.senderBroadcastDumpInProgress(t.deviceId, 1.0f)) {
            raiseWakeFlag();  // the next pass goes on with the held list
            return 0;
        }
        steps_.senderSetDumpInProgress(1.0f);
    }

    if (t.requestOutstanding && t.requestRejected) {
        finishTransfer(TransferEnd::Rejected);
        return 0;
    }
    if (t.requestOutstanding && nowMs() - t.requestTime > kDumpReplyTimeoutMs) {
        finishTransfer(TransferEnd::TimedOut);
        return 0;
    }

    const BankUpdateRequest& request = *t.request;
    const std::size_t banks = bankCount(t);
    const std::size_t soundCount = request.sounds.size();
    const std::size_t perfCount = request.performances.size();
    int result = 0;
    // An item of a send that the device refused with NAK goes out again, a few times at most.
    bool resending = false;
    if (refused_.exchange(false) && request.send && t.lastSent != 0 &&
        t.resends < kBankResendAttempts) {
        resending = true;
        ++t.resends;
        --(t.lastSent == 1 ? t.soundPos : t.perfPos);
    }
    while (t.bankCounter < banks) {
        if (t.soundPos >= soundCount && t.perfPos >= perfCount) {
            t.soundPos = 0;
            t.perfPos = 0;
            ++t.bankCounter;
            continue;
        }
        const Bank* bank = currentBank(t);
        if (!bank) {  // the named bank is not in the list: nothing of it can go
            t.soundPos = soundCount;
            t.perfPos = perfCount;
            continue;
        }
        if (request.send) {
            // Slots outside the bank are skipped; so are empty sound slots unless they go out as
            // the empty-slot command.
            while (t.soundPos < soundCount &&
                   !(validSlot(bank->sounds.size(), request.sounds[t.soundPos]) &&
                     (request.emptyAsCommand ||
                      slotHasData(bank->sounds, request.sounds[t.soundPos]))))
                ++t.soundPos;
            if (t.soundPos < soundCount) {
                const int slot = request.sounds[t.soundPos++];
                noteBankItemSent(t, 1, resending);
                const bool sent = slotHasData(bank->sounds, slot)
                                      ? steps_.senderSendBankData(
                                            bank->sounds[static_cast<std::size_t>(slot)].data)
                                      : steps_.senderSendEmptySoundSlot(bank->number, slot);
                result = sent ? 2 : 0;
                raiseWakeFlag();
                break;
            }
            while (t.perfPos < perfCount &&
                   !slotHasData(bank->performances, request.performances[t.perfPos]))
                ++t.perfPos;
            if (t.perfPos < perfCount) {
                const int slot = request.performances[t.perfPos++];
                noteBankItemSent(t, 2, resending);
                result = steps_.senderSendBankData(
                             bank->performances[static_cast<std::size_t>(slot)].data)
                             ? 2
                             : 0;
                raiseWakeFlag();
                break;
            }
            continue;
        }
        // Receiving: one request outstanding at a time. Its reply (or the time-out) brings the
        // sender back; no pass runs meanwhile.
        if (t.requestOutstanding) return 0;
        while (t.soundPos < soundCount &&
               !validSlot(bank->sounds.size(), request.sounds[t.soundPos]))
            ++t.soundPos;
        if (t.soundPos < soundCount) {
            t.requestOutstanding = true;
            t.requestTime = nowMs();
            result =
                steps_.senderRequestBankSlot(1, bank->number, request.sounds[t.soundPos]) ? 1 : 0;
            break;
        }
        while (t.perfPos < perfCount &&
               !validSlot(bank->performances.size(), request.performances[t.perfPos]))
            ++t.perfPos;
        if (t.perfPos < perfCount) {
            t.requestOutstanding = true;
            t.requestTime = nowMs();
            result = steps_.senderRequestBankSlot(2, bank->number, request.performances[t.perfPos])
                         ? 1
                         : 0;
            break;
        }
    }
    if (t.bankCounter >= banks) finishTransfer(TransferEnd::Finished);
    return result;
}

void SysexSender::runHostOutput() {
    const std::uint64_t now = nowMs();
    // The reply to the last acknowledged message is overdue once more than 5 whole seconds
    // have passed.
    if (waiting_.load() != 0 && (now - lastAwaitedSendMs_) / 1000 > kHandshakeWaitMs / 1000) {
        steps_.senderAlert(kNoHandshakeText);
        waiting_.store(0);
    }
    if (waiting_.load() == 0 && (takeWake() || timeDue())) {
        const double throttle = throttleMs_.load();
        bool due = true;
        if (throttle > 0.0) {
            const auto slot =
                static_cast<std::int64_t>(std::floor(static_cast<double>(now) / throttle));
            if (slot == lastSlot_) {
                raiseWakeFlag();  // this interval had its pass
                due = false;
            } else {
                lastSlot_ = slot;
            }
        }
        if (due) {
            const bool handshakeOn = handshake_.load();
            if (handshakeOn) waiting_.store(1);
            const int result = pumpPass();
            if (handshakeOn) {
                if (result == 2)
                    lastAwaitedSendMs_ = now;
                else
                    waiting_.store(0);
            }
        }
    }
    steps_.senderDeliverToHost();
}

// ---- Thread ------------------------------------------------------------------------------------

void SysexSender::start() {
    std::lock_guard control(control_);
    if (closed_ || thread_.joinable()) return;
    {
        std::lock_guard guard(wakeLock_);
        run_ = true;
    }
    running_ = true;
    thread_ = std::thread([this] { threadBody(); });
}

void SysexSender::close() {
    {
        std::lock_guard control(control_);
        closed_ = true;
    }
    stop();
    // No pass of the thread runs any more; one on the process thread ends before this goes on.
    std::lock_guard guard(transferLock_);
    if (transfer_.active) finishTransfer(TransferEnd::Cut);
}

void SysexSender::stop() {
    std::lock_guard control(control_);
    if (!thread_.joinable()) return;
    {
        std::lock_guard guard(wakeLock_);
        run_ = false;
    }
    wakeSignal_.notify_all();
    thread_.join();  // a pass in progress ends first
    running_ = false;
}

template <class Ready>
bool SysexSender::waitUntil(std::unique_lock<std::mutex>& lock,
                            std::optional<std::uint64_t> deadline, Ready ready) {
    for (;;) {
        if (!run_) return false;
        if (ready()) return true;
        const std::uint64_t now = nowMs();
        if (deadline && now >= *deadline) return false;
        if (deadline)
            wakeSignal_.wait_for(lock, std::chrono::milliseconds(*deadline - now));
        else
            wakeSignal_.wait(lock);
    }
}

void SysexSender::threadBody() {
    std::unique_lock lock(wakeLock_);
    while (run_) {
        // Work, or a time-out that is due, while the output is a device port.
        // A time-out that falls due counts as work: the wait ends at the earliest one. (With the
        // host as output the process call sees to time-outs; opening a port wakes the thread.)
        bool ready = false;
        while (run_ && !ready) {
            const auto deadline = steps_.senderOutputIsDevicePort() ? nextDeadline() : std::nullopt;
            ready = waitUntil(lock, deadline, [this] {
                return steps_.senderOutputIsDevicePort() && (takeWake() || timeDue());
            });
        }
        if (!run_) break;
        for (;;) {
            const bool handshakeOn = handshake_.load();
            if (handshakeOn) {
                std::int32_t expected = 0;
                waiting_.compare_exchange_strong(expected, 1);
            }
            // The reply is awaited from the moment the message goes out, not from whenever this
            // thread gets to its wait (a busy machine may keep it from running for a while).
            std::uint64_t awaitFrom = nowMs();
            lock.unlock();
            const int result = pumpPass();
            lock.lock();
            if (result == 1) waiting_.store(0);
            if (result != 0) {
                const double throttle = throttleMs_.load();
                if (throttle >= 1.0) {
                    const std::uint64_t until =
                        nowMs() + static_cast<std::uint64_t>(std::trunc(throttle));
                    waitUntil(lock, until, [] { return false; });
                    awaitFrom = nowMs();  // the throttle's interval comes before the reply's
                }
            } else {
                if (!handshakeOn) break;
                waiting_.store(0);
            }
            if (!handshakeOn || !run_) break;
            const bool woke = waitUntil(lock, awaitFrom + kHandshakeWaitMs, [this] {
                return waiting_.load() == 0 && (takeWake() || timeDue());
            });
            if (!run_) break;
            if (waiting_.exchange(0) != 0) steps_.senderAlert(kNoHandshakeText);
            if (!woke) break;
        }
    }
}
