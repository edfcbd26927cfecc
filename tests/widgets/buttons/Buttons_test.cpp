// The momentary and on/off buttons: what a press, a move out and a release report and inside
// which edit gesture, the text drawn one pixel lower while held, the second tag of a right
// click, inactive and disabled states, the flat faces and the hover text, by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "widgets/CMovieButton3.h"
#include "widgets/DrawingServices.h"
#include "widgets/FlatButton.h"
#include "widgets/MuteButton.h"
#include "widgets/nKickButton.h"
#include "widgets/nStrokedTTKickButton.h"

using widgettest::Changes;
using widgettest::changesOf;
using widgettest::pixelsNear;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// Buttons are built alone for their defaults, or inside a frame opened by WidgetRig for behaviour
// and drawing. Presses mostly go straight to a button's mouse handlers; one test sends them
// through the frame. Results are read from three places: the listener's (tag, value) changes, the
// host's gesture strings and the pixels of rig.picture(). Button pointers are set in the callback
// given to open, so open must succeed before they are used. Host and listener records pile up
// until cleared, so a test that clicks twice has to clear them in between or expect the sum.
const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// The first and last rows and columns in r holding a pixel that is not black (-1 when none).
struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
};
// The right and bottom edges of r are excluded, while the returned rows and columns are inclusive.
// Alpha is masked off, so opaque black counts as empty. Rows are visited in order, so the first
// hit fixes top and the last one bottom; columns restart on each row and need comparing.
Ink inkIn(const CDIB& p, const CRect& r) {
    Ink ink;
    for (int y = int(r.top); y < int(r.bottom); ++y)
        for (int x = int(r.left); x < int(r.right); ++x)
            if (p.getPixel(x, y) & 0xFFFFFFu) {
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
            }
    return ink;
}

