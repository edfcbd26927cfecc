// The faders: what a press, a drag, a double click and the wheel do to the value and the edit
// gestures (fine drags, the centre detent, snap markers), and what the line faders light: the
// lit part, the bipolar form, the state colours, markers and the deferred resize.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "widgets/LineFader.h"
#include "widgets/nFader.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

constexpr std::int32_t kTag = qoredtest::kLevel;
// This colour has no alpha byte, so it is compared with rgbAt, which masks alpha off. kBack below
// carries its alpha and is compared with the whole pixel.
constexpr std::uint32_t kLit = 0x50A1DD;  // the products' line colour
constexpr std::uint32_t kBack = 0xFF090B0Du;
using Gestures = std::vector<std::string>;

// The factory's vertical and horizontal line faders.
SLineFader* vLineFader(const CRect& r, CControlListener* l, bool bipolar = false) {
    // These flags add up to the style 66, and those of the horizontal fader to 9. The tests that
    // build faders directly pass the plain numbers.
    return new SLineFader(r, l, kTag, nullptr, kBack, kBottom | kVertical, bipolar, 0xFF50A1DDu);
}
SLineFader* hLineFader(const CRect& r, CControlListener* l) {
    return new SLineFader(r, l, kTag, nullptr, kBack, kLeft | kHorizontal, false, 0xFF50A1DDu);
}

// Drops the alpha byte, so that colours written as six hex digits can be compared directly.
std::uint32_t rgbAt(const CDIB& p, int x, int y) {
    return p.getPixel(x, y) & 0xFFFFFFu;
}

// The rows (relative to top) of column x whose pixel is exactly rgb, over height rows.
std::vector<int> rowsOf(const CDIB& p, int x, int top, int height, std::uint32_t rgb) {
    // Rows are counted from the fader's top edge, not from the picture's, so expectations hold
    // wherever the fader stands.
    std::vector<int> rows;
    for (int y = 0; y < height; ++y)
        if (rgbAt(p, x, top + y) == rgb) rows.push_back(y);
    return rows;
}

// Restores the process-wide modifier masks a test changes.
struct ModifierGuard {
    // The masks are read when the guard is built, so it must be declared before the test changes
    // them. The destructor puts them back even when an ASSERT leaves the test early; otherwise
    // later tests in the process would see the changed modifiers.
    std::int32_t def = defaultValueModifier.load();
    std::int32_t fine = fineModifier.load();
    std::int32_t link = linkModifier.load();
    ~ModifierGuard() {
        defaultValueModifier.store(def);
        fineModifier.store(fine);
        linkModifier.store(link);
    }
};

// A rig with one fader at the frame, told to the recording listener.
struct Fixture {
    RecordingListener listener;  // outlives the views: a wheel gesture ends as they go
    WidgetRig rig;
    template <typename Make>
    auto* add(Make make) {
        // decltype does not run make, so the fader is built once, inside the open callback. It
        // also keeps the exact class, which lets tests call the methods of SLineFader or nFaderH
        // without a cast.
        decltype(make()) view = nullptr;
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. A rig that
        // fails to open is reported, and the caller gets whatever view holds, null if make did not
        // run.
        EXPECT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            view = make();
            frame.addView(view);
        }));
        return view;
    }
};

}  // namespace

// ---- constructor rows ----------------------------------------------------------------------

