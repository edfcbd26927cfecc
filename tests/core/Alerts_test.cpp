/*
 * Checks the alert queue, which takes messages from any thread and shows them when showPending is
 * called, together with the flag, mutex and thread classes. The alert tests replace the real
 * message box with a scripted one that records what it was asked to show. That box can run a
 * callback while it is up, or stay up until answer() is called, which covers both a blocking box
 * and one that returns at once. The queue and the box host are process-wide, so the fixture resets
 * both around each test.
 */
#include "core/Alerts.h"
#include "core/AtomicFlag.h"
#include "core/PlugBaseMutex.h"
#include "core/PlugBaseThread.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class AlertsTest : public ::testing::Test {
protected:
    platform::ScriptedMessageBox boxes;
    void SetUp() override {
        // Emptied before the scripted host goes in, so that messages left by an earlier test are
        // not recorded as this one's.
        Alerts::instance().clear();
        platform::setMessageBoxHost(&boxes);
    }
    void TearDown() override {
        // The host is a pointer to a member of this fixture, so it has to be taken out before the
        // fixture is destroyed.
        platform::setMessageBoxHost(nullptr);
        Alerts::instance().clear();
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.shown()) out.push_back(b.text);
        return out;
    }
};

TEST_F(AlertsTest, MessagesFromAWorkerAreShownInArrivalOrderAtTheNextPass) {
    std::thread worker([] {
        Alerts::instance().add("Tobrace", "Error: one");
        Alerts::instance().add("Tobrace", "Error: two");
        Alerts::instance().add("Tobrace", "Error: three");
    });
    // Joining first makes the result certain: all three messages wait before the only pass that
    // should show them.
    worker.join();
    Alerts::instance().showPending();
    EXPECT_EQ(texts(), (std::vector<std::string>{"Error: one", "Error: two", "Error: three"}));
    EXPECT_EQ(boxes.shown()[0].caption, "Tobrace");
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);
    // shown() keeps its record across passes, so a count still at 3 means that the second pass
    // opened no box.
    Alerts::instance().showPending();
    EXPECT_EQ(boxes.shown().size(), 3u);
}

TEST_F(AlertsTest, ACallWhileABoxIsUpReturnsAndLaterMessagesWaitTheirTurn) {
    int nested = 0;
    // Runs while the box counts as up. The nested showPending must return without opening
    // anything; otherwise "second" would appear inside "first".
    boxes.whileShown = [&](const platform::ScriptedMessageBox::Shown& box) {
        EXPECT_TRUE(alertShowing());
        if (box.text == "first") {
            Alerts::instance().add("Tobrace", "added while up");
            Alerts::instance().showPending();  // the 10 ms timer firing inside the box
            ++nested;
        }
    };
    Alerts::instance().add("Tobrace", "first");
    Alerts::instance().add("Tobrace", "second");
    Alerts::instance().showPending();
    EXPECT_EQ(nested, 1);
    EXPECT_FALSE(alertShowing());
    // The outer pass goes on to "second", which was waiting when it began, but leaves the message
    // added during the pass for the next one.
    EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Alerts::instance().pendingCount(), 1u);
    Alerts::instance().showPending();
    EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second", "added while up"}));
}

TEST_F(AlertsTest, ABoxThatStaysUpEndsTheCallAndTheNextFollowsItsAnswer) {
    // The kit's box in a host's window: the call returns with the box up.
    boxes.staysUp = true;
    Alerts::instance().add("Tobrace", "first");
    Alerts::instance().add("Tobrace", "second");
    Alerts::instance().showPending();
    EXPECT_EQ(texts(), (std::vector<std::string>{"first"}));
    EXPECT_TRUE(alertShowing());
    // A box left up keeps its message in the queue, so "first" and "second" both count until the
    // answer comes.
    EXPECT_EQ(Alerts::instance().pendingCount(), 2u);  // the one up leaves when it is answered
    // The editor's idle goes on meanwhile and shows nothing more.
    Alerts::instance().add("Tobrace", "third");
    for (int i = 0; i < 3; ++i) Alerts::instance().showPending();
    EXPECT_EQ(boxes.shown().size(), 1u);

    ASSERT_TRUE(boxes.answer());
    EXPECT_FALSE(alertShowing());
    // The answer removed "first" only; "second" and the "third" added meanwhile remain. Answering
    // opens nothing by itself, so another pass is needed.
    EXPECT_EQ(Alerts::instance().pendingCount(), 2u);
    Alerts::instance().showPending();
    EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second"}));
    ASSERT_TRUE(boxes.answer());
    Alerts::instance().showPending();
    ASSERT_TRUE(boxes.answer());
    EXPECT_EQ(texts(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);

    // A queue cleared while a box is up (shutdown) loses nothing queued after it to that box's
    // answer.
    Alerts::instance().add("Tobrace", "before the clear");
    Alerts::instance().showPending();
    Alerts::instance().clear();
    Alerts::instance().add("Tobrace", "after the clear");
    // The answer belongs to a message the clear already dropped. It must not take the front of the
    // queue instead, which is now "after the clear".
    ASSERT_TRUE(boxes.answer());
    EXPECT_EQ(Alerts::instance().pendingCount(), 1u);
    Alerts::instance().showPending();
    EXPECT_EQ(boxes.shown().back().text, "after the clear");
    ASSERT_TRUE(boxes.answer());
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);
}