CPoint inside(const CControl* c) {
    const CRect& r = c->getViewSize();
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// ---- constructor rows --------------------------------------------------------------------

TEST(ButtonRows, EachElementsConstructorCallGivesItsStatedDefaults) {
    WidgetRig rig;  // the framework's text sizes and the rack fonts
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 60, 20);
    // Read once, after the editor is open, so that the constructor calls and the expectations use
    // the same numbers.
    const float standard = standardTextSize.load(), large = largeTextSize.load();

    // Text buttons: the element's text colour, off colour, size and alignment.
    struct TextRow {
        const char* element;
        std::unique_ptr<nTTKickButton> button;
        std::uint32_t colour, offColour;
        float fontSize;
        std::int32_t alignment;
    };
    // A plain array, because a vector's initializer list would have to copy the unique_ptr
    // members.
    TextRow rows[] = {
        {"nTTKickButton without col, offcol or fontsize",
         std::make_unique<nTTKickButton>(r, nullptr, 4, montserrat(), "\xEE\x80\x81", standard, 0u,
                                         0xFF808080u, kTextCentre),
         0u, 0xFF808080u, standard, kTextCentre},
        {"nStrokedTTKickButton without textcol or fontsize",
         std::make_unique<nStrokedTTKickButton>(r, nullptr, 4, montserrat(), "SEND", 0xFF8BAFC6u,
                                                0xFF302010u, 0xFF605040u, 2, -1, large, false),
         0xFF8BAFC6u, 0x26282Bu, large, kTextCentre},
        {"nTTLabelledKickButton",
         std::make_unique<nTTLabelledKickButton>(r, nullptr, 4, montserrat(), "Load", large,
                                                 "Ctrl+L", standard),
         0xFF8BAFC6u, 0xFF808080u, large, kTextCentre},
    };
    for (const TextRow& row : rows) {
        SCOPED_TRACE(row.element);
        const nTTKickButton& b = *row.button;
        EXPECT_EQ(b.getTag(), 4);
        EXPECT_EQ(b.getValue(), 0.0f);
        EXPECT_TRUE(b.isActive());
        EXPECT_EQ(b.getColour(), row.colour);
        EXPECT_EQ(b.getOffColour(), row.offColour);
        EXPECT_EQ(b.getFontSize(), row.fontSize);
        EXPECT_EQ(b.getAlignment(), row.alignment);
        EXPECT_EQ(b.getBackground(), nullptr);
        EXPECT_EQ(b.getHeightOfOneImage(), 0.0f);
        // They answer as the kit's kick button.
        EXPECT_TRUE(b.isTypeOf("CKickButton") && b.isTypeOf("CControl"));
        // The kick buttons do not answer to their own class names, so code that looks for them by
        // type name has to ask for "CKickButton".
        EXPECT_FALSE(b.isTypeOf("nTTKickButton") || b.isTypeOf("nKickButton"));
        EXPECT_FALSE(b.getMIDILearn());
    }
    // The casts here and for the labelled button rely on the row order in the table: index 1 is
    // the stroked button, index 2 the labelled one. Reordering the rows makes them undefined
    // behaviour.
    const auto& stroked = static_cast<const nStrokedTTKickButton&>(*rows[1].button);
    EXPECT_EQ(stroked.getCornerFlags(), 3);
    EXPECT_EQ(stroked.getNormalTag(), 4);
    // -1 stands for no second tag; the right click test shows what a press does then.
    EXPECT_EQ(stroked.getRightClickTag(), -1);
    EXPECT_EQ(stroked.getTextOffset(), 2);
    EXPECT_FALSE(stroked.getSendValueOnClick());
    EXPECT_FALSE(stroked.getMIDILearn());
    EXPECT_TRUE(stroked.getViewSize() == r);
    const auto& labelled = static_cast<const nTTLabelledKickButton&>(*rows[2].button);
    EXPECT_EQ(labelled.getLabel(), "Ctrl+L");
    EXPECT_EQ(labelled.getLabelFontSize(), standard);
    EXPECT_EQ(labelled.getLabelColour(), 0xFF4CA0DFu);

    // Texts are copies.
    std::string text = "abc";
    nTTKickButton copy(r, nullptr, 1, montserrat(), text.c_str(), 10, 0, 0, kTextLeft);
    text[0] = 'x';
    EXPECT_EQ(copy.getText(), "abc");

    // Bitmap buttons: frames as given (kick) or as high as the view (movie).
    CDIB strip(60, 60, true);
    // The button hands back this very bitmap as its background, so the strip is declared before
    // the buttons and outlives them.
    nKickButton kick(r, nullptr, 7, 20.0f, &strip);
    EXPECT_EQ(kick.getHeightOfOneImage(), 20.0f);
    EXPECT_EQ(kick.getBackground(), &strip);
    CMovieButton3 movie(CRect(0, 0, 30, 12), nullptr, 8, &strip);
    // The height comes from the view, 12 - 0, and not from the 60-pixel strip.
    EXPECT_EQ(movie.getHeightOfOneImage(), 12.0f);
    EXPECT_FALSE(movie.wasAltPressed());
    EXPECT_TRUE(movie.isTypeOf("CMovieButton"));
    // As with the kick buttons, the type name answered is the kit's and not the class's own.
    EXPECT_FALSE(movie.isTypeOf("CMovieButton3"));

    MuteButton mute(r, nullptr, 9, "SOLO", montserrat());
    EXPECT_EQ(mute.getTag(), 9);
    EXPECT_EQ(mute.getAlignment(), kTextCentre);
    EXPECT_EQ(mute.getFontSize(), 10);
    EXPECT_EQ(mute.getColour(), 0x848484u);
    EXPECT_EQ(mute.getText(), "SOLO");

    FlatButton flat(CRect(0, 0, 16, 14), nullptr, 10, "M", montserrat());
    EXPECT_EQ(flat.getHeightOfOneImage(), 14.0f);
    // The off face exists straight after construction, before any draw, at the size of the view.
    ASSERT_NE(flat.getOffFace(), nullptr);
    EXPECT_EQ(flat.getOffFace()->getWidth(), 16);
    EXPECT_EQ(flat.getOffFace()->getHeight(), 14);
}

// ---- kick press rule ---------------------------------------------------------------------

