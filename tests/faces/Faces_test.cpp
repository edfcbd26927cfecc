// The faces the editor drives views through: a container that hides as a whole, the wrapper
// that stands in for a non-control view in the tag index, and the highlight frames.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "faces/CGViewContainer.h"
#include "faces/CHighlightControl.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

namespace {

// One pixel of a bitmap as 0xRRGGBB (the alpha byte dropped).
std::uint32_t rgb(const CBitmap& image, int x, int y) {
    // Rows lie getStride() bytes apart and a pixel takes four bytes, blue first, so bytes 30 20 10
    // (hex) come back as 0x102030. Nothing checks x and y; the caller keeps them inside the
    // bitmap.
    const std::uint8_t* p = image.getPixels() + std::size_t(y) * image.getStride() + x * 4;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// Goes row by row, so pixel (x, y) lands at index y * width + x and two results from bitmaps of
// equal size compare pixel for pixel. A difference in alpha alone does not show, because rgb drops
// it.
std::vector<std::uint32_t> allPixels(const CBitmap& image) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) out.push_back(rgb(image, x, y));
    return out;
}

// Records what reaches it: presses, wheel steps (with the point it was given).
class Probe : public CControl {
public:
    // Keeps a reference to the log, not a copy, so the log has to outlive every call that reaches
    // the probe.
    Probe(const CRect& r, std::vector<std::string>& log) : CControl(r), log_(log) {}
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t&) override {
        log_.push_back("down " + point(where));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t&) override {
        log_.push_back("up " + point(where));
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t&) override {
        log_.push_back("moved " + point(where));
        return kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override {
        // The axis and the distance are logged as whole numbers, so a fractional wheel step would
        // lose its fraction here; the tests use whole steps.
        log_.push_back("wheel " + point(where) + " axis " + std::to_string(int(axis)) + " d " +
                       std::to_string(int(distance)) + " b " + std::to_string(buttons));
        return true;
    }
    void draw(CDrawContext* context) override {
        context->setFillColor(CColor(0, 255, 0));
        context->fillRect(size);
        setDirty(false);
    }

private:
    static std::string point(const CPoint& p) {
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }
    std::vector<std::string>& log_;
};

// Frame 80 x 80, grey; a red container (10,20)-(60,70) holding a green probe (5,5)-(25,25) of
// its own space, i.e. (15,25)-(35,45) in the frame.
struct Box {
    // Member order matters. The log comes first so that it is built before the probe binds to it
    // and is destroyed after the frame; the frame comes before the container, which is given its
    // address.
    std::vector<std::string> log;
    CFrame frame{CRect(0, 0, 80, 80), nullptr, nullptr};
    CGViewContainer* box = new CGViewContainer(CRect(10, 20, 60, 70), &frame);
    Probe* probe = new Probe(CRect(5, 5, 25, 25), log);

    Box() {
        frame.setBackgroundColor(CColor(128, 128, 128));
        box->setBackgroundColor(CColor(255, 0, 0));
        box->addView(probe);
        frame.addView(box);
    }
};

