// The product-independent transfer engine with scripted steps and a fake clock: throttle pacing,
// handshake waits, reply time-outs, bank transfers and the host path.

#include "device/SysexSender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"

namespace {

// Polls a condition with a generous limit (never a timing assertion).
bool eventually(const std::function<bool()>& condition) {
    // Real time rather than the fake clock, so the limit still runs out in tests where the fake
    // clock stands still. A condition that holds early returns at once; the 20 seconds are spent
    // only on a failure.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return condition();
}

// Scripted product steps: each work item is one message; a pass sends what the throttle allows
// and answers the result of its last item (1, or 2 for messages the device acknowledges).
class ScriptedSteps : public SysexSenderSteps {
public:
    // Holds the lock for the whole pass, so sent(), alertCount() and addWork() on the test's
    // thread wait until the pass is over. With no work the answer is 0; with items 1, 1, 2 and a
    // pass that stays open it is 2.
    int runSenderSteps(SysexPass& pass) override {
        std::lock_guard guard(lock);
        int result = 0;
        while (pass.open() && !work.empty()) {
            result = work.front();
            work.pop_front();
            // Taken from the fake clock before the attempt, so a clock advance made by afterSend
            // does not shift the recorded time.
            sentAt.push_back(platform::tickCountMs());
            pass.attempt(true);
            // Runs with the lock still held. The mutex is not recursive, so the hook must not call
            // addWork(), sent() or alertCount().
            if (afterSend) afterSend();
        }
        return result;
    }
    bool senderOutputIsDevicePort() const override { return devicePort.load(); }
    // Takes the same lock as runSenderSteps, so the engine has to raise its alerts outside that
    // call.
    void senderAlert(const char* text) override {
        std::lock_guard guard(lock);
        alerts.emplace_back(text);
    }
    // The 5 that the tests look for in beganFor, finishedId and the entries of cut.
    int senderDeviceId() const override { return 5; }
    // A busy store is reported before a missing list, and beganFor is recorded in both cases. The
    // held list and the hold are filled in only for Started, so a transfer that never starts has
    // nothing to give back.
    BankTransferStart senderBeginBankTransfer(int id, BankListPtr& held,
                                              BankTransferHold& hold) override {
        std::lock_guard guard(lock);
        beganFor = id;
        if (storeBusy) return BankTransferStart::Retry;
        if (!list) return BankTransferStart::NoList;
        held = list;
        // The callback counts into this object, so the steps must outlive any sender that may
        // still own a hold.
        hold = BankTransferHold([this] { ++ended; });
        return BankTransferStart::Started;
    }
    bool senderBroadcastDumpInProgress(int, float value) override {
        broadcast.push_back(value);
        return true;
    }
    void senderSetDumpInProgress(float value) override { dumpInProgress = value; }
    bool senderSendBankData(const std::vector<std::uint8_t>& data) override {
        // The second byte identifies the slot in lists from makeList: "data 102" is sound 2 and
        // "data 203" is performance 3. A message shorter than two bytes makes at() throw.
        bank.push_back("data " + std::to_string(data.at(1)));
        return true;
    }
    bool senderSendEmptySoundSlot(int bankNumber, int slot) override {
        bank.push_back("empty " + std::to_string(bankNumber) + " " + std::to_string(slot));
        return true;
    }
    bool senderRequestBankSlot(int kind, int bankNumber, int slot) override {
        // The order is kind, bank, slot. The receiving tests expect kind 1 for sounds and 2 for
        // performances, so "request 2 3 1" asks for performance 1 of bank 3.
        bank.push_back("request " + std::to_string(kind) + " " + std::to_string(bankNumber) + " " +
                       std::to_string(slot));
        return true;
    }
    void senderBankListsChanged() override { ++listsChanged; }
    void senderTransferFinished(int id) override {
        ++finished;
        finishedId = id;
    }
    void senderTransferCut(int id, bool listsChanged) override {
        cut.push_back(std::to_string(id) + (listsChanged ? " lists changed" : ""));
    }
    void senderDeliverToHost() override { ++deliveries; }

    // Only queues the items. The test must call wake() or run a pass itself to get them sent.
    void addWork(std::initializer_list<int> items) {
        std::lock_guard guard(lock);
        work.insert(work.end(), items);
    }
    std::size_t sent() {
        std::lock_guard guard(lock);
        return sentAt.size();
    }
    std::size_t alertCount() {
        std::lock_guard guard(lock);
        return alerts.size();
    }