TEST(KickButton, ReleaseInsideReportsOneThenZeroAndOutsideOnlyZeroInsideOneGesture) {
    struct Case {
        const char* name;
        // The centre is x = 30 and the view ends at 50, so 200 puts the pointer at 230, well
        // outside.
        float releaseDx;  // pointer moved this far right of the centre before the release
        Changes expected;
    };
    const Case cases[] = {
        {"inside", 0, {{3, 1.0f}, {3, 0.0f}}},
        {"moved out", 200, {{3, 0.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig and listener for each case, so no change or gesture carries over.
        WidgetRig rig;
        RecordingListener listener;
        nTTKickButton* b = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            b = new nTTKickButton(CRect(10, 10, 50, 30), &listener, qoredtest::kSwitch,
                                  montserrat(), "A", 14, 0xFFFFFFFFu, 0xFF808080u, kTextCentre);
            f.addView(b);
        }));
        // Drops whatever opening the editor recorded, leaving only this click's gestures.
        rig.clearHost();
        CPoint where = inside(b);
        EXPECT_EQ(b->onMouseDown(where, kLButton), kMouseEventHandled);
        // The value goes to 1 at the press although the listener hears nothing yet; value and
        // report are separate steps.
        EXPECT_EQ(b->getValue(), 1.0f);
        EXPECT_TRUE(listener.changes.empty());  // nothing until the release
        where.x += c.releaseDx;
        b->onMouseMoved(where, kLButton);
        b->onMouseUp(where, kLButton);
        EXPECT_EQ(changesOf(listener), c.expected);
        EXPECT_EQ(b->getValue(), 0.0f);
        // Both cases end with one begin and one end, so a press given up by moving out does not
        // leave the host with an open gesture.
        EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));
    }
}

TEST(KickButton, TextIsDrawnOnePixelLowerWhileHeldAndInTheOffColourUnmovedWhenInactive) {
    WidgetRig rig;
    RecordingListener listener;
    nTTKickButton* b = nullptr;
    const CRect r(10, 10, 50, 40);
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = new nTTKickButton(r, &listener, qoredtest::kSwitch, montserrat(), "H", 16, 0xFFFFFFFFu,
                              0xFF00FF00u, kTextCentre);
        f.addView(b);
    }));
    const Ink up = inkIn(*rig.picture(), r);
    // Without ink the rows would be -1 and the comparisons below would say nothing about the text.
    ASSERT_GE(up.top, 0);
    CPoint where = inside(b);
    b->onMouseDown(where, kLButton);
    auto held = rig.picture();
    const Ink down = inkIn(*held, r);
    // Top and bottom both move by one, which shows the text is shifted and not stretched or
    // clipped.
    EXPECT_EQ(down.top, up.top + 1);
    EXPECT_EQ(down.bottom, up.bottom + 1);
    EXPECT_GT(pixelsNear(*held, r, 0xFFFFFF, 2), 0);

    // The value is still 1 here, so this shows that the inactive state overrides the pressed look.
    b->setActive(false);  // held and inactive: off colour, not moved
    auto inactive = rig.picture();
    EXPECT_EQ(inkIn(*inactive, r).top, up.top);
    EXPECT_GT(pixelsNear(*inactive, r, 0x00FF00, 2), 0);
    // No white may remain: the off colour replaces the text colour and is not drawn over it.
    EXPECT_EQ(pixelsNear(*inactive, r, 0xFFFFFF, 2), 0);
    b->onMouseUp(where, kLButton);  // an inactive kick button still reports
    EXPECT_EQ(changesOf(listener), (Changes{{3, 1.0f}, {3, 0.0f}}));
}

TEST(KickButton, StripButtonDrawsItsThreeFramesCutAtTheStripsEdges) {
    // A synthetic strip of three 10-pixel frames: red, green, blue, 20 pixels wide.
    CDIB strip(20, 30, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 20; ++x)
            strip.setPixel(x, y, y < 10 ? 0xFFFF0000u : y < 20 ? 0xFF00FF00u : 0xFF0000FFu);
    WidgetRig rig;
    nKickButton* b = nullptr;
    nKickButton* bare = nullptr;
    // The view is wider (30) and taller (14) than a frame: the drawing stops at the strip.
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        // The view starts at (10, 10), so picture pixel (15, 22) is column 5, row 12 of what the
        // button draws.
        b = new nKickButton(CRect(10, 10, 40, 24), nullptr, 1, 10.0f, &strip);
        bare = new nKickButton(CRect(50, 10, 80, 24), nullptr, 1, 10.0f, nullptr);
        f.addView(b);
        f.addView(bare);
    }));
    struct Case {
        const char* state;
        float value;
        bool active;
        std::uint32_t top;    // the view's first row
        std::uint32_t row12;  // two rows below a frame
    };
    // The first strip row drawn is 0, 10 or 20. Row 12 of the view is then strip row 12 (green),
    // 22 (blue) or 32, which lies past the 30 rows and stays black. Both inactive rows start at
    // frame 2 whatever the value.
    const Case cases[] = {
        {"released", 0, true, 0xFF0000, 0x00FF00},  // frame 0 runs on into frame 1
        {"pressed", 1, true, 0x00FF00, 0x0000FF},
        {"inactive", 0, false, 0x0000FF, 0x000000},  // the strip ends after frame 2
        {"inactive pressed", 1, false, 0x0000FF, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        b->setValue(c.value);
        b->setActive(c.active);
        auto p = rig.picture();
        EXPECT_EQ(p->getPixel(15, 10) & 0xFFFFFFu, c.top);
        EXPECT_EQ(p->getPixel(15, 22) & 0xFFFFFFu, c.row12);
        // Column 35 is strip column 25, beyond its width of 20; the drawing neither repeats nor
        // stretches the strip.
        EXPECT_EQ(p->getPixel(35, 10) & 0xFFFFFFu, 0u);       // past the strip's right edge
        EXPECT_EQ(inkIn(*p, CRect(50, 10, 80, 24)).top, -1);  // no strip, nothing
    }
}