TEST(CGViewContainer, HiddenDrawsNothingAndTakesNoMouseOrWheel) {
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        Box s;
        // Cleared first so that a flag left on the container by the setup cannot satisfy the
        // isDirty check below.
        s.box->setDirty(false);
        s.box->setHidden(hidden);
        EXPECT_EQ(s.box->isHidden(), hidden);
        EXPECT_EQ(s.box->isVisible(), !hidden);
        EXPECT_TRUE(s.box->isDirty());  // redrawn either way

        // Drawn on its own (not through the frame, which skips invisible views anyway).
        COffscreenContext direct(80, 80);
        direct.setFillColor(CColor(0, 0, 255));
        direct.fillRect(CRect(0, 0, 80, 80));
        // The bitmap is solid blue at this point, so anything a hidden container painted would
        // change the snapshot.
        const auto before = allPixels(*direct.getBitmap());
        s.box->draw(&direct);
        if (hidden) {
            EXPECT_EQ(allPixels(*direct.getBitmap()), before);
        } else {
            // (12,22) is inside the container, which starts at (10,20), but outside the child,
            // which starts at (15,25), so it shows the background. (20,30) lies in both and shows
            // the child, drawn on top.
            EXPECT_EQ(rgb(*direct.getBitmap(), 12, 22), 0xFF0000u);  // its background
            EXPECT_EQ(rgb(*direct.getBitmap(), 20, 30), 0x00FF00u);  // the child
        }
        COffscreenContext partial(80, 80);
        // The update rectangle is in the parent's space like the container's own, and it covers
        // (12,22). A hidden container leaves the new bitmap at 0 there.
        s.box->drawRect(&partial, CRect(10, 20, 30, 40));
        EXPECT_EQ(rgb(*partial.getBitmap(), 12, 22), hidden ? 0u : 0xFF0000u);

        COffscreenContext whole(80, 80);
        s.frame.drawInto(&whole);
        // Behind a hidden container the frame's own grey shows: 128 is 0x80 in each channel.
        EXPECT_EQ(rgb(*whole.getBitmap(), 12, 22), hidden ? 0x808080u : 0xFF0000u);

        // Points in the container's parent space; the child sees its own container's space.
        CPoint onChild(20, 30);
        const CMouseEventResult expected = hidden ? kMouseEventNotHandled : kMouseEventHandled;
        // The container's origin (10,20) is taken off the point, so the child logs (20,30) as
        // 10,10. The same variable goes by reference into all the mouse calls, and each must log
        // 10,10, so a shift left behind in it would show up in the next entry.
        EXPECT_EQ(s.box->onMouseDown(onChild, kLButton), expected);
        EXPECT_EQ(s.box->onMouseMoved(onChild, kLButton), expected);
        EXPECT_EQ(s.box->onMouseUp(onChild, kLButton), expected);
        EXPECT_EQ(s.box->hitTest(onChild, kLButton), !hidden);
        EXPECT_EQ(s.box->onWheel(onChild, kMouseWheelAxisX, 2.0f, 16), !hidden);
        // This overload takes no axis; the child sees it as axis 1, the vertical one.
        EXPECT_EQ(s.box->onWheel(onChild, -1.0f, 0), !hidden);
        const std::vector<std::string> shown{"down 10,10", "moved 10,10", "up 10,10",
                                             "wheel 10,10 axis 0 d 2 b 16",
                                             "wheel 10,10 axis 1 d -1 b 0"};
        // The log has no entry for hitTest, and a hidden container must not have let a single
        // event through to the child.
        EXPECT_EQ(s.log, hidden ? std::vector<std::string>{} : shown);
    }
}

TEST(CGViewContainer, HitTestTakesTheEdgesOfTheMouseableArea) {
    Box s;
    struct Case {
        float x, y;
        bool hit;
    };
    // All four edges count as inside, the right and bottom ones too: (60,70) hits while (60.1,70)
    // misses. The points are in the parent's space, where the container spans (10,20) to (60,70).
    const Case cases[] = {{10, 20, true},    {60, 70, true},     {60, 20, true},  {35, 45, true},
                          {9.9f, 20, false}, {60.1f, 70, false}, {35, 19, false}, {35, 71, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(s.box->hitTest(CPoint(c.x, c.y)), c.hit);
    }
    // A smaller mouseable area narrows it.
    s.box->setMouseableArea(CRect(30, 40, 40, 50));
    // (20,30) is still inside the view but now outside the mouseable area, so it misses. (40,50)
    // is the far corner of the new area and still hits, as the edges did before.
    EXPECT_FALSE(s.box->hitTest(CPoint(20, 30)));
    EXPECT_TRUE(s.box->hitTest(CPoint(40, 50)));
}

TEST(CGViewContainer, WheelGoesOnlyToTheDirectChildUnderThePoint) {
    Box s;
    // Beside the child but inside the container: nobody takes it.
    EXPECT_FALSE(s.box->onWheel(CPoint(50, 60), kMouseWheelAxisY, 1.0f, 0));
    // A container inside: the wheel reaches it (not the deeper view), shifted once per level.
    auto* inner = new CGViewContainer(CRect(30, 30, 50, 50), &s.frame);
    std::vector<std::string> innerLog;
    inner->addView(new Probe(CRect(0, 0, 20, 20), innerLog));
    s.box->addView(inner);
    // Traced through both levels: (45,55) less the outer origin (10,20) is (35,35), and less the
    // inner origin (30,30) is (5,5), which is what the innermost probe logs.
    EXPECT_TRUE(s.box->onWheel(CPoint(45, 55), kMouseWheelAxisY, 3.0f, 0));
    EXPECT_EQ(innerLog, std::vector<std::string>{"wheel 5,5 axis 1 d 3 b 0"});
    // The first probe ends at (25,25) in the outer container's space, so (35,35) is not over it.
    EXPECT_TRUE(s.log.empty());
    // A hidden inner container refuses, and the outer one hands that answer back.
    inner->setHidden(true);
    // The inner container is still the child under the point, so its refusal becomes the outer
    // container's result.
    EXPECT_FALSE(s.box->onWheel(CPoint(45, 55), kMouseWheelAxisY, 3.0f, 0));
}

TEST(CGViewContainer, WalksItsChildrenInOrderThroughItsFace) {
    Box s;
    auto* second = new Probe(CRect(30, 30, 40, 40), s.log);
    s.box->addView(second);
    // The walk uses only the interface: getFirstView gives the head node, pNext leads on in the
    // order the views were added, and a null pNext ends the list. The Box constructor added its
    // probe first.
    iCGinterface* face = s.box;
    CCView* node = face->getFirstView();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->pView, s.probe);
    ASSERT_NE(node->pNext, nullptr);
    EXPECT_EQ(node->pNext->pView, second);
    EXPECT_EQ(node->pNext->pNext, nullptr);
    EXPECT_TRUE(s.box->isTypeOf("CGViewContainer"));
    EXPECT_TRUE(s.box->isTypeOf("CViewContainer"));
}