    // Guards work, sentAt and alerts, which the sender's thread and the test's thread both touch.
    // The bank fields are read without it.
    std::mutex lock;
    std::deque<int> work;
    // Runs on the sender's thread right after each message went out.
    std::function<void()> afterSend;
    std::vector<std::uint64_t> sentAt;
    std::vector<std::string> alerts;
    std::atomic<bool> devicePort{true};
    // Bank side (the tests that use it run passes on their own thread).
    BankListPtr list;
    // Stays -1 until a transfer asks for its list, which keeps "never asked" apart from a real id.
    int beganFor = -1;
    bool storeBusy = false;     // the store answers Retry
    std::atomic<int> ended{0};  // holds given back
    std::vector<float> broadcast;
    // Starts at neither 0 nor 1, so a test that expects 0.0f after a transfer proves that the
    // value was really set.
    float dumpInProgress = -1.0f;
    std::vector<std::string> bank;
    int listsChanged = 0;
    int finished = 0;
    int finishedId = -1;
    std::vector<std::string> cut;
    int deliveries = 0;
};

// A list of one bank, number 3, with 8 sounds and 4 performances; `filled` sound and performance
// slots hold a message whose second byte is 100 + slot (sounds) or 200 + slot (performances).
BankListPtr makeList(std::initializer_list<int> sounds, std::initializer_list<int> performances) {
    auto list = std::make_shared<BankList>();
    list->emplace_back(3, "RAM003", 8, 4);
    for (const int s : sounds)
        list->front().sounds[static_cast<std::size_t>(s)].data = {
            // The casts are needed because an int computed at run time may not narrow to a byte
            // inside braces. The highest values here are 107 for sounds and 203 for performances,
            // so both fit.
            0xF0, static_cast<std::uint8_t>(100 + s), 0xF7};
    for (const int p : performances)
        list->front().performances[static_cast<std::size_t>(p)].data = {
            0xF0, static_cast<std::uint8_t>(200 + p), 0xF7};
    return list;
}

// The bank is fixed at 3 to match the one bank of makeList. The numbers in sounds and performances
// are slot numbers and may lie outside the bank, which some tests use on purpose.
std::unique_ptr<BankUpdateRequest> makeRequest(bool send, std::vector<int> sounds,
                                               std::vector<int> performances,
                                               bool emptyAsCommand = false) {
    auto request = std::make_unique<BankUpdateRequest>();
    request->bank = 3;
    request->send = send;
    request->sounds = std::move(sounds);
    request->performances = std::move(performances);
    request->emptyAsCommand = emptyAsCommand;
    return request;
}

class SysexSenderTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setClockForTesting(&clock); }
    // The sender stops first, so its thread is no longer running when the fake clock is taken
    // away.
    void TearDown() override {
        sender.stop();
        platform::setClockForTesting(nullptr);
    }
    // Members are destroyed in reverse order, so the sender goes before the steps and the clock it
    // works with. Keep it declared last.
    platform::TestClock clock{1000};
    ScriptedSteps steps;
    SysexSender sender{steps};
};

TEST_F(SysexSenderTest, AThrottledThreadSendsOneMessagePerPassSpacedByTheThrottle) {
    sender.setThrottleMs(100);
    steps.addWork({1, 1, 1});
    sender.start();
    sender.wake();
    ASSERT_TRUE(eventually([&] { return steps.sent() == 1; }));
    // The clock stands still: the throttle's pause does not end, so nothing more goes out.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(steps.sent(), 1u);
    // Each poll moves the fake time on by 10 ms, so a 100 ms pause needs at least ten polls.
    // recheckTime() makes the waiting thread look at the moved clock.
    ASSERT_TRUE(eventually([&] {
        clock.advance(10);
        sender.recheckTime();
        return steps.sent() == 3;
    }));
    // Read without the lock: all three items have gone out by now and no work is left that could
    // add a fourth entry.
    for (std::size_t i = 1; i < steps.sentAt.size(); ++i)
        EXPECT_GE(steps.sentAt[i] - steps.sentAt[i - 1], 100u);
}

