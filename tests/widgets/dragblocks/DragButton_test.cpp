// The drag button on the kit's scripted in-process drag: a click, the 3-pixel slop, a provider
// that gives nothing, and a drag that runs to a drop target in the same frame; the edit gesture
// around each, and the drag image.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CViewContainer.h"
#include "kit/gui/FrameDrag.h"
#include "support/ScriptedFrame.h"
#include "widgets/nDragButton.h"

using widgettest::Changes;
using widgettest::changesOf;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

using Gestures = std::vector<std::string>;

// Puts `bytes` into the drop source (nothing when empty) and notes what it saw at the call.
class Provider : public DragDataProvider {
public:
    void provideDropData(CDropSource* source) override {
        ++calls;
        if (frame) dragViewAtCall = frame->getDragView();
        if (!bytes.empty()) source->add(bytes.data(), std::int32_t(bytes.size()), kDropBinary);
    }
    std::string bytes = "patch 7";
    int calls = 0;
    CFrame* frame = nullptr;
    CView* dragViewAtCall = nullptr;
};

// Takes every drop and keeps the bytes of the items.
class DropTarget : public CView {
public:
    explicit DropTarget(const CRect& size) : CView(size) {}
    bool onDrop(CDragContainer* drag, const CPoint&) override {
        std::int32_t size = 0, kind = -1;
        for (const void* p = drag->first(size, kind); p; p = drag->next(size, kind))
            items.emplace_back(static_cast<const char*>(p), std::size_t(size));
        return true;
    }
    std::vector<std::string> items;
};

// A 100 x 24 drag button at (20, 10) in the editor's frame (or inside a container at (40, 60)),
// the scripted drag installed. Drops go to another frame in a scripted window at (400, 100),
// whose target covers (20, 20)-(120, 100).
struct DragFixture {
    explicit DragFixture(bool inContainer = false, bool withProvider = true) {
        script = std::make_shared<ScriptedDrag>();
        setDragTrackerFactory([s = script] { return std::make_unique<ScriptedDragTracker>(s); });
        ok = rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            f.setDropActive(true);
            button = new nDragButton(CRect(20, 10, 120, 34), &listener, 5,
                                     getTrueTypeFont("Montserrat-Bold"), "Drag me", 0xFF605040u,
                                     0xFF302010u, 0, largeTextSize.load(),
                                     withProvider ? &provider : nullptr);
            if (inContainer) {
                auto* box = new CViewContainer(CRect(40, 60, 200, 120), &f);
                box->addView(button);
                f.addView(box);
            } else {
                f.addView(button);
            }
            provider.frame = &f;
        });
        rig.clearHost();
        other = testsupport::openScriptedFrame(CRect(0, 0, 200, 150), connection);
        other->setPosition(400.0f, 100.0f);
        other->setDropActive(true);
        target = new DropTarget(CRect(20, 20, 120, 100));
        other->addView(target);
    }
    ~DragFixture() {
        other.reset();
        platform::setConnectionFactory(nullptr);
        setDragTrackerFactory(nullptr);
    }

    WidgetRig rig;
    RecordingListener listener;
    Provider provider;
    std::shared_ptr<ScriptedDrag> script;
    nDragButton* button = nullptr;
    platform::ScriptedConnection* connection = nullptr;
    std::unique_ptr<CFrame> other;
    DropTarget* target = nullptr;
    bool ok = false;
};