TEST(Faders, TheConstructorsSetStyleRangeDetentAndColoursAsTheirCreatorsExpect) {
    struct Row {
        const char* name;
        // These faders are not added to a frame, so the row owns and deletes them.
        std::unique_ptr<nFader> fader;
        std::int32_t style;
        float range;
        bool detent;
        std::uint32_t lineColour;  // line faders only (0 otherwise)
    };
    Row rows[5];
    // The half pixel in the width of 120.5 would be lost if the constructor cut the range to an
    // integer.
    const CRect v(0, 0, 16, 80), h(0, 0, 120.5f, 16);
    // The range is the length along the fader's axis: the height of 80 for style 66, the width of
    // 120.5 for style 9.
    rows[0] = {"nFader", std::make_unique<nFader>(v, nullptr, 1, nullptr, nullptr, 66, false),
               66,       80,
               false,    0};
    rows[1] = {"nFaderH", std::make_unique<nFaderH>(h, nullptr, 1, nullptr), 9, 120.5f, true, 0};
    rows[2] = {"LineFader", std::make_unique<LineFader>(v, nullptr, 1, nullptr, 66), 66, 80, false,
               0x4E9ACC};
    rows[3] = {"VLineFader", std::unique_ptr<nFader>(vLineFader(v, nullptr)), 66, 80, false, kLit};
    rows[4] = {"LineFader element",
               std::unique_ptr<nFader>(hLineFader(h, nullptr)),
               9,
               120.5f,
               false,
               kLit};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.fader->getStyle(), r.style);
        EXPECT_FLOAT_EQ(r.fader->getHandleRange(), r.range);  // the exact length, not truncated
        EXPECT_EQ(r.fader->hasDetent(), r.detent);
        EXPECT_FALSE(r.fader->getFreeClick());
        EXPECT_FLOAT_EQ(r.fader->getZoomFactor(), 10.0f);
        EXPECT_TRUE(r.fader->getHideMouse());
        EXPECT_FALSE(r.fader->getMIDILearn());
        EXPECT_FALSE(r.fader->isHighlightOn());
        // The first two rows are no line faders, so the cast gives null and their 0 in lineColour
        // is not compared.
        if (auto* line = dynamic_cast<LineFader*>(r.fader.get())) {
            EXPECT_EQ(line->getLineColour(), r.lineColour);
            EXPECT_EQ(line->getMarkerColour(), 0x4A210Cu);
        }
    }
    SLineFader bipolar(v, nullptr, 1, nullptr, kBack, 66, true, 0xFF50A1DDu);
    EXPECT_TRUE(bipolar.isBipolar());
    EXPECT_EQ(bipolar.getBackColour(), kBack);
}

