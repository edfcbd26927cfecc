// Events and the frame's timers enter the view tree under the frame's view lock, so another
// thread that takes the same lock to set values never races with them.

#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

class Fader : public CControl {
public:
    using CControl::CControl;
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t&) override {
        value = where.y / 100.0f;
        setDirty();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t&) override {
        value = where.y / 100.0f;
        setDirty();
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, const std::int32_t&) override {
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint&, const float& distance, const std::int32_t&) override {
        value += distance * 0.01f;
        bounceValue();
        beginWheelEdit();
        endWheelEdit();
        return true;
    }
};

TEST(ViewLock, EventsAndTimersShareTheTreeWithAThreadThatSetsValues) {
    platform::EventLoop loop;
    CFrame frame(CRect(0, 0, 200, 100), nullptr, nullptr);
    frame.setRunLoop(&loop);
    Fader* faders[4];
    for (int i = 0; i < 4; ++i) {
        faders[i] = new Fader(CRect(float(i * 50), 0, float(i * 50 + 40), 100));
        frame.addView(faders[i]);
    }
    std::atomic<bool> stop{false};
    std::atomic<int> rounds{0};
    // The editor's value pushes: another thread, under the view lock.
    std::thread setter([&] {
        while (!stop.load()) {
            std::lock_guard guard(frame.getViewLock());
            for (Fader* f : faders) {
                f->setValue(f->getValue() + 0.001f);
                f->bounceValue();
                f->setDirty();
            }
            rounds.fetch_add(1);
        }
    });
    const auto idleTimer = loop.addTimer(1, [&] { frame.idle(); });
    for (int i = 0; i < 300; ++i) {
        CPoint p(float(10 + (i % 4) * 50), float(i % 100));
        frame.onMouseDown(p, kLButton);
        frame.onMouseMoved(p, kLButton);
        frame.onMouseUp(p, 0);
        frame.onWheel(p, kMouseWheelAxisY, 1.0f, 0);
        loop.runOnce(0);
    }
    // Let the setter show it ran alongside.
    while (rounds.load() < 10) loop.runOnce(1);
    stop.store(true);
    setter.join();
    loop.removeTimer(idleTimer);
    CControl::checkWheelGestureEnd(true);
    EXPECT_GE(rounds.load(), 10);
}

}  // namespace
