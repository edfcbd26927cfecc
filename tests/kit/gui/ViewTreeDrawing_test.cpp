// Drawing a view tree: backgrounds, transparency, clipping to each view's rectangle, hidden views, and the
// frame redrawing only what became dirty.

#include "editor/CDIB.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "platform/RunLoop.h"
#include "platform/ScriptedWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fills its whole rectangle (even beyond its container) and counts its draws.
class Block : public CView {
public:
    Block(const CRect& r, CColor colour, int& draws) : CView(r), colour_(colour), draws_(draws) {}
    void draw(CDrawContext* context) override {
        ++draws_;
        context->setFillColor(colour_);
        context->fillRect(CRect(size.left - 50, size.top - 50, size.right, size.bottom));
        setDirty(false);
    }

private:
    CColor colour_;
    int& draws_;
};

std::uint32_t pixel(const CDIB& image, int x, int y) { return image.getPixel(x, y) & 0xFFFFFF; }

constexpr CColor kRed(255, 0, 0);
constexpr CColor kGreen(0, 255, 0);
constexpr CColor kBlue(0, 0, 255);
constexpr CColor kGrey(128, 128, 128);

// Frame 100 x 60, grey; a blue container (20,10)-(60,50) holding a red block that reaches out
// of it on the left and top (it draws from -50, -50); a green block at (70,10)-(90,30).
struct Scene {
    int redDraws = 0;
    int greenDraws = 0;
    CFrame frame{CRect(0, 0, 100, 60), nullptr, nullptr};
    CViewContainer* box = new CViewContainer(CRect(20, 10, 60, 50), &frame);
    Block* red = new Block(CRect(10, 10, 30, 30), kRed, redDraws);
    Block* green = new Block(CRect(70, 10, 90, 30), kGreen, greenDraws);
    CDIB image{100, 60, false};

    Scene() {
        frame.setBackgroundColor(kGrey);
        box->setBackgroundColor(kBlue);
        box->addView(red);
        frame.addView(box);
        frame.addView(green);
    }
    void drawAll() {
        COffscreenContext context(&image);
        frame.drawInto(&context);
    }
};

TEST(ViewTreeDrawing, ChildrenAreClippedToTheirContainerAndDrawnInIt) {
    Scene s;
    s.drawAll();
    EXPECT_EQ(pixel(s.image, 5, 5), 0x808080u);    // frame background
    EXPECT_EQ(pixel(s.image, 21, 11), 0x0000FFu);  // box background, where red does not reach
    // red's own rectangle is (30,20)-(50,40) in the frame; it drew 50 more to the left and top,
    // which is cut at its own rectangle.
    EXPECT_EQ(pixel(s.image, 30, 20), 0xFF0000u);
    EXPECT_EQ(pixel(s.image, 49, 39), 0xFF0000u);
    EXPECT_EQ(pixel(s.image, 25, 15), 0x0000FFu);  // inside the box, left of red: cut
    EXPECT_EQ(pixel(s.image, 19, 15), 0x808080u);  // outside the box: cut
    EXPECT_EQ(pixel(s.image, 50, 40), 0x0000FFu);  // right/bottom edges of red are exclusive
    EXPECT_EQ(pixel(s.image, 75, 15), 0x00FF00u);
}