// ---- stroked button ------------------------------------------------------------------------

struct StrokedFixture {
    WidgetRig rig;
    RecordingListener listener;
    nStrokedTTKickButton* b = nullptr;

    // Must succeed before click is used, since b is null until the callback has run.
    bool open(std::int32_t rightClickTag, bool sendOnClick,
              const CRect& r = CRect(10, 10, 90, 34)) {
        return rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            b = new nStrokedTTKickButton(r, &listener, qoredtest::kSwitch, montserrat(), "SEND",
                                         0xFFFFFFFFu, 0xFF00FFFFu, 0xFF400000u, 0, rightClickTag,
                                         14, sendOnClick);
            f.addView(b);
        });
    }
    // A whole click at the centre. The optional outputs are copied between press and release, the
    // only moment at which an early report or an open gesture can be seen. The host's record is
    // cleared first but the listener's is not, so callers clear listener.changes before a second
    // click.
    void click(std::int32_t buttons, std::vector<std::string>* atPress = nullptr,
               Changes* afterPress = nullptr) {
        rig.clearHost();
        CPoint where = inside(b);
        b->onMouseDown(where, buttons);
        if (atPress) *atPress = rig.gestures();
        if (afterPress) *afterPress = changesOf(listener);
        b->onMouseMoved(where, buttons);
        b->onMouseUp(where, buttons);
    }
};