TEST(DragButton, AClickReportsZeroOnceInsideOneGestureAndDragsNothing) {
    DragFixture fx;
    ASSERT_TRUE(fx.ok);
    CPoint where(50, 20);
    EXPECT_EQ(fx.button->onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_EQ(fx.button->getValue(), 1.0f);
    EXPECT_EQ(fx.button->getPressPoint(), CPoint(50, 20));
    EXPECT_TRUE(fx.listener.changes.empty());  // nothing at the press
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5"}));
    EXPECT_EQ(fx.button->onMouseUp(where, kLButton), kMouseEventHandled);
    EXPECT_EQ(changesOf(fx.listener), (Changes{{5, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));
    EXPECT_EQ(fx.button->getValue(), 0.0f);
    EXPECT_EQ(fx.button->getPressPoint(), CPoint());
    EXPECT_EQ(fx.provider.calls, 0);
    EXPECT_EQ(fx.script->begins, 0);

    // Released outside: the gesture closes, nothing is reported.
    fx.listener.changes.clear();
    fx.rig.clearHost();
    fx.button->onMouseDown(where, kLButton);
    CPoint out(200, 150);
    fx.button->onMouseUp(out, kLButton);
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));

    // A right press is not the button's; its release reports nothing and ends no gesture.
    fx.rig.clearHost();
    EXPECT_EQ(fx.button->onMouseDown(where, kRButton), kMouseEventNotHandled);
    fx.button->onMouseUp(where, kRButton);
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_TRUE(fx.rig.gestures().empty());
}

TEST(DragButton, OnlyAMoveOfMoreThanThreePixelsWhileInsideStartsADrag) {
    struct Case {
        const char* name;
        float dx, dy;
        bool drags;
    } cases[] = {
        {"3 right", 3, 0, false},
        {"3 down", 0, 3, false},
        {"3 up and left", -3, -3, false},
        {"2.5 both", 2.5f, 2.5f, false},
        {"4 right", 4, 0, true},
        {"4 up", 0, -4, true},
        {"3 right and 4 down", 3, 4, true},
        // Outside the button the kick value is 0: no drag however far.
        {"far below, outside", 0, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DragFixture fx;
        ASSERT_TRUE(fx.ok);
        CPoint press(50, 20);
        fx.button->onMouseDown(press, kLButton);
        CPoint moved(press.x + c.dx, press.y + c.dy);
        const CMouseEventResult r = fx.button->onMouseMoved(moved, kLButton);
        EXPECT_EQ(fx.provider.calls, c.drags ? 1 : 0);
        EXPECT_EQ(fx.script->begins, c.drags ? 1 : 0);
        if (c.drags) {
            EXPECT_EQ(r, kMouseDownEventHandledButDontNeedMovedOrUpEvents);
            EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));
            EXPECT_EQ(changesOf(fx.listener), (Changes{{5, -1.0f}}));
        } else {
            EXPECT_EQ(r, kMouseEventHandled);
            EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5"}));  // still held
            fx.button->onMouseUp(moved, kLButton);
            const bool inside = fx.button->getViewSize().pointInside(moved);
            EXPECT_EQ(changesOf(fx.listener), (inside ? Changes{{5, 0.0f}} : Changes{}));
            EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));
        }
        EXPECT_EQ(fx.button->getValue(), 0.0f);
    }
}

TEST(DragButton, AProviderThatGivesNothingClosesTheGestureAtOnceAndResetsTheDragView) {
    DragFixture fx;
    ASSERT_TRUE(fx.ok);
    fx.provider.bytes.clear();
    CPoint press(50, 20), moved(60, 20);
    fx.button->onMouseDown(press, kLButton);
    EXPECT_EQ(fx.button->onMouseMoved(moved, kLButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(fx.provider.calls, 1);
    EXPECT_EQ(fx.provider.dragViewAtCall, fx.button);  // the drag view while it was asked
    EXPECT_EQ(fx.rig.frame().getDragView(), nullptr);
    EXPECT_EQ(fx.script->begins, 0);
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_EQ(fx.button->getValue(), 0.0f);
    EXPECT_EQ(fx.button->getPressPoint(), CPoint());

    // A release that still arrives (a caller that kept sending) neither reports nor closes the
    // gesture a second time.
    fx.button->onMouseUp(moved, kLButton);
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));
}