// An iControl that records every operation forwarded to it.
class Tagged : public iControl {
public:
    // Sets the inherited fields directly, with values unlikely to be defaults, so the wrapper's
    // getters can only match by having taken them from this object.
    explicit Tagged(std::vector<std::string>& log) : log_(log) {
        tag = 77;
        value = 0.25f;
        viewRect = CRect(1, 2, 31, 42);
    }
    void setDirty(bool dirty) override { log_.push_back(dirty ? "dirty 1" : "dirty 0"); }
    void setViewSize(const CRect& r, bool invalidate) override {
        // Only left, right and the invalidate flag are logged, which is why the test passes a
        // rectangle with zeros for top and bottom.
        log_.push_back("size " + std::to_string(int(r.left)) + "," + std::to_string(int(r.right)) +
                       (invalidate ? " inv" : ""));
    }
    void setMouseableArea(const CRect& r) override {
        log_.push_back("mouseable " + std::to_string(int(r.top)));
    }
    void setBackground(CBitmap* background) override {
        log_.push_back(background ? "background" : "background none");
    }

private:
    std::vector<std::string>& log_;
};

TEST(iControlWrapper, ForwardsEverythingToTheWrappedViewAndDrawsNothing) {
    std::vector<std::string> log;
    Tagged tagged(log);
    iControlWrapper wrapper(&tagged);
    EXPECT_EQ(wrapper.getViewSize(), CRect(1, 2, 31, 42));
    EXPECT_EQ(wrapper.getListener(), nullptr);
    EXPECT_EQ(wrapper.getTag(), 77);
    EXPECT_FLOAT_EQ(wrapper.getValue(), 0.25f);
    wrapper.setValue(0.75f);
    // The value is checked on both sides: it must reach the wrapped control and read back through
    // the wrapper.
    EXPECT_FLOAT_EQ(tagged.getValue(), 0.75f);
    EXPECT_FLOAT_EQ(wrapper.getValue(), 0.75f);
    wrapper.setDirty(true);
    wrapper.setDirty(false);
    wrapper.setViewSize(CRect(5, 0, 9, 0), true);
    wrapper.setMouseableArea(CRect(0, 4, 0, 0));
    CBitmap picture(2, 2);
    wrapper.setBackground(&picture);
    wrapper.setBackground(nullptr);
    const std::vector<std::string> expected{"dirty 1",     "dirty 0",    "size 5,9 inv",
                                            "mouseable 4", "background", "background none"};
    // The setValue call leaves no entry because Tagged does not override it. The rest must appear
    // once each and in call order.
    EXPECT_EQ(log, expected);
    EXPECT_EQ(picture.getNbReference(), 1);  // the wrapper keeps nothing

    COffscreenContext context(50, 50);
    const auto before = allPixels(*context.getBitmap());
    wrapper.draw(&context);
    EXPECT_EQ(allPixels(*context.getBitmap()), before);

    EXPECT_TRUE(wrapper.isTypeOf("iControlWrapper"));
    EXPECT_EQ(wrapper.getWrappedControl(), &tagged);
    // The copy is a second wrapper around the same control, not a copy of that control, and the
    // caller deletes it. The wrapped object lives on the stack here, so deleting a wrapper must
    // not delete what it wraps.
    CView* copy = wrapper.newCopy();
    ASSERT_NE(copy, nullptr);
    auto* copied = dynamic_cast<iControlWrapper*>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getWrappedControl(), &tagged);
    EXPECT_EQ(copied->getTag(), 77);
    delete copy;
}

