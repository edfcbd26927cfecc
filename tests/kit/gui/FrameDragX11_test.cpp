// A drag between two frames on a real X server (the test run's Xvfb), driven with xdotool. The
// test moves the display's pointer, so ctest runs it alone (resource lock xdisplay).
//
// The GUI thread is the test's own: it runs one EventLoop that carries both frames'
// connections. A helper thread plays the user with xdotool and waits, step by step, for what
// the frames report before it takes the next step.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/gui/CBitmap.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/FrameDrag.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "support/XTestSupport.h"

namespace {

using xtest::xdotool;

bool eventually(const std::function<bool()>& done) {
    return xtest::waitUntil(done);
}

// Starts a drag of its item when pressed.
class SourceView : public CView {
public:
    explicit SourceView(const CRect& size) : CView(size), image(16, 12) {}
    CMouseEventResult onMouseEntered(CPoint&, const std::int32_t&) override {
        entered = true;
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
        dragging = true;
        getFrame()->setDragView(this);
        CDropSource item("Warm Pad", 8, kDropBinary);
        results.push_back(getFrame()->doDrag(&item, CPoint(-8, -6), &image));
        dragViewAfter = getFrame()->getDragView();
        dragging = false;
        finished = true;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CBitmap image;
    std::atomic<bool> entered{false};
    std::atomic<bool> dragging{false};
    std::atomic<bool> finished{false};
    std::vector<CDragResult> results;  // read after the GUI thread is done
    CView* dragViewAfter = this;
};

class TargetView : public CView {
public:
    using CView::CView;
    void onDragEnter(CDragContainer*, const CPoint&) override { ++enters; }
    void onDragLeave(CDragContainer*, const CPoint&) override { ++leaves; }
    bool onDrop(CDragContainer* drag, const CPoint&) override {
        std::int32_t size = 0, kind = -1;
        if (const void* p = drag->first(size, kind)) {
            bytes.assign(static_cast<const char*>(p), std::size_t(size));
            this->kind = kind;
        }
        ++drops;
        return true;
    }
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
        ++presses;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    std::atomic<int> enters{0};
    std::atomic<int> leaves{0};
    std::atomic<int> drops{0};
    std::atomic<int> presses{0};
    std::string bytes;
    std::int32_t kind = -1;
};

TEST(FrameDragX11, DragFromOneFrameToAnotherDeliversTheSourcesItem) {
    if (const std::string why = xtest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    std::unique_ptr<platform::WindowConnection> test = platform::openX11Connection();
    ASSERT_NE(test, nullptr);
    setDragTrackerFactory(nullptr);

    // Two host windows of the test's own, side by side; a frame embedded in each.
    auto hostWindow = [&](int x) {
        platform::WindowOptions options;
        options.rect = {x, 100, 300, 200};
        options.title = "drag test host";
        std::unique_ptr<platform::Window> w = test->createWindow(options);
        if (w) w->show();
        return w;
    };
    std::unique_ptr<platform::Window> hostA = hostWindow(100);
    std::unique_ptr<platform::Window> hostB = hostWindow(500);
    ASSERT_TRUE(hostA && hostB);
    test->flush();

    platform::EventLoop loop;
    platform::WindowParent parentA{hostA->id(), &loop};
    platform::WindowParent parentB{hostB->id(), &loop};
    auto a = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &parentA, nullptr);
    auto b = std::make_unique<CFrame>(CRect(0, 0, 300, 200), &parentB, nullptr);
    ASSERT_TRUE(a->isOpen() && b->isOpen());
    b->setDropActive(true);
    auto* source = new SourceView(CRect(20, 20, 100, 80));
    auto* target = new TargetView(CRect(50, 50, 150, 150));
    auto* other = new TargetView(CRect(200, 50, 280, 150));
    a->addView(source);
    b->addView(target);
    b->addView(other);
    // Both host windows and the space between them; goes before the frames do.
    xtest::FailurePicture picture;
    picture.watchArea({60, 60, 780, 280});

    // The user, on its own thread. Screen points: A's (40, 40) is (140, 140), B's (100, 100)
    // is (600, 200), B's (240, 100) is (740, 200).
    std::atomic<bool> userDone{false};
    std::string failure;
    std::thread user([&] {
        auto step = [&](bool ok, const char* what) {
            if (!ok && failure.empty()) failure = what;
            return ok;
        };
        // Until A's window shows and reports the pointer.
        bool ok = step(eventually([&] {
                           xdotool({"mousemove", "135", "135"});
                           xdotool({"mousemove", "140", "140"});
                           return source->entered.load();
                       }),
                       "the source view never saw the pointer");
        // A drag the frame refuses at once (its pointer grab failed) is over before a look at
        // `dragging` could see it: its end counts as a start, and the result says what it was.
        ok = ok && step(xdotool({"mousedown", "1"}), "xdotool mousedown failed") &&
             step(eventually([&] { return source->dragging.load() || source->finished.load(); }),
                  "no drag started");
        ok = ok && step(!source->finished.load() || source->results.at(0) != kDragRefused,
                        "the first drag was refused at once (the pointer could not be grabbed)");
        ok = ok && step(eventually([&] {
                            xdotool({"mousemove", "600", "200"});
                            xdotool({"mousemove", "605", "205"});
                            return target->enters.load() > 0;
                        }),
                        "the target never heard of the drag");
        xdotool({"mouseup", "1"});
        ok = ok &&
             step(eventually([&] { return source->finished.load(); }), "the drag never ended");
        if (!source->finished) xdotool({"key", "Escape"});
        // The pointer is free again: a click in B reaches B's view.
        ok = ok && step(xdotool({"mousemove", "740", "200"}) && xdotool({"click", "1"}) &&
                            eventually([&] { return other->presses.load() > 0; }),
                        "the frame under the pointer got no click after the drag");
        // A second drag, cancelled with Escape while the button is still down.
        source->entered = false;
        ok = ok && step(eventually([&] {
                            xdotool({"mousemove", "135", "135"});
                            xdotool({"mousemove", "140", "140"});
                            return source->entered.load();
                        }),
                        "the pointer did not come back to the source");
        source->finished = false;
        ok = ok && step(xdotool({"mousedown", "1"}), "xdotool mousedown failed") &&
             step(eventually([&] { return source->dragging.load(); }), "no second drag");
        ok = ok && step(eventually([&] {
                            xdotool({"mousemove", "600", "200"});
                            xdotool({"mousemove", "605", "205"});
                            return target->enters.load() > 1;
                        }),
                        "the target never heard of the second drag");
        ok = ok && step(xdotool({"key", "Escape"}) &&
                            eventually([&] { return source->finished.load(); }),
                        "Escape did not end the drag");
        xdotool({"mouseup", "1"});
        if (!source->finished) xdotool({"key", "Escape"});
        userDone = true;
    });

    xtest::waitUntil([&] { return userDone.load(); }, [&] { loop.runOnce(10); },
                     xtest::kDeadline * 4);
    user.join();

    EXPECT_EQ(failure, "");
    ASSERT_EQ(source->results.size(), 2u);
    EXPECT_EQ(source->results[0], kDragMoved);
    EXPECT_EQ(source->results[1], kDragRefused);
    EXPECT_EQ(target->drops.load(), 1);
    EXPECT_EQ(target->bytes, "Warm Pad");
    EXPECT_EQ(target->kind, kDropBinary);
    EXPECT_EQ(target->leaves.load(), 2);  // the one after the drop, the one of Escape
    EXPECT_EQ(other->drops.load(), 0);
    EXPECT_EQ(source->dragViewAfter, nullptr);

    picture.writeIfFailed();
    b.reset();
    a.reset();
}

}  // namespace