TEST(StrokedKickButton, SendValueOnClickReportsOneAtThePressAndOnlyZeroAtTheRelease) {
    StrokedFixture fx;
    ASSERT_TRUE(fx.open(-1, true));
    std::vector<std::string> atPress;
    Changes afterPress;
    fx.click(kLButton, &atPress, &afterPress);
    // With the last constructor argument true, the 1 arrives at the press; with false, both
    // reports wait for the release.
    EXPECT_EQ(afterPress, (Changes{{3, 1.0f}}));
    // The gesture is still open here and closes at the release, so both reports fall inside it.
    EXPECT_EQ(atPress, std::vector<std::string>{"beginEdit 3"});
    EXPECT_EQ(changesOf(fx.listener), (Changes{{3, 1.0f}, {3, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));
}

TEST(StrokedKickButton, RightClickActsUnderTheSecondTagAndTheNextLeftClickUnderItsOwn) {
    StrokedFixture fx;
    ASSERT_TRUE(fx.open(qoredtest::kLevel, false));
    fx.click(kRButton);
    EXPECT_EQ(changesOf(fx.listener), (Changes{{4, 1.0f}, {4, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(), (std::vector<std::string>{"beginEdit 4", "endEdit 4"}));
    // The click reported under tag 4, yet afterwards the button has its own tag again; otherwise
    // the next left click would change the wrong parameter.
    EXPECT_EQ(fx.b->getTag(), qoredtest::kSwitch);
    fx.listener.changes.clear();
    fx.click(kLButton);
    EXPECT_EQ(changesOf(fx.listener), (Changes{{3, 1.0f}, {3, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));

    // Without a second tag a right press is not taken and opens nothing.
    StrokedFixture plain;
    ASSERT_TRUE(plain.open(-1, false));
    plain.rig.clearHost();
    CPoint where = inside(plain.b);
    EXPECT_EQ(plain.b->onMouseDown(where, kRButton), kMouseEventNotHandled);
    // A release after a press that was not taken must not report or close a gesture that never
    // began.
    plain.b->onMouseUp(where, kRButton);
    EXPECT_TRUE(plain.listener.changes.empty());
    EXPECT_TRUE(plain.rig.gestures().empty());
    EXPECT_EQ(plain.b->getValue(), 0.0f);
}

TEST(StrokedKickButton, ARightDragThroughTheFrameFollowsThePointerLikeALeftOne) {
    StrokedFixture fx;
    ASSERT_TRUE(fx.open(qoredtest::kLevel, false));
    // Going through the frame also tests its routing: the button has to keep getting moves while
    // the pointer is outside it.
    CFrame& frame = fx.rig.frame();
    fx.rig.clearHost();
    // The centre is x = 50, so the outer point is at 350, far past the right edge at 90.
    CPoint in = inside(fx.b), out(in.x + 300, in.y);
    EXPECT_EQ(frame.onMouseDown(in, kRButton), kMouseEventHandled);
    EXPECT_EQ(fx.b->getValue(), 1.0f);
    frame.onMouseMoved(out, kRButton);
    // Leaving and coming back switches the value between 1 and 0 without a report; the change list
    // below holds only the release's pair.
    EXPECT_EQ(fx.b->getValue(), 0.0f);
    frame.onMouseMoved(in, kRButton);
    EXPECT_EQ(fx.b->getValue(), 1.0f);
    frame.onMouseUp(in, kRButton);
    EXPECT_EQ(changesOf(fx.listener), (Changes{{4, 1.0f}, {4, 0.0f}}));
    EXPECT_EQ(fx.rig.gestures(), (std::vector<std::string>{"beginEdit 4", "endEdit 4"}));
    EXPECT_EQ(fx.b->getTag(), qoredtest::kSwitch);
}

TEST(StrokedKickButton, TextColourFollowsPressActiveAndLearnStates) {
    StrokedFixture fx;
    const CRect r(10, 10, 90, 34);
    ASSERT_TRUE(fx.open(-1, false, r));
    // Leaves out the stroked edge, so that the text colours are counted in the inside alone: x
    // from 12 to 87 and y from 12 to 30.
    const CRect inner(r.left + 2, r.top + 2, r.right - 2, r.bottom - 3);
    auto released = fx.rig.picture();
    EXPECT_GT(pixelsNear(*released, inner, 0xFFFFFF, 2), 0);
    // The fill (kit order 0xAABBGGRR: blue 0x40) covers the inside, the stroke the edge.
    EXPECT_EQ(released->getPixel(int(r.left) + 3, int(r.top) + 3) & 0xFFFFFFu, 0x000040u);
    // The stroke argument 0xFF00FFFF in the same order means blue 00, green FF, red FF, which
    // reads back as 0xFFFF00.
    EXPECT_EQ(released->getPixel(int(r.left), int(r.top) + 8) & 0xFFFFFFu, 0xFFFF00u);

    CPoint where = inside(fx.b);
    fx.b->onMouseDown(where, kLButton);
    auto held = fx.rig.picture();
    // The held colour is not the white passed to the constructor; the button brings it itself.
    EXPECT_GT(pixelsNear(*held, inner, 0x8BAFC6, 2), 0);
    EXPECT_EQ(pixelsNear(*held, inner, 0xFFFFFF, 2), 0);
    // The face moves down with the text: its top row is the background now.
    EXPECT_EQ(held->getPixel(int(r.left) + 8, int(r.top)) & 0xFFFFFFu, 0u);
    fx.b->onMouseUp(where, kLButton);

    fx.b->setActive(false);  // inactive: the off colour 0x26282B, still reporting presses
    auto inactive = fx.rig.picture();
    EXPECT_GT(pixelsNear(*inactive, inner, 0x26282B, 2), 0);
    EXPECT_EQ(pixelsNear(*inactive, inner, 0xFFFFFF, 2), 0);
    // The press and release above were reported as well and would otherwise be counted with this
    // click.
    fx.listener.changes.clear();
    fx.click(kLButton);
    EXPECT_EQ(changesOf(fx.listener), (Changes{{3, 1.0f}, {3, 0.0f}}));

    // The button is still inactive, so this also shows that the learn colour wins over the off
    // colour.
    fx.b->setMIDILearn(true);
    fx.b->invalid();
    EXPECT_GT(pixelsNear(*fx.rig.picture(), inner, 0x489660, 2), 0);
}

TEST(StrokedKickButton, ResizeWaitsForTheDrawAndAFlatButtonDrawsItsTextAlone) {
    StrokedFixture fx;
    ASSERT_TRUE(fx.open(-1, false, CRect(10, 10, 90, 34)));
    // Draws the button once at its first place, so that the emptiness checked there later means it
    // was removed.
    fx.rig.picture();
    const CRect moved(10, 50, 90, 51);  // one pixel high: no face can be made
    fx.b->setViewSize(moved);
    EXPECT_TRUE(fx.b->isSizePending());
    EXPECT_TRUE(fx.b->getViewSize() == moved);                         // answered at once
    // The qualified call skips the button's own getViewSize and reads the rectangle stored in the
    // base view, which keeps the old size until the draw.
    EXPECT_TRUE(fx.b->CView::getViewSize() == CRect(10, 10, 90, 34));  // applied later
    // While a size is pending, any update area is accepted. The draw is what applies the size, so
    // a button that refused areas away from its old place might never get to it.
    EXPECT_TRUE(fx.b->checkUpdate(CRect(300, 300, 301, 301)));         // wherever the update is
    fx.b->invalid();
    auto p = fx.rig.picture();
    EXPECT_FALSE(fx.b->isSizePending());
    EXPECT_TRUE(fx.b->CView::getViewSize() == moved);
    // Once the size is applied, the usual test against the view's rectangle is back.
    EXPECT_FALSE(fx.b->checkUpdate(CRect(300, 300, 301, 301)));
    // The old place is empty; the new one holds no box, only (clipped) text pixels if any.
    EXPECT_EQ(inkIn(*p, CRect(10, 10, 90, 34)).top, -1);
    // 0xFFFF00 is the fixture's stroke colour as read from a pixel, so a count of zero means no
    // box was drawn.
    EXPECT_EQ(pixelsNear(*p, CRect(10, 50, 90, 51), 0xFFFF00, 2), 0);
}

// ---- labelled button -------------------------------------------------------------------------

TEST(LabelledKickButton, InactiveIgnoresPressesAndHidesItsLabel) {
    WidgetRig rig;
    RecordingListener listener;
    nTTLabelledKickButton* b = nullptr;
    const CRect r(10, 10, 210, 30);
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = new nTTLabelledKickButton(r, &listener, qoredtest::kSwitch, montserrat(), "Load", 14,
                                      "Ctrl+L", 12);
        f.addView(b);
    }));
    // The view is 200 pixels wide and is split at x = 110, so text and label can be looked for
    // separately.
    const CRect leftHalf(r.left, r.top, r.left + 100, r.bottom),
        rightHalf(r.left + 100, r.top, r.right, r.bottom);
    auto active = rig.picture();
    EXPECT_GT(pixelsNear(*active, leftHalf, 0x8BAFC6, 2), 0);   // text, left
    EXPECT_GT(pixelsNear(*active, rightHalf, 0x4CA0DF, 2), 0);  // label, right
    // The label colour must not reach into the left half, or the two texts would overlap.
    EXPECT_EQ(pixelsNear(*active, leftHalf, 0x4CA0DF, 2), 0);

    b->setActive(false);
    auto inactive = rig.picture();
    EXPECT_GT(pixelsNear(*inactive, leftHalf, 0x8BAFC6, 2), 0);  // text keeps its colour
    EXPECT_EQ(inkIn(*inactive, rightHalf).top, -1);              // label gone
    rig.clearHost();
    CPoint where = inside(b);
    // The press is taken but no move or release is asked for. This differs from the plain and
    // stroked kick buttons, which still report while inactive.
    EXPECT_EQ(b->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(b->getValue(), 0.0f);
    EXPECT_TRUE(rig.gestures().empty());

    b->setActive(true);
    EXPECT_EQ(b->onMouseDown(where, kLButton), kMouseEventHandled);
    b->onMouseUp(where, kLButton);
    // The listener was not cleared, so exactly two entries also show that the inactive press
    // reported nothing.
    EXPECT_EQ(changesOf(listener), (Changes{{3, 1.0f}, {3, 0.0f}}));
}

// ---- flat button -----------------------------------------------------------------------------

TEST(FlatButton, FacesByTextAndStateWithShadedCorners) {
    struct Case {
        const char* text;
        float value;
        std::uint32_t face;  // 0xRRGGBB
    };
    // The letter picks the pair of face colours and the value picks off or on within it.
    const Case cases[] = {
        {"S", 0, 0x161F19}, {"S", 1, 0x16542B}, {"M", 0, 0x2D231B}, {"M", 1, 0x78330D}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.value != 0 ? " on" : " off"));
        WidgetRig rig;
        FlatButton* b = nullptr;
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            b = new FlatButton(CRect(10, 10, 50, 26), nullptr, 1, c.text, montserrat());
            f.addView(b);
        }));
        b->setValue(c.value);
        auto p = rig.picture();
        // Three pixels in from the left and at mid height, a spot the centred letter does not
        // reach.
        EXPECT_EQ(p->getPixel(13, 18) & 0xFFFFFFu, c.face);  // left of the letter
        EXPECT_EQ(p->getPixel(46, 12) & 0xFFFFFFu, c.face);
        // The view's right and bottom edges, 50 and 26, are exclusive, so the corner pixels are at
        // 49 and 25.
        for (const auto& [x, y] : {std::pair{10, 10}, {49, 10}, {10, 25}, {49, 25}}) {
            const std::uint32_t corner = p->getPixel(x, y);
            // Compares blue, green and red in turn and leaves alpha out. For the face 0x161F19 the
            // blue part is 0x19 = 25, so the corner's blue must lie between 13 and 24.
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t f = (c.face >> shift) & 0xFF, k = (corner >> shift) & 0xFF;
                EXPECT_LT(k, f) << x << "," << y;  // darker than the face
                EXPECT_GT(k, f / 2) << x << "," << y;
            }
        }
        // The letter in the on or off text colour ("M" has strokes wide enough to show it).
        if (std::string(c.text) == "M") {
            EXPECT_GT(pixelsNear(*p, CRect(10, 10, 50, 26), c.value != 0 ? 0xCFC7B7 : 0x534B3A, 2),
                      0);
        }
    }
}