TEST(ViewTreeDrawing, TransparentContainerShowsWhatIsBehindAndHiddenOnesNothing) {
    struct Case {
        const char* name;
        bool transparent;
        bool hidden;
        std::uint32_t boxArea;  // a pixel of the box red does not cover
        std::uint32_t redArea;
    };
    const Case cases[] = {
        {"opaque", false, false, 0x0000FF, 0xFF0000},
        {"transparent", true, false, 0x808080, 0xFF0000},
        {"hidden", false, true, 0x808080, 0x808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.box->setTransparency(c.transparent);
        s.box->setVisible(!c.hidden);
        s.drawAll();
        EXPECT_EQ(pixel(s.image, 55, 45), c.boxArea);
        EXPECT_EQ(pixel(s.image, 40, 30), c.redArea);
        EXPECT_EQ(s.redDraws, c.hidden ? 0 : 1);
    }
}

TEST(ViewTreeDrawing, FrameIdleRedrawsOnlyTheDirtyViewsRectangle) {
    Scene s;
    s.frame.idle();  // the first idle draws everything into the back buffer
    EXPECT_EQ(s.redDraws, 1);
    EXPECT_EQ(s.greenDraws, 1);
    s.frame.idle();  // nothing changed: nothing drawn
    EXPECT_EQ(s.redDraws, 1);
    EXPECT_EQ(s.greenDraws, 1);
    s.green->setDirty(true);
    s.frame.idle();
    EXPECT_EQ(s.redDraws, 1);
    EXPECT_EQ(s.greenDraws, 2);
    // Hiding a view repaints its area with what lies behind it.
    s.green->setVisible(false);
    s.frame.idle();
    EXPECT_EQ(s.greenDraws, 2);
    const CBitmap* back = s.frame.getBackBuffer();
    ASSERT_NE(back, nullptr);
    const std::uint8_t* p = back->getPixels() + (15 * back->getWidth() + 75) * 4;
    EXPECT_EQ(p[0], 0x80);  // blue byte: grey again
    EXPECT_EQ(p[2], 0x80);
    EXPECT_EQ(s.redDraws, 1);
}

// A control that counts its draws; poke writes its value the way subclasses do, past setValue.
class Meter : public CControl {
public:
    Meter(const CRect& r, int& draws) : CControl(r), draws_(draws) {}
    void draw(CDrawContext*) override {
        ++draws_;
        setDirty(false);
    }
    void poke(float v) { value = v; }

private:
    int& draws_;
};

// The frame's idle walks the tree for dirty views only after something was marked dirty (or a
// control's value was written) since its last walk, or when that walk found any; each way a
// view turns dirty still gets it drawn at the next idle.
TEST(ViewTreeDrawing, FrameIdleWalksTheTreeOnlyAfterAChangeAndMissesNoKindOfDirtiness) {
    struct Parts {
        Scene& s;
        Meter* meter;
        int& meterDraws;
        int& lateDraws;
    };
    struct Case {
        const char* name;
        std::function<void(Parts&)> change;
        // Which count must grow by one at the next idle.
        std::function<int(Parts&)> draws;
    };
    const Case cases[] = {
        {"a leaf marked dirty", [](Parts& p) { p.s.green->setDirty(true); },
         [](Parts& p) { return p.s.greenDraws; }},
        {"a leaf inside a container marked dirty", [](Parts& p) { p.s.red->setDirty(true); },
         [](Parts& p) { return p.s.redDraws; }},
        {"the container marked dirty", [](Parts& p) { p.s.box->setDirty(true); },
         [](Parts& p) { return p.s.redDraws; }},
        {"a control's value set", [](Parts& p) { p.meter->setValue(0.25f); },
         [](Parts& p) { return p.meterDraws; }},
        {"a control's value written by the control", [](Parts& p) { p.meter->poke(0.75f); },
         [](Parts& p) { return p.meterDraws; }},
        {"a control's old value set apart from its value",
         [](Parts& p) { p.meter->setOldValue(-1.0f); }, [](Parts& p) { return p.meterDraws; }},
        {"a view made dirty before it joined the tree",
         [](Parts& p) {
             auto* late = new Block(CRect(0, 0, 10, 10), kRed, p.lateDraws);
             late->setDirty(true);
             // Joining marks it dirty anyway; the point is that it is drawn once attached.
             p.s.box->addView(late);
         },
         [](Parts& p) { return p.lateDraws; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        int meterDraws = 0;
        int lateDraws = 0;
        auto* meter = new Meter(CRect(0, 40, 10, 50), meterDraws);
        s.frame.addView(meter);
        Parts parts{s, meter, meterDraws, lateDraws};
        // The first idle draws everything; the one after finds nothing left.
        s.frame.idle();
        s.frame.idle();
        const std::uint64_t walks = s.frame.dirtyWalks();
        for (int i = 0; i < 5; ++i) s.frame.idle();
        EXPECT_EQ(s.frame.dirtyWalks(), walks) << "nothing changed: no walk";

        const int before = c.draws(parts);
        c.change(parts);
        s.frame.idle();
        EXPECT_EQ(s.frame.dirtyWalks(), walks + 1);
        EXPECT_EQ(c.draws(parts), before + 1);
        // Drawn: one more walk finds the tree clean, then the walks stop again.
        s.frame.idle();
        s.frame.idle();
        s.frame.idle();
        EXPECT_EQ(s.frame.dirtyWalks(), walks + 2);
        EXPECT_EQ(c.draws(parts), before + 1);
    }
}

// A plain area of one colour, which the test changes.
class Swatch : public CView {
public:
    explicit Swatch(const CRect& r) : CView(r) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(colour);
        context->fillRect(size);
        setDirty(false);
    }
    CColor colour{255, 0, 0, 255};
};

// While it lives, frames open their windows on a scripted connection (the last one made is
// `connection`).
struct ScriptedDisplay {
    ScriptedDisplay() {
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            auto c = std::make_unique<platform::ScriptedConnection>();
            connection = c.get();
            return c;
        });
    }
    ~ScriptedDisplay() { platform::setConnectionFactory({}); }
    ScriptedDisplay(const ScriptedDisplay&) = delete;
    ScriptedDisplay& operator=(const ScriptedDisplay&) = delete;
    platform::ScriptedConnection* connection = nullptr;
};

