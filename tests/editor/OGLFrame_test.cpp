// The OpenGL frame's arithmetic without a display: window pixels to layout units for every kind
// of pointer event, the window size, the pop-up position hook and the bitmap hook's answer. A
// frame made without a window has no render view (nothing to draw in) but keeps its scales.

#include "editor/OGLFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "editor/CGFrame.h"
#include "kit/gui/CBitmap.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/PopupMenu.h"
#include "platform/Window.h"

namespace {

// Records each event with the point it arrived at (the view's parent coordinates).
class PointProbe : public CControl {
public:
    explicit PointProbe(const CRect& r) : CControl(r, nullptr, 7) {}
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t&) override {
        return note("down", where), kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, const std::int32_t&) override {
        return note("moved", where), kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint& where, const std::int32_t&) override {
        return note("up", where), kMouseEventHandled;
    }
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float&,
                 const std::int32_t&) override {
        note(axis == kMouseWheelAxisY ? "wheelY" : "wheelX", where);
        return true;
    }
    void onDragEnter(CDragContainer*, const CPoint& where) override { note("enter", where); }
    void onDragMove(CDragContainer*, const CPoint& where) override { note("move", where); }
    void onDragLeave(CDragContainer*, const CPoint& where) override { note("leave", where); }
    bool onDrop(CDragContainer*, const CPoint& where) override {
        note("drop", where);
        return true;
    }

    std::vector<std::string> log;

private:
    void note(const char* what, const CPoint& p) {
        log.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," +
                      std::to_string(int(p.y)));
    }
};

// A frame of layout size 400 x 300 with no window (so no render view) at the given scales.
struct ScaledFrame {
    ScaledFrame(float contentScale, float zoom)
        : frame(CRect(0, 0, 400, 300), nullptr, nullptr, false, nullptr, 0) {
        frame.setFrameContentScale(contentScale);
        frame.setZoom(zoom);
    }
    OGLFrame frame;
};

struct ScaleCase {
    float contentScale;
    float zoom;
    CPoint window;   // what the window reports
    const char* at;  // where the views see it
};

TEST(OGLFrameInput, EveryPointerEventReachesTheViewsInLayoutUnits) {
    const ScaleCase cases[] = {
        {1.0f, 1.0f, CPoint(100, 200), "100,200"},
        // A 144 dpi window: 1.5 pixels a unit.
        {1.5f, 1.0f, CPoint(150, 300), "100,200"},
        {1.0f, 1.25f, CPoint(125, 250), "100,200"},
        {1.5f, 2.0f, CPoint(300, 600), "100,200"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.contentScale) + " x " + std::to_string(c.zoom));
        ScaledFrame f(c.contentScale, c.zoom);
        auto* probe = new PointProbe(CRect(50, 150, 250, 250));
        f.frame.addView(probe);

        CPoint p = c.window;
        f.frame.onMouseDown(p, kLButton);
        EXPECT_EQ(p, CPoint(100, 200)) << "converted in place";
        p = c.window;
        f.frame.onMouseMoved(p, kLButton);
        p = c.window;
        f.frame.onMouseUp(p, 0);
        f.frame.onWheel(c.window, kMouseWheelAxisX, 1.0f, 0);
        f.frame.onWheel(c.window, 1.0f, 0);

        CDropSource source;
        CDragContainer drag(source);
        f.frame.onDragEnter(&drag, c.window);
        f.frame.onDragMove(&drag, c.window);
        f.frame.onDragLeave(&drag, c.window);
        f.frame.onDrop(&drag, c.window);

        const std::string at = c.at;
        EXPECT_EQ(probe->log,
                  (std::vector<std::string>{"down " + at, "moved " + at, "up " + at, "wheelX " + at,
                                            "wheelY " + at, "enter " + at, "move " + at,
                                            "leave " + at, "drop " + at, "leave " + at}));
    }
}

TEST(OGLFrameInput, APointOutsideEveryViewAfterScalingFindsNone) {
    // (450, 300) is inside the probe in window pixels, but at 1.5 it is (300, 200): outside.
    ScaledFrame f(1.5f, 1.0f);
    auto* probe = new PointProbe(CRect(350, 150, 500, 350));
    f.frame.addView(probe);
    CPoint p(450, 300);
    f.frame.onMouseDown(p, kLButton);
    EXPECT_FALSE(f.frame.onWheel(CPoint(450, 300), 1.0f, 0));
    EXPECT_TRUE(probe->log.empty());
}

TEST(OGLFrameInput, TheModalViewTakesTheWheelInItsOwnCoordinates) {
    ScaledFrame f(2.0f, 1.0f);
    auto* other = new PointProbe(CRect(0, 0, 400, 300));
    auto* modal = new PointProbe(CRect(100, 100, 200, 200));
    f.frame.addView(other);
    f.frame.addView(modal);
    f.frame.setModalView(modal);
    EXPECT_TRUE(f.frame.onWheel(CPoint(40, 40), 1.0f, 0));
    EXPECT_EQ(modal->log, (std::vector<std::string>{"wheelY 20,20"}));
    EXPECT_TRUE(other->log.empty());
}