TEST_F(SysexSenderTest, WithoutAThrottleOnePassSendsEverything) {
    sender.setThrottleMs(0);
    steps.addWork({1, 1, 2});
    // No thread is started here; the pass runs on the test's own thread, and its result is that of
    // the last item.
    EXPECT_EQ(sender.pumpPass(), 2);
    EXPECT_EQ(steps.sent(), 3u);
    EXPECT_FALSE(sender.wakePending());
}

TEST_F(SysexSenderTest, HandshakeTimeOutCountsFromTheSendWhenTheSenderIsHeldUpAfterIt) {
    // The clock moves on 4 s between the send and the sender's wait for the reply (a busy
    // machine): the reply is still due 5 s after the send, not 5 s after the wait began.
    sender.setThrottleMs(0);
    sender.setHandshake(true);
    steps.afterSend = [this] { clock.advance(4000); };
    steps.addWork({2});
    sender.start();
    sender.wake();
    ASSERT_TRUE(eventually([&] { return steps.sent() == 1 && sender.waitingForHandshake(); }));
    // 4000 ms passed in afterSend, so this makes 5000 since the send but only 1000 since the wait
    // began. A limit counted from the wait would still have 4000 ms to go and the alert would not
    // come.
    clock.advance(1000);
    sender.recheckTime();
    ASSERT_TRUE(eventually([&] { return steps.alertCount() == 1; }));
    EXPECT_EQ(steps.alerts[0], "Error: no handshake reply received from hardware.");
}

TEST_F(SysexSenderTest, HandshakeWaitsFiveSecondsForTheReplyThenAlertsOnce) {
    sender.setThrottleMs(0);
    sender.setHandshake(true);
    steps.addWork({2});
    sender.start();
    sender.wake();
    ASSERT_TRUE(eventually([&] { return steps.sent() == 1 && sender.waitingForHandshake(); }));
    // One millisecond short of the limit; the later advance by 1 reaches exactly 5000, which is
    // enough for the thread's time-out.
    clock.advance(4999);
    sender.recheckTime();
    // That nothing happens cannot be polled for, so the thread gets some real time in which a
    // premature alert would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(steps.alertCount(), 0u);
    clock.advance(1);
    sender.recheckTime();
    ASSERT_TRUE(eventually([&] { return steps.alertCount() == 1; }));
    EXPECT_EQ(steps.alerts[0], "Error: no handshake reply received from hardware.");
    EXPECT_FALSE(sender.waitingForHandshake());

    // The sender goes on with the next work; an ACK ends the wait without an alert.
    steps.addWork({2});
    sender.wake();
    ASSERT_TRUE(eventually([&] { return steps.sent() == 2 && sender.waitingForHandshake(); }));
    sender.onAck();
    EXPECT_FALSE(sender.waitingForHandshake());
    // Longer than the reply limit, so a deadline left over from the acknowledged message would
    // raise a second alert.
    clock.advance(6000);
    sender.recheckTime();
    // Once this third message is out, the sender has been through another round after the ACK, and
    // the alert count must still be the 1 from the first wait.
    steps.addWork({1});
    sender.wake();
    ASSERT_TRUE(eventually([&] { return steps.sent() == 3; }));
    EXPECT_EQ(steps.alertCount(), 1u);
}

TEST_F(SysexSenderTest, ANakEndsTheWaitAndTheSenderGoesOn) {
    sender.setThrottleMs(0);
    sender.setHandshake(true);
    steps.addWork({2});
    sender.start();
    sender.wake();
    ASSERT_TRUE(eventually([&] { return steps.sent() == 1 && sender.waitingForHandshake(); }));
    steps.addWork({2});  // left without a wake: the NAK brings the sender back
    sender.onNak();
    ASSERT_TRUE(eventually([&] { return steps.sent() == 2; }));
    EXPECT_EQ(steps.alertCount(), 0u);
}

TEST_F(SysexSenderTest, RepliesAreIgnoredWithTheHandshakeOff) {
    // The handshake is never switched on in this test, so it also relies on a new sender starting
    // with it off.
    sender.onNak();
    EXPECT_FALSE(sender.wakePending());
}