TEST(FlatButton, TogglesUnlessDisabledAndRebuildsFacesAfterAResize) {
    WidgetRig rig;
    RecordingListener listener;
    FlatButton* b = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = new FlatButton(CRect(10, 10, 30, 24), &listener, qoredtest::kSwitch, "M", montserrat());
        f.addView(b);
    }));
    CPoint where = inside(b);
    rig.clearHost();
    // The toggle is complete at the press, so no release is asked for and the gesture opens and
    // closes within this one call.
    EXPECT_EQ(b->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(changesOf(listener), (Changes{{3, 1.0f}}));
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 3", "endEdit 3"}));
    b->setDisabled(true);
    EXPECT_TRUE(b->isDirty());
    // A disabled button gives the same answer as an enabled one, so only the unchanged value and
    // the single recorded change show that the press was ignored.
    EXPECT_EQ(b->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(b->getValue(), 1.0f);
    EXPECT_EQ(listener.changes.size(), 1u);

    // Linked and learn colours of the letter.
    b->setDisabled(false);
    b->setLinked(true);
    EXPECT_GT(pixelsNear(*rig.picture(), CRect(10, 10, 30, 24), 0x858132, 2), 0);
    // The button is still linked, so the learn colour takes precedence over the linked one.
    b->setMIDILearn(true);
    EXPECT_GT(pixelsNear(*rig.picture(), CRect(10, 10, 30, 24), 0x489660, 2), 0);

    // Kept for comparing addresses only; once a draw has rebuilt the faces this pointer must not
    // be followed.
    const CDIB* before = b->getOnFace();
    b->setViewSize(CRect(10, 40, 50, 60));
    EXPECT_EQ(b->getOnFace(), before);  // faces follow at the draw
    auto p = rig.picture();
    ASSERT_NE(b->getOnFace(), nullptr);
    // The new view is 50 - 10 = 40 wide and 60 - 40 = 20 high.
    EXPECT_EQ(b->getOnFace()->getWidth(), 40);
    EXPECT_EQ(b->getOnFace()->getHeight(), 20);
    // The button is still on from the first press, so the rebuilt face has the "M" on colour.
    EXPECT_EQ(p->getPixel(48, 50) & 0xFFFFFFu, 0x78330Du);
    // A zero size keeps the old faces.
    b->setViewSize(CRect(10, 40, 10, 60));
    rig.picture();
    EXPECT_EQ(b->getOnFace()->getWidth(), 40);
}

// ---- mute button -----------------------------------------------------------------------------

TEST(MuteButton, ShowsMuteWhileHoveredAndOffAndTogglesOnEachPress) {
    WidgetRig rig;
    RecordingListener listener;
    MuteButton* b = nullptr;
    const CRect r(10, 10, 110, 30);
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        // The narrow "I" makes the change of text measurable: "MUTE" has to be more than three
        // times as wide.
        b = new MuteButton(r, &listener, qoredtest::kSwitch, "I", montserrat());
        f.addView(b);
    }));
    auto plain = rig.picture();
    const Ink plainInk = inkIn(*plain, r);
    EXPECT_GT(pixelsNear(*plain, r, 0x848484, 2), 0);
    // The dark colour must be absent at first, or finding it under the pointer would prove
    // nothing.
    EXPECT_EQ(pixelsNear(*plain, r, 0x404040, 2), 0);

    CPoint where = inside(b);
    b->onMouseEntered(where, 0);
    // Entering has to mark the button for redraw, since the hover text appears only when it is
    // drawn again.
    EXPECT_TRUE(b->isDirty());
    auto hovered = rig.picture();
    const Ink hoverInk = inkIn(*hovered, r);
    EXPECT_GT(hoverInk.right - hoverInk.left, 3 * (plainInk.right - plainInk.left));  // "MUTE"
    EXPECT_GT(pixelsNear(*hovered, r, 0x404040, 2), 0);
    EXPECT_EQ(pixelsNear(*hovered, r, 0x848484, 2), 0);

    EXPECT_EQ(b->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(b->getValue(), 1.0f);
    auto on = rig.picture();  // on and hovered: its own text, dark
    const Ink onInk = inkIn(*on, r);
    // The width is back to that of "I", so being on overrides the hover text while the colour
    // stays dark.
    EXPECT_NEAR(onInk.right - onInk.left, plainInk.right - plainInk.left, 1);
    EXPECT_GT(pixelsNear(*on, r, 0x404040, 2), 0);
    b->onMouseExited(where, 0);
    // The colour is dark when the button is hovered or on; here only the second holds.
    EXPECT_GT(pixelsNear(*rig.picture(), r, 0x404040, 2), 0);  // on stays dark

    // Two presses with no release between them give two toggles, so the button does not wait for a
    // mouse up.
    b->onMouseDown(where, kLButton);
    EXPECT_EQ(changesOf(listener), (Changes{{3, 1.0f}, {3, 0.0f}}));
    // Off and no longer hovered, so the first grey returns.
    EXPECT_GT(pixelsNear(*rig.picture(), r, 0x848484, 2), 0);
}