TEST(OGLFrameInput, AWindowPressInsideAScaledEntryFieldStaysWithTheField) {
    // The field covers layout (100, 100)-(200, 130): window pixels (150, 150)-(300, 195) at 1.5.
    struct Case {
        int x, y;
        bool staysOpen;
    };
    for (const Case& c : {Case{225, 172, true}, Case{120, 120, false}}) {
        ScaledFrame f(1.5f, 1.0f);
        auto* edit = new CTextEdit(CRect(100, 100, 200, 130), nullptr, 1, "text");
        f.frame.addView(edit);
        f.frame.setFocusView(edit);
        ASSERT_TRUE(edit->isEntryFieldOpen());
        platform::WindowEvent press;
        press.type = platform::WindowEventType::ButtonDown;
        press.x = c.x;
        press.y = c.y;
        press.buttons = kLButton;
        f.frame.handleWindowEvent(press);
        press.type = platform::WindowEventType::ButtonUp;
        f.frame.handleWindowEvent(press);
        EXPECT_EQ(edit->isEntryFieldOpen(), c.staysOpen) << c.x << "," << c.y;
    }
}

TEST(OGLFrameScales, ZeroOrNonFiniteScalesKeepTheLastUsableInverse) {
    ScaledFrame f(1.5f, 1.0f);
    const float inverse = f.frame.getInverseScale();
    f.frame.setZoom(0.0f);
    f.frame.setFrameContentScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(f.frame.getInverseScale(), inverse);
    CPoint p(150, 300);
    f.frame.windowToLayout(p);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(OGLFrameSize, TheWindowIsTheLayoutSizeTimesTheContentScale) {
    struct Case {
        float scale, width, height;
        CRect frameSize;
    };
    for (const Case& c : {Case{1.0f, 1184, 828, CRect(0, 0, 1184, 828)},
                          Case{1.5f, 1184, 828, CRect(0, 0, 1776, 1242)},
                          Case{2.0f, 600, 400, CRect(0, 0, 1200, 800)}}) {
        ScaledFrame f(c.scale, 1.0f);
        EXPECT_TRUE(f.frame.setSize(c.width, c.height));
        EXPECT_EQ(f.frame.getViewSize(), c.frameSize) << c.scale;
    }
    // The zoom is not part of it: the editor folds it into the layout size it asks for.
    ScaledFrame zoomed(1.0f, 1.5f);
    zoomed.frame.setSize(100, 100);
    EXPECT_EQ(zoomed.frame.getViewSize(), CRect(0, 0, 100, 100));
}

// Answers no entry and remembers where the menu was asked to open.
struct RecordingPopupHost : PopupMenuHost {
    PopupPath popup(const PopupMenuRequest& request) override {
        requests.push_back(request.framePoint);
        return {};
    }
    void close() override {}
    std::vector<CPoint> requests;
};

TEST(OGLFramePopup, AMenuOfAZoomedFrameOpensAtItsWindowPixelPosition) {
    RecordingPopupHost host;
    setPopupMenuHost(&host);
    // The factory installs the position hook (no window here: it answers a kit-drawn frame).
    CFrame* plain = createOglFrame(nullptr, CRect(0, 0, 400, 300), nullptr, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(getPopupPositionHook(), &scaleFramePointToWindow);

    ScaledFrame f(1.5f, 1.25f);
    auto* menu = new COptionMenu(CRect(100, 40, 180, 60), nullptr, 1);
    menu->addEntry("one");
    f.frame.addView(menu);
    auto* plainMenu = new COptionMenu(CRect(100, 40, 180, 60), nullptr, 1);
    plainMenu->addEntry("one");
    plain->addView(plainMenu);

    menu->popup();
    plainMenu->popup();
    ASSERT_EQ(host.requests.size(), 2u);
    // 1.25 x 1.5 window pixels a layout unit; the kit's frame is not scaled.
    EXPECT_FLOAT_EQ(host.requests[0].x, 187.5f);
    EXPECT_FLOAT_EQ(host.requests[0].y, 75.0f);
    EXPECT_EQ(host.requests[1], CPoint(100, 40));

    setPopupMenuHost(nullptr);
    setPopupPositionHook(nullptr);
    delete plain;
}

TEST(OGLFrameHooks, TheBitmapHookLeavesOtherContextsToTheKit) {
    CBitmap target(8, 8);
    CBitmap picture(4, 4);
    CDrawContext context(&target);
    EXPECT_FALSE(drawBitmapWithGL(&picture, &context, CRect(0, 0, 4, 4), CPoint()));
    EXPECT_FALSE(drawBitmapWithGL(&picture, nullptr, CRect(0, 0, 4, 4), CPoint()));
}

TEST(OGLFrameHooks, AFrameWithoutAWindowComesBackAsAKitFrame) {
    CFrame* frame = createOglFrame(nullptr, CRect(0, 0, 300, 200), nullptr, false);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(dynamic_cast<OGLFrame*>(frame), nullptr);
    EXPECT_NE(dynamic_cast<CGFrame*>(frame), nullptr);
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 300, 200));
    delete frame;
    setPopupPositionHook(nullptr);
}

}  // namespace