TEST_F(SysexSenderTest, AnUnansweredSingleRequestIsCancelledAfter5000Ms) {
    sender.noteDumpRequested(1);
    // Exactly 5000 ms is still in time; the request is cancelled from 5001 on. The handshake wait
    // differs, as it already ends at 5000.
    clock.advance(5000);
    sender.pumpPass();
    EXPECT_EQ(steps.alertCount(), 0u);
    clock.advance(1);
    sender.pumpPass();
    ASSERT_EQ(steps.alertCount(), 1u);
    EXPECT_EQ(steps.alerts[0], "Timeout receiving sysex data, dump request cancelled");
    // The time-out has removed the request, so another pass must not report it again.
    sender.pumpPass();
    EXPECT_EQ(steps.alertCount(), 1u);

    // Answered in time: no alert.
    sender.noteDumpRequested(2);
    clock.advance(3000);
    sender.onDumpReceived(2);
    // Now 6000 ms after the request, past the limit, so only the received dump keeps the alert
    // away.
    clock.advance(3000);
    sender.pumpPass();
    EXPECT_EQ(steps.alertCount(), 1u);
}

TEST_F(SysexSenderTest, ARejectionEndsTheOutstandingRequestsWithoutATimeOut) {
    // Two different requests are open, and the single rejection below has to end both.
    sender.noteDumpRequested(0);
    sender.noteDumpRequested(3);
    clock.advance(100);
    sender.onRequestRejected();
    clock.advance(10000);
    sender.pumpPass();
    EXPECT_EQ(steps.alertCount(), 0u);

    // A receiving bank transfer with a request outstanding ends with the next pass, as a finished
    // one does (lists changed, dump in progress 0), but without the time-out's alert.
    steps.list = makeList({}, {});
    sender.queueBankUpdateRequest(makeRequest(false, {3, 5}, {}));
    EXPECT_EQ(sender.pumpPass(), 1);
    sender.onRequestRejected();
    // The rejection only leaves a wake behind; the transfer itself is closed down by the pass that
    // follows.
    EXPECT_TRUE(sender.wakePending());
    EXPECT_EQ(sender.pumpPass(), 0);
    EXPECT_FALSE(sender.bankTransferActive());
    // Slot 5 was next in the request but is never asked for.
    EXPECT_EQ(steps.bank, std::vector<std::string>{"request 1 3 3"});
    EXPECT_EQ(steps.ended, 1);
    EXPECT_EQ(steps.listsChanged, 1);
    EXPECT_EQ(steps.dumpInProgress, 0.0f);
    clock.advance(10000);
    sender.pumpPass();
    EXPECT_EQ(steps.alertCount(), 0u);

    // A sending transfer awaits no reply: a rejection there leaves it going.
    steps.list = makeList({3, 5}, {});
    sender.queueBankUpdateRequest(makeRequest(true, {3, 5}, {}));
    sender.pumpPass();
    sender.onRequestRejected();
    EXPECT_TRUE(sender.bankTransferActive());
}

TEST_F(SysexSenderTest, TheThreadWakesForARequestThatTimesOut) {
    sender.start();
    // There is no wake() here: noting the request and rechecking the time must be enough for the
    // idle thread to find it overdue.
    sender.noteDumpRequested(0);
    clock.advance(5001);
    sender.recheckTime();
    ASSERT_TRUE(eventually([&] { return steps.alertCount() == 1; }));
}