// A control with both highlight frames, drawn at (10,10)-(30,30) into a 40 x 40 bitmap.
struct Lit : CControl, CHighlightControl {
    Lit() : CControl(CRect(10, 10, 30, 30)) {}
};

// Pixels of the stroked square from (a,a) to (b,b), both ends included.
std::set<std::pair<int, int>> ring(int a, int b) {
    // The set absorbs the corners, which the loop inserts twice. ring(10, 29) has sides of 20
    // pixels and so holds 4 * 20 - 4 = 76 of them.
    std::set<std::pair<int, int>> out;
    for (int i = a; i <= b; ++i) {
        out.insert({i, a});
        out.insert({i, b});
        out.insert({a, i});
        out.insert({b, i});
    }
    return out;
}

TEST(CHighlightControl, FramesLieInsideTheRectangleAndStrongEndsOnTop) {
    constexpr std::uint32_t kBack = 0x102030;
    constexpr std::uint32_t kRed = 0xFF0000;
    constexpr std::uint32_t kCyan = 0x00FFFF;
    struct Case {
        const char* name;
        bool highlight;
        bool strong;
        std::set<std::pair<int, int>> outer;  // pixels expected in the outer colour
        // Unused when the matching pixel set is empty, hence the zeros in the table.
        std::uint32_t outerColour;
        std::set<std::pair<int, int>> inner;
        std::uint32_t innerColour;
    };
    // The rectangle (10,10)-(30,30) covers pixels 10 to 29, as its right and bottom edges are
    // exclusive. The plain highlight strokes that outermost ring; the strong one strokes it and
    // the next ring in, 11 to 28. With both on, the outer ring is cyan, so the strong frame is
    // drawn last.
    const Case cases[] = {
        {"neither", false, false, {}, 0, {}, 0},
        {"highlight", true, false, ring(10, 29), kRed, {}, 0},
        {"strong", false, true, ring(10, 29), kCyan, ring(11, 28), kCyan},
        {"both", true, true, ring(10, 29), kCyan, ring(11, 28), kCyan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lit lit;
        EXPECT_FALSE(lit.isHighlightOn());
        EXPECT_FALSE(lit.isStrongOn());
        lit.setHighlight(c.highlight, CColor(255, 0, 0));
        lit.setStrongHighlight(c.strong, CColor(0, 255, 255));
        COffscreenContext context(40, 40);
        context.setFillColor(CColor(0x10, 0x20, 0x30));
        context.fillRect(CRect(0, 0, 40, 40));
        // A wide pen left by the control's own drawing does not thicken the frames.
        context.setLineWidth(3.0f);
        lit.drawHighlight(&context, lit.getViewSize());
        // The frames are one pixel wide, yet the caller's pen width must be back at 3 afterwards.
        EXPECT_FLOAT_EQ(context.getLineWidth(), 3.0f);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                std::uint32_t expected = kBack;
                if (c.outer.count({x, y})) expected = c.outerColour;
                if (c.inner.count({x, y})) expected = c.innerColour;
                // Every pixel of the bitmap is compared, so a frame that spilled outside the
                // rectangle or into its middle fails as well. The assert stops at the first wrong
                // pixel instead of reporting hundreds.
                ASSERT_EQ(rgb(*context.getBitmap(), x, y), expected) << x << "," << y;
            }
    }
}

}  // namespace