// What the window system exposes while the frame's idle reads its events is shown once, at the
// end of that idle, from the picture the idle has just drawn; never lost when nothing is drawn.
TEST(ViewTreeDrawing, FrameIdleShowsWhatWasExposedDuringItOnceWithItsNewPicture) {
    ScriptedDisplay display;
    platform::ScriptedConnection*& connection = display.connection;
    {
        platform::WindowParent parent;
        CFrame frame(CRect(0, 0, 100, 60), &parent, nullptr);
        ASSERT_TRUE(frame.isOpen());
        auto* swatch = new Swatch(CRect(10, 10, 40, 40));
        frame.addView(swatch);
        frame.idle();
        const unsigned long id = frame.getSystemWindow();
        const platform::ScriptedWindowRecord& record = *connection->record(id);
        ASSERT_EQ(record.presents.size(), 1u);
        EXPECT_EQ(record.pixel(20, 20), 0xFFFF0000u);

        struct Case {
            const char* name;
            platform::WindowRect exposed;
            bool swatchChanged;
            std::vector<platform::WindowRect> presented;  // the one present idle makes
        };
        const Case cases[] = {
            {"the whole window, a view drawn anew", {0, 0, 100, 60}, true, {{0, 0, 100, 60}}},
            {"a part, nothing to draw", {50, 5, 20, 10}, false, {{50, 5, 20, 10}}},
            {"a part inside what is drawn", {12, 12, 5, 5}, true, {{10, 10, 30, 30}}},
        };
        std::uint32_t expected = 0xFFFF0000u;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.swatchChanged) {
                const bool red = swatch->colour.red == 255;
                swatch->colour = red ? CColor{0, 0, 255, 255} : CColor{255, 0, 0, 255};
                expected = red ? 0xFF0000FFu : 0xFFFF0000u;
                swatch->setDirty(true);
            }
            platform::WindowEvent expose;
            expose.type = platform::WindowEventType::Expose;
            expose.rect = c.exposed;
            connection->post(id, expose);
            const std::size_t before = record.presents.size();
            frame.idle();
            ASSERT_EQ(record.presents.size(), before + 1);
            const std::vector<platform::WindowRect>& rects = record.presents.back();
            ASSERT_EQ(rects.size(), c.presented.size());
            for (std::size_t i = 0; i < rects.size(); ++i) {
                EXPECT_EQ(rects[i].x, c.presented[i].x);
                EXPECT_EQ(rects[i].y, c.presented[i].y);
                EXPECT_EQ(rects[i].width, c.presented[i].width);
                EXPECT_EQ(rects[i].height, c.presented[i].height);
            }
            EXPECT_EQ(record.pixel(20, 20), expected);
        }
    }
}

// A view that, the first time it draws, has the window system's library keep a press it read
// meanwhile (as Xlib does with events that arrive while it waits for a reply), and counts the
// presses it gets.
class PressAfterDrawing : public CView {
public:
    using CView::CView;
    void draw(CDrawContext* context) override {
        context->setFillColor(CColor{0, 128, 0, 255});
        context->fillRect(getViewSize());
        setDirty(false);
        if (connection && !pressQueued) {
            pressQueued = true;
            platform::WindowEvent press;
            press.type = platform::WindowEventType::ButtonDown;
            press.x = 20;
            press.y = 20;
            press.buttons = platform::kWindowLeftButton;
            connection->postUnsignalled(getFrame()->getSystemWindow(), press);
        }
    }
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
        ++presses;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    platform::ScriptedConnection* connection = nullptr;
    bool pressQueued = false;
    int presses = 0;
};

// The loop watches the connection's descriptor, which does not show events the library already
// read: a press read while the frame's idle drew reaches its view in the same round of the loop,
// not only when something else arrives.
TEST(ViewTreeDrawing, APressReadWhileTheIdleDrewIsDeliveredInTheSameRound) {
    ScriptedDisplay display;
    platform::ScriptedConnection*& connection = display.connection;
    {
        platform::EventLoop loop;
        platform::WindowParent parent{0, &loop};
        CFrame frame(CRect(0, 0, 100, 60), &parent, nullptr);
        ASSERT_TRUE(frame.isOpen());
        auto* view = new PressAfterDrawing(CRect(0, 0, 100, 60));
        view->connection = connection;
        frame.addView(view);
        platform::WindowEvent expose;
        expose.type = platform::WindowEventType::Expose;
        expose.rect = {0, 0, 100, 60};
        connection->post(frame.getSystemWindow(), expose);

        loop.runOnce(0);
        ASSERT_TRUE(view->pressQueued) << "the exposure did not make the frame draw";
        EXPECT_EQ(view->presses, 1);
        EXPECT_FALSE(connection->hasQueuedEvents());
    }
}

}  // namespace