// ---- movie button with modifier clicks -----------------------------------------------------

class ModifierListener : public RecordingListener {
public:
    // Stores the tag and the untouched button mask, so a test can tell which control was clicked
    // and with which modifiers.
    std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) override {
        clicks.emplace_back(control->getTag(), buttons);
        return 1;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> clicks;
};

TEST(MovieButton3, RightOrSuperClicksGoToTheListenerAndLeftPressesToggleRememberingAlt) {
    struct Step {
        std::int32_t buttons;
        CMouseEventResult result;
        float value;
        bool modifierClick;
        bool alt;
    };
    // The steps share one button, so each row's value and alt depend on those before it. The
    // modifier clicks leave the value at 0, the modifier alone without a mouse button is not taken
    // at all, the alt press toggles to 1, and the plain press toggles back to 0 and forgets alt.
    const Step steps[] = {
        {kRButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 0, true, false},
        {kLButton | kApple, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 0, true, false},
        {kApple, kMouseEventNotImplemented, 0, false, false},
        {kLButton | kAlt, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 1, false, true},
        {kLButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 0, false, false},
    };
    WidgetRig rig;
    ModifierListener listener;
    CMovieButton3* b = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        b = new CMovieButton3(CRect(10, 10, 30, 30), &listener, qoredtest::kSwitch, nullptr);
        f.addView(b);
    }));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.buttons);
        // Cleared for each step, so the count below belongs to this press alone.
        listener.clicks.clear();
        listener.changes.clear();
        CPoint where = inside(b);
        EXPECT_EQ(b->onMouseDown(where, s.buttons), s.result);
        EXPECT_EQ(b->getValue(), s.value);
        EXPECT_EQ(listener.clicks.size(), s.modifierClick ? 1u : 0u);
        if (s.modifierClick) {
            // The listener gets the whole mask, modifier bits included, and not just the mouse
            // button.
            EXPECT_EQ(listener.clicks[0].second, s.buttons);
        }
        EXPECT_EQ(b->wasAltPressed(), s.alt);
    }
    // Without a listener a right click is still taken and changes nothing.
    CMovieButton3 alone(CRect(0, 0, 10, 10), nullptr, 1, nullptr);
    CPoint at(5, 5);
    EXPECT_EQ(alone.onMouseDown(at, kRButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(alone.getValue(), 0.0f);
}

}  // namespace
