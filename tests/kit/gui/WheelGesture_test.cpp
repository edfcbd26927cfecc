// The wheel-edit gesture: one beginEdit at the first step, one endEdit 250 ms after the last,
// one open gesture in the whole process, ended on the GUI thread's loop.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/VSTGUIEditorInterface.h"
#include "platform/Clock.h"
#include "platform/RunLoop.h"

namespace {

struct Recorder : CControlListener, VSTGUIEditorInterface {
    std::vector<std::string> log;
    void valueChanged(CControl* c) override {
        log.push_back("value" + std::to_string(c->getTag()));
    }
    void beginEdit(std::int32_t tag) override { log.push_back("begin" + std::to_string(tag)); }
    void endEdit(std::int32_t tag) override {
        log.push_back("end" + std::to_string(tag));
        if (onEnd) onEnd(tag);
    }
    std::function<void(std::int32_t)> onEnd;
};

// Steps its value by the wheel as the kit's controls do.
class WheelControl : public CControl {
public:
    using CControl::CControl;
    bool onWheel(const CPoint&, const float& distance, const std::int32_t&) override {
        value += distance * wheelInc;
        bounceValue();
        if (listener) {
            beginWheelEdit();
            listener->valueChanged(this);
            endWheelEdit();
        }
        return true;
    }
};

class WheelGesture : public ::testing::Test {
protected:
    void SetUp() override { platform::setClockForTesting(&clock); }
    void TearDown() override {
        CControl::checkWheelGestureEnd(true);
        platform::setClockForTesting(nullptr);
    }
    // Moves the clock on in 10 ms steps, running the loop's due timers at each.
    void pass(std::uint64_t ms) {
        for (std::uint64_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            loop.runOnce(0);
        }
    }
    void step(CFrame& frame, float x) { frame.onWheel(CPoint(x, 5), kMouseWheelAxisY, 1.0f, 0); }

    platform::TestClock clock{1000};
    platform::EventLoop loop;
    Recorder rec;
};

TEST_F(WheelGesture, TenStepsMakeOneBeginFirstAndOneEnd250msAfterTheLast) {
    CFrame frame(CRect(0, 0, 100, 20), nullptr, &rec);
    frame.setRunLoop(&loop);
    auto* a = new WheelControl(CRect(0, 0, 50, 20), &rec, 7);
    a->setWheelInc(0.01f);
    frame.addView(a);
    for (int i = 0; i < 10; ++i) {
        step(frame, 10);
        pass(100);
    }
    // 100 ms have passed since the last step: still open.
    EXPECT_TRUE(a->wheelGestureOpen());
    pass(140);
    EXPECT_TRUE(a->wheelGestureOpen());  // 240 ms
    pass(10);
    EXPECT_FALSE(a->wheelGestureOpen());  // 250 ms
    std::vector<std::string> expected{"begin7"};
    for (int i = 0; i < 10; ++i) expected.push_back("value7");
    expected.push_back("end7");
    EXPECT_EQ(rec.log, expected);
    pass(500);
    EXPECT_EQ(rec.log.size(), expected.size());
}

TEST_F(WheelGesture, AStepOnAnotherControlEndsTheOpenGestureFirst) {
    CFrame frame(CRect(0, 0, 100, 20), nullptr, &rec);
    frame.setRunLoop(&loop);
    frame.addView(new WheelControl(CRect(0, 0, 50, 20), &rec, 1));
    frame.addView(new WheelControl(CRect(50, 0, 100, 20), &rec, 2));
    step(frame, 10);
    pass(50);
    step(frame, 60);
    pass(300);
    const std::vector<std::string> expected{"begin1", "value1", "end1", "begin2", "value2", "end2"};
    EXPECT_EQ(rec.log, expected);
}

TEST_F(WheelGesture, GestureOnAnotherFrameIsEndedUnderThatFramesLock) {
    CFrame first(CRect(0, 0, 100, 20), nullptr, &rec);
    CFrame second(CRect(0, 0, 100, 20), nullptr, &rec);
    first.setRunLoop(&loop);
    second.setRunLoop(&loop);
    first.addView(new WheelControl(CRect(0, 0, 50, 20), &rec, 1));
    second.addView(new WheelControl(CRect(0, 0, 50, 20), &rec, 2));
    // Whether another thread could take the first frame's lock while each gesture ended.
    std::vector<bool> firstLockFree;
    rec.onEnd = [&](std::int32_t) {
        bool free = false;
        std::thread probe([&] {
            if (first.getViewLock().try_lock()) {
                free = true;
                first.getViewLock().unlock();
            }
        });
        probe.join();
        firstLockFree.push_back(free);
    };
    step(first, 10);
    step(second, 10);  // ends the first frame's gesture, from the second frame's event
    pass(300);
    const std::vector<std::string> expected{"begin1", "value1", "end1", "begin2", "value2", "end2"};
    EXPECT_EQ(rec.log, expected);
    // The first end ran holding the first frame's lock; the second holds only its own frame's.
    EXPECT_EQ(firstLockFree, (std::vector<bool>{false, true}));
}

TEST_F(WheelGesture, DestroyingTheControlMidGestureEndsItOnce) {
    CFrame frame(CRect(0, 0, 100, 20), nullptr, &rec);
    frame.setRunLoop(&loop);
    auto* a = new WheelControl(CRect(0, 0, 50, 20), &rec, 3);
    frame.addView(a);
    step(frame, 10);
    frame.removeView(a);  // deletes it
    pass(500);            // the loop's check must not touch it
    const std::vector<std::string> expected{"begin3", "value3", "end3"};
    EXPECT_EQ(rec.log, expected);
}

TEST_F(WheelGesture, ClosingTheFrameMidGestureEndsItOnceAndStopsTheTimer) {
    {
        CFrame frame(CRect(0, 0, 100, 20), nullptr, &rec);
        frame.setRunLoop(&loop);
        frame.addView(new WheelControl(CRect(0, 0, 50, 20), &rec, 4));
        step(frame, 10);
    }
    pass(500);
    const std::vector<std::string> expected{"begin4", "value4", "end4"};
    EXPECT_EQ(rec.log, expected);
}

}  // namespace