TEST_F(SysexSenderTest, AReceivingBankTransferKeepsOneRequestOutstandingAndAbandonsAfter5000Ms) {
    steps.list = makeList({}, {});
    sender.queueBankUpdateRequest(makeRequest(false, {3, 5, 7}, {1}));
    // A single pass both starts the transfer and sends its first request, hence the result 1.
    EXPECT_EQ(sender.pumpPass(), 1);
    EXPECT_EQ(steps.beganFor, 5);
    EXPECT_EQ(steps.broadcast, std::vector<float>{1.0f});
    EXPECT_EQ(steps.dumpInProgress, 1.0f);
    EXPECT_EQ(steps.bank, std::vector<std::string>{"request 1 3 3"});

    // Nothing more while the reply is awaited.
    EXPECT_EQ(sender.pumpPass(), 0);
    EXPECT_EQ(steps.bank.size(), 1u);
    SysexBankTransfer seen;
    ASSERT_TRUE(sender.bankTransferSnapshot(seen));
    ASSERT_NE(seen.bank, nullptr);
    EXPECT_EQ(seen.bank->number, 3);
    EXPECT_EQ(seen.soundPosition, 0u);
    // The snapshot carries its own hold on the list, which keeps the bank pointer in it valid
    // while a reply is being stored.
    EXPECT_EQ(seen.listHold, steps.list);

    // The reply is stored under the transfer's lock, once; a repeat of it changes nothing.
    int stored = 0;
    EXPECT_TRUE(sender.completeBankSlot(seen, true, [&](Bank& bank) {
        EXPECT_EQ(&bank, seen.bank);
        ++stored;
    }));
    // The snapshot still names the slot just answered, so it no longer matches the transfer and
    // the callback is not run.
    EXPECT_FALSE(sender.completeBankSlot(seen, true, [&](Bank&) { ++stored; }));
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(sender.pumpPass(), 1);
    EXPECT_EQ(steps.bank.back(), "request 1 3 5");
    ASSERT_TRUE(sender.bankTransferSnapshot(seen));
    // This is an index into the requested sounds {3, 5, 7}, not a slot number: position 1 stands
    // for slot 5.
    EXPECT_EQ(seen.soundPosition, 1u);

    // Counted from the request for slot 5. The clock has not moved before this, so the transfer
    // waits at exactly 5000 ms and is abandoned 1 ms later.
    clock.advance(5000);
    EXPECT_EQ(sender.pumpPass(), 0);
    EXPECT_EQ(steps.alertCount(), 0u);
    clock.advance(1);
    EXPECT_EQ(sender.pumpPass(), 0);
    ASSERT_EQ(steps.alertCount(), 1u);
    EXPECT_EQ(steps.alerts[0], "Timeout receiving sysex data, dump request cancelled");
    EXPECT_FALSE(sender.bankTransferActive());
    EXPECT_EQ(steps.dumpInProgress, 0.0f);
    EXPECT_EQ(steps.ended, 1);
    EXPECT_EQ(steps.finished, 1);
    EXPECT_EQ(steps.finishedId, 5);
    EXPECT_EQ(steps.listsChanged, 1);
    // Sound 7 and performance 1 were still to come and are dropped with the transfer.
    EXPECT_EQ(steps.bank.size(), 2u);
    // The reply that comes after the time-out is not stored anywhere.
    EXPECT_FALSE(sender.completeBankSlot(seen, true, [&](Bank&) { ++stored; }));
    EXPECT_EQ(stored, 1);
}

TEST_F(SysexSenderTest, AReceivingTransferAsksForSoundsThenPerformancesAndEnds) {
    steps.list = makeList({}, {});
    sender.queueBankUpdateRequest(makeRequest(false, {2}, {1, 9}));  // 9: no such slot
    // More passes than the transfer needs, leaving room for two requests, the skipped slot and the
    // pass that ends it.
    for (int i = 0; i < 6; ++i) {
        sender.pumpPass();
        SysexBankTransfer seen;  // each reply arrives
        // The flag says whether the reply is a sound. With one sound requested, position 0 gives
        // true and position 1, the first performance, gives false.
        if (sender.bankTransferSnapshot(seen))
            sender.completeBankSlot(seen, seen.soundPosition < seen.request->sounds.size());
    }
    EXPECT_EQ(steps.bank, (std::vector<std::string>{"request 1 3 2", "request 2 3 1"}));
    EXPECT_FALSE(sender.bankTransferActive());
    EXPECT_EQ(steps.finished, 1);
    EXPECT_EQ(steps.listsChanged, 1);
    EXPECT_EQ(steps.alertCount(), 0u);
}