TEST(Faders, MarkerListsReadEachItemsLeadingNumber) {
    struct Case {
        const char* text;
        std::vector<float> markers;
    };
    // Leading commas are skipped, but an empty item after a trailing comma counts as 0, and so
    // does an empty string. Text without a leading number also reads as 0, while "0.3abc" gives
    // 0.3. Only a null pointer gives an empty list.
    const Case cases[] = {
        {nullptr, {}},     {"0.25,", {0.25f, 0.0f}},   {"0.25,0.5,0.75", {0.25f, 0.5f, 0.75f}},
        {",,0.5", {0.5f}}, {"x,0.3abc", {0.0f, 0.3f}}, {"", {0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        nFader fader(CRect(0, 0, 16, 80), nullptr, 1, c.text, nullptr, 66, false);
        EXPECT_EQ(fader.getSnapMarkers(), c.markers);
    }
    SLineFader line(CRect(0, 0, 100, 16), nullptr, 1, nullptr, kBack, 9, false, kLit);
    line.setMarkers("0.25,");
    // A second call adds to the list and does not replace it. These markers are only drawn: the
    // snap list, filled by the constructor, stays empty.
    line.setMarkers("0.5");
    EXPECT_EQ(line.getDrawnMarkers(), (std::vector<float>{0.25f, 0.0f, 0.5f}));
    EXPECT_TRUE(line.getSnapMarkers().empty());
}

// ---- presses ---------------------------------------------------------------------------------

TEST(Faders, ADoubleClickJumpsToThePointInOneGesture) {
    struct Case {
        std::int32_t style;
        CRect size;
        CPoint where;
        float value;
    };
    // The value is the distance from the fader's zero end over its length: (100 - 80) / 80 = 0.25
    // for the vertical one, (95 - 20) / 100 = 0.75 for the horizontal one.
    const Case cases[] = {
        {66, CRect(20, 20, 36, 100), CPoint(28, 80), 0.25f},  // 20 px above the bottom
        {9, CRect(20, 20, 120, 36), CPoint(95, 28), 0.75f},
        {66, CRect(20, 20, 36, 100), CPoint(28, 10), 1.0f},  // above the top: clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fixture fx;
        nFader* fader = fx.add([&] {
            return new nFader(c.size, &fx.listener, kTag, nullptr, nullptr, c.style, false);
        });
        fx.rig.clearHost();
        Gestures atChange;
        // Copies the gestures recorded so far at the moment the change is heard. This proves the
        // order: the edit is already open when the value is reported and closes afterwards.
        fx.listener.onChange = [&](CControl*) { atChange = fx.rig.gestures(); };
        // The handler takes its point by non-const reference, so it gets a copy and not the const
        // table's own point.
        CPoint where = c.where;
        // The whole gesture is over within the press. The return value tells the frame that no
        // moves or release are needed, which is why the test sends none.
        EXPECT_EQ(fader->onMouseDown(where, kLButton | kDoubleClick),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_FLOAT_EQ(fader->getValue(), c.value);
        ASSERT_EQ(fx.listener.changes.size(), 1u);
        EXPECT_EQ(atChange, Gestures{"beginEdit 4"});
        EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 4", "endEdit 4"}));
        EXPECT_FALSE(fader->isDragging());
    }
}

TEST(Faders, TheDefaultClickFollowsTheModifierSetting) {
    ModifierGuard guard;
    struct Case {
        const char* setting;
        std::int32_t click;
        std::int32_t notDefault;  // the other modifier: a plain drag press
    };
    // The setting swaps the two modifiers: with "Off" control resets to the default and alt starts
    // a plain drag, with "On" it is the other way round.
    const Case cases[] = {{"Off", kControl, kAlt}, {"On", kAlt, kControl}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Fixture fx;
        nFader* fader = fx.add([&] {
            return new nFader(CRect(20, 20, 36, 100), &fx.listener, kTag, nullptr, nullptr, 66,
                              false);
        });
        fx.rig.product.plug->settings().setString("ProTools Opt/Shift", c.setting);
        // The stored setting has to be applied before the press, since the faders read the
        // process-wide masks and not the settings.
        fx.rig.editor().applyUiPreferences();
        fader->setDefaultValue(0.5f);
        fader->setValue(0.9f);
        fx.rig.clearHost();
        // This point stands for (100 - 30) / 80 = 0.875. The default of 0.5, the old value of 0.9
        // and a jump to the pointer can therefore be told apart.
        CPoint where(28, 30);
        EXPECT_EQ(fader->onMouseDown(where, kLButton | c.click),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
        EXPECT_FLOAT_EQ(fader->getValue(), 0.5f);
        ASSERT_EQ(fx.listener.changes.size(), 1u);
        EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 4", "endEdit 4"}));
        EXPECT_FALSE(fader->isDragging());

        // The other modifier starts a drag and leaves the value where it is.
        fader->setValue(0.9f);
        // The press is relative: the value stays at 0.9 although the pointer stands at 0.875.
        EXPECT_EQ(fader->onMouseDown(where, kLButton | c.notDefault), kMouseEventHandled);
        EXPECT_TRUE(fader->isDragging());
        EXPECT_NEAR(fader->getValue(), 0.9f, 1e-6);
        fader->onMouseUp(where, 0);
    }
}

TEST(Faders, ADragMovesOneRangePerRangePixelsAndTheFineModifierATenthWithoutJumps) {
    Fixture fx;
    nFader* fader = fx.add([&] {
        return new nFader(CRect(20, 20, 36, 100), &fx.listener, kTag, nullptr, nullptr, 66, false);
    });
    fader->setValue(0.5f);
    fx.rig.clearHost();
    CPoint where(28, 60);
    EXPECT_EQ(fader->onMouseDown(where, kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(fader->getValue(), 0.5f);  // the press reproduces the value
    EXPECT_TRUE(fader->isDragging());
    EXPECT_EQ(fx.rig.gestures(), Gestures{"beginEdit 4"});

    CPoint up(28, 50);  // 10 of 80 pixels up
    fader->onMouseMoved(up, kLButton);
    // 10 / 80 = 0.125 on top of 0.5.
    EXPECT_FLOAT_EQ(fader->getValue(), 0.625f);
    CPoint still(28, 50);
    // The pointer has not moved, only the modifier has. Without a new anchor the 10 pixels already
    // travelled would be counted again at a tenth, and the value would drop to about 0.51.
    fader->onMouseMoved(still, kLButton | kShift);  // fine pressed: re-anchors, no jump
    EXPECT_FLOAT_EQ(fader->getValue(), 0.625f);
    CPoint fineUp(28, 42);  // 8 pixels more, a tenth as fast
    fader->onMouseMoved(fineUp, kLButton | kShift);
    // 8 / 80 = 0.1, and a tenth of that is 0.01 on top of 0.625.
    EXPECT_NEAR(fader->getValue(), 0.635f, 1e-6);
    const float beforeRelease = fader->getValue();
    fader->onMouseMoved(fineUp, kLButton);  // fine released: no jump either
    EXPECT_NEAR(fader->getValue(), beforeRelease, 1e-6);
    CPoint more(28, 34);
    fader->onMouseMoved(more, kLButton);
    // Back at full speed, the same 8 pixels count 0.1, measured from where the modifier was
    // released.
    EXPECT_NEAR(fader->getValue(), beforeRelease + 0.1f, 1e-6);

    // Outside the frame the pointer goes back to where it was hidden and the drag re-anchors
    // there: the value stays, and the next move inside counts from the press point.
    const float held = fader->getValue();
    const std::size_t heardBefore = fx.listener.changes.size();
    CPoint outside(28, -50);
    EXPECT_EQ(fader->onMouseMoved(outside, kLButton), kMouseEventHandled);
    EXPECT_FLOAT_EQ(fader->getValue(), held);
    // The move outside is handled but not reported to the listener.
    EXPECT_EQ(fx.listener.changes.size(), heardBefore);
    CPoint back(28, 52);  // 8 px above the press point (60); the anchor keeps whole pixels
    fader->onMouseMoved(back, kLButton);
    // held is about 0.735, or 58.8 pixels, and the anchor keeps 58. With the 8 pixels moved that
    // makes 66 / 80 = 0.825, not 0.835.
    EXPECT_NEAR(fader->getValue(), (float(int(held * 80)) + 8) / 80, 1e-6);
    more = back;

    // A move without the button stops the drag but not the edit; the release ends it.
    fader->onMouseMoved(more, 0);
    EXPECT_FALSE(fader->isDragging());
    EXPECT_EQ(fx.rig.gestures(), Gestures{"beginEdit 4"});
    fader->onMouseUp(more, 0);
    EXPECT_EQ(fader->getDragMode(), 0);
    EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 4", "endEdit 4"}));

    // A fine press starts without moving; a right press opens an edit that moves nothing, and
    // its release closes it.
    const std::size_t heard = fx.listener.changes.size();
    CPoint p(28, 70);
    // The cast gives both items of the braced list the same type, which the range-for needs to
    // deduce it.
    for (std::int32_t buttons : {kLButton | kShift, std::int32_t(kRButton)}) {
        SCOPED_TRACE(buttons);
        // Each round starts from an empty host record, so the expected lists hold only the gesture
        // of that button.
        fx.rig.clearHost();
        EXPECT_EQ(fader->onMouseDown(p, buttons), kMouseEventHandled);
        EXPECT_EQ(fx.rig.gestures(), Gestures{"beginEdit 4"});
        fader->onMouseUp(p, 0);
        EXPECT_EQ(fx.listener.changes.size(), heard);
        EXPECT_EQ(fx.rig.gestures(), (Gestures{"beginEdit 4", "endEdit 4"}));
    }
    // The middle button is refused, so it opens no edit and needs no release.
    EXPECT_EQ(fader->onMouseDown(p, kMButton), kMouseEventNotHandled);
}

TEST(Faders, TheCentreDetentHoldsHalfOverAFifthOfTheTravel) {
    // 120 wide: the detent's drag range is 100 pixels, the press anchors with 120.
    struct Case {
        float f;  // drag fraction of the shortened range from value 0
        float value;
    };
    // Up to 0.5 the value follows the drag. From 0.5 to 0.7 it holds at 0.5, and beyond that it
    // runs 0.2 behind: 0.9 gives 0.7. The full value therefore takes a drag of 1.2, which is 120
    // pixels.
    const Case cases[] = {{0.3f, 0.3f}, {0.5f, 0.5f}, {0.6f, 0.5f},
                          {0.7f, 0.5f}, {0.9f, 0.7f}, {1.2f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        Fixture fx;
        nFaderH* fader = fx.add(
            [&] { return new nFaderH(CRect(20, 20, 140, 36), &fx.listener, kTag, nullptr); });
        // The press lies 10 pixels inside the fader while the value is still 0, so the results
        // depend on the distance dragged and not on where the drag began.
        CPoint where(30, 28);
        fader->onMouseDown(where, kLButton);
        CPoint to(30 + c.f * 100.0f, 28);
        fader->onMouseMoved(to, kLButton);
        EXPECT_NEAR(fader->getValue(), c.value, 1e-5);
        fader->onMouseUp(to, 0);
    }
    Fixture fx;
    nFaderH* fader =
        fx.add([&] { return new nFaderH(CRect(20, 20, 140, 36), &fx.listener, kTag, nullptr); });
    fader->setValue(0.3f);
    CPoint where(60, 28);
    fader->onMouseDown(where, kLButton);
    // The press alone moves the value. It anchors at 0.3 * 120 = 36 pixels, and reading those back
    // over the shortened range of 100 gives 0.36. The change is reported at once.
    EXPECT_NEAR(fader->getValue(), 0.36f, 1e-5);
    ASSERT_EQ(fx.listener.changes.size(), 1u);
    fader->onMouseUp(where, 0);
}

TEST(Faders, SnapMarkersCatchTheThirdModifierDragAndTheAltWheel) {
    ModifierGuard guard;
    // Makes alt the third modifier, the one that turns a drag into a snapping drag. The guard
    // above undoes this.
    linkModifier.store(kAlt);
    Fixture fx;
    nFader* fader = fx.add([&] {
        return new nFader(CRect(20, 20, 120, 36), &fx.listener, kTag, "0.25,0.5,0.75", nullptr, 9,
                          false);
    });
    CPoint where(20, 28);
    fader->onMouseDown(where, kLButton | kAlt);
    CPoint to(80, 28);  // 0.6
    fader->onMouseMoved(to, kLButton | kAlt);
    // The pointer stands at 60 of 100 pixels. The marker at 0.5 is 0.1 away and the one at 0.75 is
    // 0.15 away, so the nearer one wins.
    EXPECT_FLOAT_EQ(fader->getValue(), 0.5f);
    fader->onMouseUp(to, 0);

    struct Step {
        float from;
        float distance;
        float to;
    };
    // With alt the wheel goes to the next marker in its direction, from a marker as well as from
    // between two. At the last marker on either side it stays put instead of wrapping round or
    // running to the end of the range.
    const Step steps[] = {
        {0.5f, 1, 0.75f}, {0.6f, -1, 0.5f}, {0.75f, 1, 0.75f}, {0.25f, -1, 0.25f}, {0.3f, 1, 0.5f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.from);
        fader->setValue(s.from);
        EXPECT_TRUE(fader->onWheel(where, s.distance, kAlt));
        EXPECT_FLOAT_EQ(fader->getValue(), s.to);
    }
    fader->setValue(0.5f);
    fader->onWheel(where, 1.0f, 0);
    EXPECT_FLOAT_EQ(fader->getValue(), 0.6f);  // the wheel increment 0.1
    // Shift makes the wheel step fine too: a tenth of 0.1, so 0.6 becomes 0.61.
    fader->onWheel(where, 1.0f, kShift);
    EXPECT_FLOAT_EQ(fader->getValue(), 0.61f);
}

// ---- line faders -----------------------------------------------------------------------------

TEST(LineFaders, TheLitPartRunsFromTheBottomToTheValue) {
    struct Case {
        float value;
        int firstLitRow;  // -1: none lit
    };
    // The first lit row is 80 minus 80 times the value: 0.25 gives 80 - 20 = 60.
    const Case cases[] = {{0.5f, 40}, {0.0f, -1}, {1.0f, 0}, {0.25f, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fixture fx;
        SLineFader* f = fx.add([&] { return vLineFader(CRect(20, 20, 36, 100), &fx.listener); });
        f->setValue(c.value);
        const auto pic = fx.rig.picture();
        const std::vector<int> lit = rowsOf(*pic, 28, 20, 80, kLit);
        const std::vector<int> dark = rowsOf(*pic, 28, 20, 80, 0x4A4A4A);
        if (c.firstLitRow < 0) {
            EXPECT_TRUE(lit.empty());
            // Lines stand on every second row, so 80 rows hold 40 of them, and at value 0 they are
            // all unlit.
            EXPECT_EQ(dark.size(), 40u);
        } else {
            ASSERT_FALSE(lit.empty());
            EXPECT_EQ(lit.front(), c.firstLitRow);
            // Lit and unlit lines share the same grid. At 0.25 the 20 rows from 60 down hold 10
            // lit lines, and the 60 rows above hold 30 dark ones.
            EXPECT_EQ(int(lit.size()), (80 - c.firstLitRow) / 2);
            EXPECT_EQ(int(dark.size()), c.firstLitRow / 2);
        }
        EXPECT_EQ(pic->getPixel(28, 21), kBack);  // between the lines: the back colour
    }
}

TEST(LineFaders, ABipolarFaderLightsFromTheMiddleAndItsCentreMarkAtTheDefault) {
    struct Case {
        float value;
        int litFrom, litTo;  // rows (inclusive) lit besides the centre mark; -1 none
    };
    // The value's row is 80 minus 80 times the value, and the lines between it and the middle row
    // 40 are lit. At 0.25 that runs from 40 to 58, just before row 60; at 0.75 from 20 to 40.
    const Case cases[] = {{0.5f, -1, -1}, {0.25f, 40, 58}, {0.75f, 20, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fixture fx;
        SLineFader* f =
            fx.add([&] { return vLineFader(CRect(20, 20, 36, 100), &fx.listener, true); });
        // The centre mark is tied to the default value, so the default must be 0.5 for the mark to
        // fall on row 40.
        f->setDefaultValue(0.5f);
        f->setValue(c.value);
        const auto pic = fx.rig.picture();
        std::vector<int> expected;
        if (c.litFrom < 0)
            expected = {40};  // the centre mark alone
        else
            for (int y = c.litFrom; y <= c.litTo; y += 2) expected.push_back(y);
        EXPECT_EQ(rowsOf(*pic, 28, 20, 80, kLit), expected);
    }
    // The horizontal form.
    Fixture fx;
    SLineFader* f = fx.add([&] {
        return new SLineFader(CRect(20, 20, 120, 36), &fx.listener, kTag, nullptr, kBack, 9, true,
                              0xFF50A1DDu);
    });
    f->setDefaultValue(0.5f);
    f->setValue(0.2f);
    const auto pic = fx.rig.picture();
    std::vector<int> lit;
    for (int x = 0; x < 100; ++x)
        if (rgbAt(*pic, 20 + x, 28) == kLit) lit.push_back(x);
    ASSERT_FALSE(lit.empty());
    // 0.2 of 100 pixels is column 20, where the lit part begins. It runs right to the middle,
    // where the mark on column 50 is the last lit one.
    EXPECT_EQ(lit.front(), 20);
    EXPECT_EQ(lit.back(), 50);  // the centre mark
}

TEST(LineFaders, StateColoursLightTheLinesAndADisabledFaderIgnoresTheMouse) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*set)(LineFader&);
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"plain", [](LineFader&) {}, kLit},
        {"disabled", [](LineFader& f) { f.setDisabled(true); }, 0x808080},
        {"learn", [](LineFader& f) { f.setMIDILearn(true); }, 0x609648},
        {"linked", [](LineFader& f) { f.setLinked(true); }, 0x858132},
        {"learn wins over linked",
         [](LineFader& f) {
             f.setLinked(true);
             f.setMIDILearn(true);
         },
         0x609648},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        SLineFader* f = fx.add([&] { return vLineFader(CRect(20, 20, 36, 100), &fx.listener); });
        // At full value every line is lit, so a state colour must show up on all 40 lines and none
        // may keep the old one.
        f->setValue(1.0f);
        fx.rig.picture();  // the faces exist in the plain colour first
        c.set(*f);
        const auto pic = fx.rig.picture();
        EXPECT_EQ(rowsOf(*pic, 28, 20, 80, c.colour).size(), 40u);
    }
    Fixture fx;
    SLineFader* f = fx.add([&] { return vLineFader(CRect(20, 20, 36, 100), &fx.listener); });
    f->setDisabled(true);
    fx.rig.clearHost();
    CPoint where(28, 60);
    // A disabled fader still swallows the press but asks for no moves or release, and it opens no
    // edit. The wheel, by contrast, is refused.
    EXPECT_EQ(f->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(f->onWheel(where, 1.0f, 0));
    EXPECT_TRUE(fx.listener.changes.empty());
    EXPECT_TRUE(fx.rig.gestures().empty());

    // The plain line fader rebuilds its faces the same way.
    LineFader plain(CRect(0, 0, 16, 80), nullptr, 1, nullptr, 66);
    plain.setLinked(true);
    // There is no frame and so no draw here, and the faces are built by a direct call. The state
    // colour goes into the value face only; the track face keeps its grey.
    plain.rebuildFaces();
    EXPECT_EQ(plain.getValueFace()->getPixel(8, 0) & 0xFFFFFFu, 0x858132u);
    EXPECT_EQ(plain.getTrackFace()->getPixel(8, 0) & 0xFFFFFFu, 0x4A4A4Au);
}

TEST(LineFaders, MarkersOnAVerticalFaderCountFromTheBottom) {
    Fixture fx;
    SLineFader* f = fx.add([&] { return vLineFader(CRect(20, 20, 36, 100), &fx.listener); });
    f->setMarkers("0.25");
    f->setValue(0.25f);
    const auto pic = fx.rig.picture();
    // The marker bar (3 thick at row 60.5) sits where 0.25 lights, drawn on both faces.
    EXPECT_EQ(rgbAt(*pic, 28, 80), 0x4A210Cu);
    EXPECT_EQ(rgbAt(*pic, 20 + 15, 80), 0x4A210Cu);
    std::vector<int> lit = rowsOf(*pic, 28, 20, 80, kLit);
    ASSERT_FALSE(lit.empty());
    // The value 0.25 alone would light from row 60. The bar covers rows 59 to 61, so the next line
    // on the even grid is row 62.
    EXPECT_EQ(lit.front(), 62);  // the lit lines start below the marker

    Fixture hx;
    SLineFader* h = hx.add([&] { return hLineFader(CRect(20, 20, 120, 36), &hx.listener); });
    h->setMarkers("0.25");
    const auto hp = hx.rig.picture();
    // Horizontally the marker counts from the left: 20 + 25 = 45.
    EXPECT_EQ(rgbAt(*hp, 45, 28), 0x4A210Cu);
}

TEST(LineFaders, ANewSizeWaitsForTheNextDrawButIsReadAtOnce) {
    Fixture fx;
    SLineFader* f = fx.add([&] { return vLineFader(CRect(20, 20, 36, 100), &fx.listener); });
    f->setValue(1.0f);
    fx.rig.picture();
    const CRect moved(60, 20, 76, 60);
    f->setViewSize(moved);
    // Both getters already answer with the waiting size, while the qualified CView call further
    // down goes past the override to the size the base class still holds.
    EXPECT_EQ(f->getViewSize(), moved);
    CRect read;
    EXPECT_EQ(f->getViewSize(read), moved);
    EXPECT_TRUE(f->isSizePending());
    // While a size is waiting, the fader claims to need an update even for a rectangle far away
    // from it. Without that, a redraw elsewhere would pass it by and the new size could stay
    // pending. Once the size is taken, the same question gets false.
    EXPECT_TRUE(f->checkUpdate(CRect(300, 300, 310, 310)));
    EXPECT_EQ(f->CView::getViewSize(), CRect(20, 20, 36, 100));  // the kit still has the old one
    // The drag range belongs to the size in use, so it stays 80 until the draw and becomes 40
    // along with the new rectangle.
    EXPECT_FLOAT_EQ(f->getHandleRange(), 80.0f);
    fx.rig.picture();  // the draw that takes the size (clipped to the old place) ...
    EXPECT_FALSE(f->isSizePending());
    EXPECT_EQ(f->CView::getViewSize(), moved);
    EXPECT_FLOAT_EQ(f->getHandleRange(), 40.0f);
    const auto pic = fx.rig.picture();  // ... and the redraw it asked for
    // The new height of 40 has room for 20 lines, all lit at value 1.
    EXPECT_EQ(rowsOf(*pic, 68, 20, 40, kLit).size(), 20u);
    // A point at the foot of the old place is black again, so the redraw also covers the area the
    // fader has left.
    EXPECT_EQ(rgbAt(*pic, 28, 99), 0u);
    EXPECT_EQ(f->getTrackFace()->getHeight(), 40);
    EXPECT_FALSE(f->checkUpdate(CRect(300, 300, 310, 310)));

    // applyPendingSize takes the size at once; scaleRange multiplies the range.
    LineFader plain(CRect(0, 0, 16, 80), nullptr, 1, nullptr, 66);
    // The new rectangle is wide and flat, but the style stays 66. The faces follow the rectangle,
    // and the range follows its height of 16.
    plain.applyPendingSize(CRect(0, 0, 100, 16));
    EXPECT_EQ(plain.CView::getViewSize(), CRect(0, 0, 100, 16));
    EXPECT_EQ(plain.getTrackFace()->getWidth(), 100);
    EXPECT_EQ(plain.getTrackFace()->getHeight(), 16);
    EXPECT_FLOAT_EQ(plain.getHandleRange(), 16.0f);  // still vertical: the height
    // The scaled range is also the return value: 16 * 3 = 48.
    EXPECT_FLOAT_EQ(plain.scaleRange(3.0f), 48.0f);
}

TEST(LineFaders, AZeroSizedFaderDrawsNothingAndMakesNoFaces) {
    Fixture fx;
    // The top and bottom are both 20, so there is no height to build a bitmap for. Both faces stay
    // null, and callers of the getters have to expect that.
    SLineFader* f = fx.add([&] { return vLineFader(CRect(20, 20, 36, 20), &fx.listener); });
    f->setValue(1.0f);
    const auto pic = fx.rig.picture();
    EXPECT_EQ(f->getTrackFace(), nullptr);
    EXPECT_EQ(f->getValueFace(), nullptr);
    // The frame's black shows at the fader's corner even though the value is 1.
    EXPECT_EQ(pic->getPixel(28, 20), 0xFF000000u);
}

TEST(LineFaders, SetBipolarLatchesAndKeepsTheFirstSavedDefault) {
    SLineFader f(CRect(0, 0, 100, 16), nullptr, 1, nullptr, kBack, 9, false, kLit);
    f.setDefaultValue(0.2f);
    // The first call saves the old default of 0.2 and sets the default to 0.5, the middle.
    f.setBipolar();
    EXPECT_TRUE(f.isBipolar());
    EXPECT_FLOAT_EQ(f.getSavedDefault(), 0.2f);
    EXPECT_FLOAT_EQ(f.getDefaultValue(), 0.5f);
    f.setDefaultValue(0.7f);
    // The second call does nothing: it would otherwise overwrite the saved 0.2 with 0.7 and put
    // the default back to 0.5.
    f.setBipolar();
    EXPECT_FLOAT_EQ(f.getSavedDefault(), 0.2f);
    EXPECT_FLOAT_EQ(f.getDefaultValue(), 0.7f);

    // The constructor's flag only sets the drawing.
    SLineFader drawn(CRect(0, 0, 100, 16), nullptr, 1, nullptr, kBack, 9, true, kLit);
    // Nothing was saved apart from the default in use, so the two are equal, unlike after
    // setBipolar.
    EXPECT_FLOAT_EQ(drawn.getDefaultValue(), drawn.getSavedDefault());
}

// ---- handle --------------------------------------------------------------------------------

TEST(Faders, TheHandleShowsTheLastSetValueAndNoneInMidiLearn) {
    Fixture fx;
    CDIB* handle = new CDIB(16, 10, false);
    // An opaque colour that differs from the black frame, so a single pixel tells whether the
    // handle is there.
    handle->fill(0xFFFF0000u);
    nFader* fader = fx.add([&] {
        return new nFader(CRect(20, 20, 36, 100), &fx.listener, kTag, nullptr, handle, 66, false);
    });
    handle->forget();  // the fader keeps it
    fader->setValue(0.0f);
    auto pic = fx.rig.picture();
    // The handle is 10 high, so at value 0 it covers 90 to 100 and at value 1 it covers 20 to 30.
    // The probes at 95 and 25 hit the middle of each place.
    EXPECT_EQ(pic->getPixel(28, 95), 0xFFFF0000u);  // value 0: the handle at the bottom
    fader->setMIDILearn(true);
    pic = fx.rig.picture();
    // MIDI learn hides the handle without touching the value, so the black frame shows where it
    // stood.
    EXPECT_EQ(pic->getPixel(28, 95), 0xFF000000u);
    fader->setMIDILearn(false);
    fader->setValue(1.0f);
    pic = fx.rig.picture();
    EXPECT_EQ(pic->getPixel(28, 25), 0xFFFF0000u);
    // The old place must be black as well, which shows that the handle has moved and was not drawn
    // a second time.
    EXPECT_EQ(pic->getPixel(28, 95), 0xFF000000u);
}