// Identical messages that wait at the same time are shown once; one added while its twin is on
// screen, or after it was shown, is shown again; the caption counts as much as the text.
TEST_F(AlertsTest, IdenticalMessagesWaitingTogetherAreShownOnce) {
    boxes.whileShown = [&](const platform::ScriptedMessageBox::Shown& box) {
        if (box.text == "in use") Alerts::instance().add("Tobrace", "in use");  // while it is up
        if (box.text == "other") Alerts::instance().add("Tobrace", "later");    // twin waits
    };
    for (int instance = 0; instance < 7; ++instance) Alerts::instance().add("Tobrace", "in use");
    Alerts::instance().add("Parlune", "in use");
    Alerts::instance().add("Tobrace", "other");
    Alerts::instance().add("Tobrace", "later");
    Alerts::instance().add("Tobrace", "later");
    // Seven equal messages count once, the one with the other caption counts separately, "other"
    // is one and the two "later" are one: 1 + 1 + 1 + 1 = 4.
    EXPECT_EQ(Alerts::instance().pendingCount(), 4u);
    Alerts::instance().showPending();
    std::vector<std::string> shown;
    for (const auto& b : boxes.shown()) shown.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Tobrace: in use", "Parlune: in use",
                                               "Tobrace: other", "Tobrace: later"}));
    // Added while its twin was on screen: it waits for the next pass.
    EXPECT_EQ(Alerts::instance().pendingCount(), 1u);
    // Without this the callback would queue "in use" again each time it is shown, and the count
    // would not reach 0.
    boxes.whileShown = nullptr;
    Alerts::instance().showPending();
    EXPECT_EQ(texts().back(), "in use");
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);
    // Shown already: the same message later is shown again.
    Alerts::instance().add("Tobrace", "other");
    Alerts::instance().showPending();
    // Four boxes from the first pass, one for the repeated "in use" and one for the repeated
    // "other".
    EXPECT_EQ(boxes.shown().size(), 6u);
    EXPECT_EQ(texts().back(), "other");
}

// Each text is unique, such as "m2.57", so merging equal messages cannot lower the total of 400.
// The passes in the loop run against the adding threads, and the one after the joins collects
// whatever they left.
TEST_F(AlertsTest, ManyThreadsAddWhileTheGuiThreadShows) {
    constexpr int kThreads = 4, kEach = 100;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                Alerts::instance().add("T", ("m" + std::to_string(t) + "." + std::to_string(i)).c_str());
        });
    for (int i = 0; i < 50; ++i) Alerts::instance().showPending();
    for (auto& w : workers) w.join();
    Alerts::instance().showPending();
    EXPECT_EQ(boxes.shown().size(), static_cast<std::size_t>(kThreads * kEach));
}

TEST(AtomicFlag, TestAndSetAndClearAnswerThePreviousValue) {
    AtomicFlag flag;
    EXPECT_EQ(flag.testAndSet(), 0);
    EXPECT_EQ(flag.testAndSet(), 1);
    EXPECT_TRUE(flag.isSet());
    EXPECT_EQ(flag.testAndClear(), 1);
    EXPECT_EQ(flag.testAndClear(), 0);
    EXPECT_FALSE(flag.isSet());
}

// The winner is the thread that reads 0 as the previous value. Nothing clears the flag, so the
// seven others must read 1.
TEST(AtomicFlag, OnlyOneOfManyThreadsWinsTheFlag) {
    AtomicFlag flag;
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (flag.testAndSet() == 0) ++winners;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
}

TEST(PlugBaseMutex, IsRecursive) {
    PlugBaseMutex m;
    m.enter();
    EXPECT_TRUE(m.tryEnter());
    m.leave();
    m.leave();
    // A second thread is needed here: the owner could enter again even if one leave had been
    // missed, whereas another thread gets in only once both entries are undone.
    std::thread other([&] {
        EXPECT_TRUE(m.tryEnter());
        m.leave();
    });
    other.join();
}

class CountingThread : public PlugBaseThread {
public:
    std::atomic<int> steps{0};
    // Stops the thread while this class is still whole. By the time the base destructor runs,
    // steps and the step override are gone, so a running thread could no longer call them.
    ~CountingThread() override { stop(); }
    void step() override { ++steps; }
};

TEST(PlugBaseThread, StepsUntilStoppedAndStopsPromptlyDuringALongInterval) {
    CountingThread t;
    t.setInterval(60000);  // a stop must not wait out the interval
    ASSERT_TRUE(t.start());
    // A second start is refused while the thread runs.
    EXPECT_FALSE(t.start());
    while (t.steps.load() == 0) std::this_thread::yield();
    t.stop();
    EXPECT_FALSE(t.running());
    // The first step comes before the first wait, and stopping during that wait must not cause
    // another step.
    EXPECT_EQ(t.steps.load(), 1);
    t.stop();  // harmless when nothing runs
}

}  // namespace