TEST_F(SysexSenderTest, ASendingTransferSendsStoredSlotsAndEmptySlotsAsCommands) {
    struct Case {
        bool emptyAsCommand;
        std::vector<std::string> expected;
    };
    // Sound 1 is empty and makes the whole difference between the cases. Sound 40 lies beyond the
    // 8 slots and is dropped in both, and the empty performance 0 sends nothing even with
    // emptyAsCommand set.
    const Case cases[] = {
        {true, {"data 100", "empty 3 1", "data 102", "data 203"}},
        {false, {"data 100", "data 102", "data 203"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emptyAsCommand);
        steps.bank.clear();
        steps.list = makeList({0, 2}, {3});
        sender.queueBankUpdateRequest(makeRequest(true, {0, 1, 2, 40}, {0, 3}, c.emptyAsCommand));
        for (int i = 0; i < 10; ++i) sender.pumpPass();
        EXPECT_EQ(steps.bank, c.expected);
        EXPECT_FALSE(sender.bankTransferActive());
        EXPECT_EQ(steps.dumpInProgress, 0.0f);
    }
    EXPECT_EQ(steps.listsChanged, 0);  // sending changes no list
}

TEST_F(SysexSenderTest, ATransferForAnIdWithoutListEndsAtOnce) {
    // steps.list is still null, so the steps answer NoList and no hold is created, which is why
    // ended stays 0.
    sender.queueBankUpdateRequest(makeRequest(true, {0}, {}));
    EXPECT_EQ(sender.pumpPass(), 0);
    EXPECT_FALSE(sender.bankTransferActive());
    EXPECT_TRUE(steps.bank.empty());
    EXPECT_EQ(steps.ended, 0);
}

// However a transfer ends, its hold on the bank store is given back once: finished, timed out
// (and closed after), closed while it waits for a reply (and closed again), or its engine
// destroyed without a close. Only a close tells the steps of a cut, and only when the transfer
// had started.
TEST(SysexSenderTransferEnd, TheHoldIsGivenBackExactlyOnceWhicheverWayTheTransferEnds) {
    // A plain TEST without the fixture, because every case needs fresh steps and a sender of its
    // own. The clock must therefore be installed here and removed at the end by hand.
    platform::TestClock clock{1000};
    platform::setClockForTesting(&clock);
    enum class Ending { Finished, TimedOutThenClosed, ClosedWhileWaiting, Destroyed, NotStarted };
    struct Case {
        const char* what;
        Ending ending;
        bool send;
        std::vector<std::string> cut;
        int finished;
    };
    const Case cases[] = {
        {"finished", Ending::Finished, false, {}, 1},
        {"timed out, then closed", Ending::TimedOutThenClosed, false, {}, 1},
        {"closed while waiting for a reply",
         Ending::ClosedWhileWaiting,
         false,
         {"5 lists changed"},
         0},
        {"a sending transfer closed", Ending::ClosedWhileWaiting, true, {"5"}, 0},
        {"destroyed without a close", Ending::Destroyed, false, {}, 0},
        {"closed before it held its list", Ending::NotStarted, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the inner block, so the counters can still be read after the sender has
        // been destroyed.
        ScriptedSteps steps;
        {
            SysexSender sender(steps);
            sender.setThrottleMs(0);
            steps.list = makeList({0, 1}, {});
            // A busy store answers Retry: the transfer stays queued and counts as active, but has
            // neither list nor hold.
            steps.storeBusy = c.ending == Ending::NotStarted;
            sender.queueBankUpdateRequest(makeRequest(c.send, {0, 1}, {}));
            sender.pumpPass();
            EXPECT_TRUE(sender.bankTransferActive());
            EXPECT_EQ(steps.ended, 0);
            switch (c.ending) {
                case Ending::Finished:
                    // Two sounds need two replies, and the extra rounds let the transfer notice
                    // that it is done. Without an active transfer there is no snapshot and the
                    // pass has nothing to complete.
                    for (int i = 0; i < 4; ++i) {
                        SysexBankTransfer seen;
                        if (sender.bankTransferSnapshot(seen)) sender.completeBankSlot(seen, true);
                        sender.pumpPass();
                    }
                    EXPECT_FALSE(sender.bankTransferActive());
                    sender.close();
                    break;
                case Ending::TimedOutThenClosed:
                    clock.advance(5001);
                    sender.pumpPass();
                    EXPECT_FALSE(sender.bankTransferActive());
                    EXPECT_EQ(steps.ended, 1);
                    sender.close();
                    break;
                case Ending::ClosedWhileWaiting:
                case Ending::NotStarted:
                    sender.close();
                    EXPECT_FALSE(sender.bankTransferActive());
                    // A second close must neither give the hold back again nor report the cut
                    // twice; the expected cut list has one entry at most.
                    sender.close();
                    break;
                case Ending::Destroyed:
                    break;
            }
            // In these cases the hold must be back before the destructor runs. For Destroyed only
            // the destructor can return it, so that is checked after the block.
            if (c.ending != Ending::Destroyed && c.ending != Ending::NotStarted) {
                EXPECT_EQ(steps.ended, 1);
            }
        }
        EXPECT_EQ(steps.ended, c.ending == Ending::NotStarted ? 0 : 1);
        EXPECT_EQ(steps.cut, c.cut);
        EXPECT_EQ(steps.finished, c.finished);
        if (!c.cut.empty()) {
            EXPECT_EQ(steps.dumpInProgress, 0.0f);
        }
        // A transfer that never held its list was never shown as running.
        if (c.ending == Ending::NotStarted) {
            EXPECT_TRUE(steps.broadcast.empty());
        }
    }
    platform::setClockForTesting(nullptr);
}

TEST_F(SysexSenderTest, TheHostPathRunsOnePassPerThrottleInterval) {
    steps.devicePort = false;
    sender.setThrottleMs(100);
    steps.addWork({1, 1, 1});
    sender.wake();
    sender.runHostOutput();
    EXPECT_EQ(steps.sent(), 1u);
    // Runs no pass, because the fake time is still that of the first one. The next pass is due 100
    // ms later, after the two advances by 50.
    sender.runHostOutput();  // same interval
    clock.advance(50);
    sender.runHostOutput();
    EXPECT_EQ(steps.sent(), 1u);
    clock.advance(50);
    sender.runHostOutput();
    EXPECT_EQ(steps.sent(), 2u);
    // All four calls deliver to the host, though only two of them ran a pass.
    EXPECT_EQ(steps.deliveries, 4);
}

TEST_F(SysexSenderTest, TheHostPathAlertsAfterMoreThanFiveWholeSecondsWithoutReply) {
    steps.devicePort = false;
    sender.setThrottleMs(0);
    sender.setHandshake(true);
    steps.addWork({2});
    sender.wake();
    sender.runHostOutput();
    EXPECT_TRUE(sender.waitingForHandshake());
    steps.addWork({1});
    sender.wake();
    // 5999 ms are five whole seconds, which is not more than five; 6000 ms make six. The host path
    // is thus coarser than the sender's thread, which gives up at 5000 ms.
    clock.advance(5999);
    sender.runHostOutput();  // still waiting: nothing goes out
    EXPECT_EQ(steps.sent(), 1u);
    EXPECT_EQ(steps.alertCount(), 0u);
    clock.advance(1);
    sender.runHostOutput();
    EXPECT_EQ(steps.alertCount(), 1u);
    // The call that gives up waiting also sends the queued message, without needing another wake.
    EXPECT_EQ(steps.sent(), 2u);
    EXPECT_FALSE(sender.waitingForHandshake());  // the second message awaits no reply
}

TEST_F(SysexSenderTest, ABusyPassLeavesTheWorkToTheNext) {
    // The scripted pass of one thread runs while the host path tries another.
    steps.devicePort = false;
    sender.setThrottleMs(0);
    std::atomic<int> results{0};
    std::thread a([&] {
        // Competes with the host path for the same work, so either side may send an item or find
        // the other one busy.
        for (int i = 0; i < 200; ++i) results += sender.pumpPass() >= 0;
    });
    for (int i = 0; i < 200; ++i) {
        steps.addWork({1});
        sender.wake();
        sender.runHostOutput();
    }
    // The other thread must be finished first, so that no pass of its own can still be running
    // while the leftovers are sent.
    a.join();
    while (sender.wakePending()) sender.runHostOutput();
    sender.pumpPass();
    // Exactly 200 shows that no item was lost to a busy pass and none was sent twice.
    EXPECT_EQ(steps.sent(), 200u);
}

TEST_F(SysexSenderTest, StartingAndStoppingFromSeveralThreadsNeitherRacesNorHangs) {
    steps.addWork({1, 1, 1, 1});
    sender.setThrottleMs(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Neighbouring threads do the opposite at the same step: at i = 0 threads 0 and 2
                // start while 1 and 3 stop. Each thread then alternates.
                if ((i + t) % 2 == 0)
                    sender.start();
                else
                    sender.stop();
                sender.wake();
            }
        });
    for (auto& thread : threads) thread.join();
    // In the last round, i = 49, threads 1 and 3 call start(), so the sender may still be running
    // here. This stop makes the final state certain.
    sender.stop();
    EXPECT_FALSE(sender.running());
}

}  // namespace