TEST(DragButton, WithoutAProviderAMoveIsNoDragAndTheClickIsStillReported) {
    DragFixture fx(false, false);
    ASSERT_TRUE(fx.ok);
    CPoint press(30, 15), moved(90, 30);
    fx.button->onMouseDown(press, kLButton);
    EXPECT_EQ(fx.button->onMouseMoved(moved, kLButton), kMouseEventHandled);
    EXPECT_EQ(fx.script->begins, 0);
    fx.button->onMouseUp(moved, kLButton);
    EXPECT_EQ(changesOf(fx.listener), (Changes{{5, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));
}

// Through the frame's own event path: press, move and a scripted drag that drops on the target.
TEST(DragButton, ACompletedDragDeliversTheProvidersDataAndReportsMinusOneThenShowsReleased) {
    for (const bool inContainer : {false, true}) {
        SCOPED_TRACE(inContainer ? "in a container at (40, 60)" : "on the frame");
        DragFixture fx(inContainer);
        ASSERT_TRUE(fx.ok);
        CFrame& frame = fx.rig.frame();
        std::vector<float> valuesSeenDuringDrag;
        fx.script->steps = {ScriptedDrag::moveOver(*fx.other, CPoint(30, 30)),
                            ScriptedDrag::dropOver(*fx.other, CPoint(60, 50))};
        int imageHeight = -1;  // the image lives while the drag runs
        fx.script->beforeStep = [&](const DragStep&) {
            valuesSeenDuringDrag.push_back(fx.button->getValue());
            if (fx.script->image) imageHeight = fx.script->image->getHeight();
        };
        std::vector<float> valuesAtReport;
        fx.listener.onChange = [&](CControl* c) { valuesAtReport.push_back(c->getValue()); };

        const CPoint origin = inContainer ? CPoint(40, 60) : CPoint(0, 0);
        CPoint press(origin.x + 50, origin.y + 20), moved(origin.x + 60, origin.y + 25);
        EXPECT_EQ(frame.onMouseDown(press, kLButton), kMouseEventHandled);
        frame.onMouseMoved(moved, kLButton);
        // The drag took the release: the frame sends the button nothing more.
        frame.onMouseUp(moved, kLButton);

        EXPECT_EQ(fx.script->begins, 1);
        EXPECT_EQ(fx.script->ends, 1);
        EXPECT_EQ(fx.target->items, (std::vector<std::string>{"patch 7"}));
        EXPECT_EQ(valuesSeenDuringDrag, (std::vector<float>{1.0f, 1.0f}));  // held during it
        EXPECT_EQ(changesOf(fx.listener), (Changes{{5, -1.0f}}));
        EXPECT_EQ(valuesAtReport, (std::vector<float>{-1.0f}));
        EXPECT_EQ(fx.button->getValue(), 0.0f);
        EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 5", "endEdit 5"}));
        EXPECT_EQ(frame.getDragView(), nullptr);

        // The image is the text; it sits above the pointer, shifted back by the parent's origin.
        ASSERT_GT(imageHeight, 0);
        const float h = float(imageHeight);
        EXPECT_EQ(fx.script->offset, CPoint(-origin.x, -origin.y - h));
    }
}

TEST(DragButton, TheDragImageIsTheTextInItsColourAtTheFontSize) {
    DragFixture fx;
    ASSERT_TRUE(fx.ok);
    EXPECT_EQ(fx.button->getDragScale(), 1.0f);
    fx.rig.picture();  // a software draw keeps the scale at 1
    EXPECT_EQ(fx.button->getDragScale(), 1.0f);

    std::unique_ptr<CDIB> image(static_cast<CDIB*>(fx.button->getDragImage()));
    ASSERT_NE(image, nullptr);
    // The text's own coverage size: no shadow margin.
    int w = 0, h = 0;
    std::free(renderTextBitmap(getTrueTypeFont("Montserrat-Bold"), largeTextSize.load(), "Drag me",
                               0.0f, 0.0f, &w, &h, 0.0f));
    EXPECT_GT(w, 20);
    EXPECT_EQ(image->getWidth(), w);
    EXPECT_EQ(image->getHeight(), h);

    // The most covered pixel carries the colour 0x8BAFC6.
    std::uint32_t best = 0;
    for (int y = 0; y < image->getHeight(); ++y)
        for (int x = 0; x < image->getWidth(); ++x) {
            const std::uint32_t p = image->getPixel(x, y);
            if ((p >> 24) > (best >> 24)) best = p;
        }
    EXPECT_GE(best >> 24, 0xF0u);
    const int want[3] = {0x8B, 0xAF, 0xC6};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(int((best >> (16 - 8 * i)) & 0xFF), want[i], 2) << "channel " << i;
}

TEST(DragButton, ADragWithAnEmptyTextRunsWithoutAnImageAndUnshifted) {
    DragFixture fx;
    ASSERT_TRUE(fx.ok);
    auto* blank =
        new nDragButton(CRect(20, 40, 120, 64), &fx.listener, 6, getTrueTypeFont("Montserrat-Bold"),
                        "", 0, 0, 0, 12.0f, &fx.provider);
    fx.rig.frame().addView(blank);
    CPoint press(30, 50), moved(40, 50);
    blank->onMouseDown(press, kLButton);
    blank->onMouseMoved(moved, kLButton);
    EXPECT_EQ(fx.script->begins, 1);
    EXPECT_EQ(fx.script->image, nullptr);
    EXPECT_EQ(fx.script->offset, CPoint(0, 0));
    EXPECT_EQ(changesOf(fx.listener), (Changes{{6, -1.0f}}));
}

}  // namespace
