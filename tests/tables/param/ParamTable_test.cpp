// The parameter tables on the rack's own plug-in object: which control each parameter column
// makes, the per-row tags, values and defaults the cells take from the device model, the link
// states, the selection reports and the press rule of the single-selection tables.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TableTestEditor.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "rack/Plug.h"
#include "rack/PlugTestModel.h"
#include "rack/PlugTestSupport.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "tables/ParamTableProduct.h"
#include "tables/TobraceTable.h"
#include "widgets/CNameTTText.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DynamicMenu.h"
#include "widgets/FlatButton.h"
#include "widgets/LineFader.h"
#include "widgets/nOptionMenu.h"

using namespace tobrace;

namespace {

// Casts away const because TobraceTable's constructor takes the font as a non-const pointer. The
// tables in this fixture all get the same font object.
TrueTypeFont* font() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// Also the text colour a row number is expected to have when its row is neither selected nor in a
// link group.
constexpr std::uint32_t kColumnColour = 0xff808080u;
// Expected colour of a linked part's row number. It is compared as a whole 32-bit value, so the
// zero top byte, unlike the 0xff of the column colour, is part of the expectation.
constexpr std::uint32_t kLinkColour = 0x858132u;

// A column as the editor adds it.
struct Col {
    // One of the kColumn... kinds; make() picks the add call from it. A kind without a branch
    // there adds no column but still takes up its width.
    std::int32_t kind;
    // The tag of row 0's cell, or -1 for a column without a parameter. The table derives the other
    // rows' tags from it.
    std::int32_t tag;
    // Width 0 is a legal column that makes no cell, so the cell positions behind it are one less
    // than the column positions.
    float width = 40.0f;
};

// Fixture that builds a real table in a test frame over a real plug-in object. Tests set the
// plug-in and the rig's state first, call make(), then look at the cells. The frame, the table and
// the editor state belong to one rig, so replacing the rig starts over with an empty editor while
// the plug-in keeps its parameters and links.
class ParamTableTest : public plugtest::PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        // An ASSERT that fails in the base SetUp() returns from that function alone, so the result
        // has to be asked for here before building on it. plug and rig then stay null, which
        // TearDown() tolerates.
        if (HasFatalFailure()) return;
        plug = plugtest::makeTestPlug();
        rig = std::make_unique<tabletest::TableRig>();
    }
    void TearDown() override {
        // The rig goes first because its table was given pointers to the plug-in and to the
        // listener. Both are still alive here; left to member destruction, the listener, declared
        // last of the three, would go before the rig.
        rig.reset();
        plug.reset();
        PlugTest::TearDown();
    }

    // A table at x 0 of the frame with the columns side by side (from left 0), laid out now.
    TobraceTable* make(std::int32_t tag, std::int32_t mode, std::int32_t stride,
                       const std::vector<Col>& columns, std::int32_t rows = 16,
                       std::int32_t selectionTag = kGUISelectedPart) {
        // EXPECT rather than ASSERT, since the ASSERT macros need a function that returns void and
        // this one returns the table.
        EXPECT_TRUE(rig->open([&](qoredtest::TestEditor& ed, CFrame& f) {
            table = new TobraceTable(CRect(0, 0, 900, 460), &f, tag, &listener, &ed, font(), 16,
                                     mode, stride, selectionTag, plug.get());
            f.addView(table);
        }));
        // Running left edge: widths 40, 100, 40 place the columns at 0, 40 and 140.
        float left = 0.0f;
        for (const Col& c : columns) {
            // The current count is the index behind the last column, so each call appends.
            const std::int32_t at = table->getColumnCount();
            if (c.kind == kColumnRowNumberFrom1)
                table->addRowNumberColumn(at, left, c.width, kColumnColour, 1, false);
            else if (c.kind == kColumnValueText)
                table->addValueTextColumn(at, left, c.width, c.tag, false, kColumnColour,
                                          0xff4ca0dfu, 1, false);
            else if (c.kind == kColumnNameText)
                table->addNameTextColumn(at, left, c.width, c.tag, false, kColumnColour, 0, false);
            else if (c.kind == kColumnLabel)
                table->addLabelColumn(at, left, c.width, kColumnColour, 0, "TEXT", false);
            else if (c.kind == kColumnOnOff)
                table->addOnOffColumn(at, left, c.width, c.tag, false, kColumnColour, kColumnColour,
                                      false);
            else if (c.kind == kColumnLink)
                table->addLinkColumn(at, left, c.width, c.tag, false, kColumnColour, kColumnColour,
                                     false);
            else if (c.kind == kColumnMenu)
                table->addMenuColumn(at, left, c.width, c.tag, "A\\nB", kColumnColour, 0, false);
            else if (c.kind == kColumnKickButton)
                table->addKickButtonColumn(at, left, c.width, c.tag, "K", kColumnColour, 0, false);
            else if (c.kind == kColumnRowNumberFrom0)
                table->addRowNumberColumn(at, left, c.width, kColumnColour, 1, true);
            // A negative width counts as 0 here, so it cannot pull the next column to the left.
            left += std::max(c.width, 0.0f);
        }
        // The row count has to be set before the layout request below, which builds the rows and
        // their cells. Tests fetch cells straight after make() without drawing first.
        table->setRowCount(rows);
        table->invalidateRows(false, true);
        return table;
    }

    // Takes the index of the row object, which stays the same even when the object is given
    // another data row with setRowNumber().
    nTableRow* row(std::int32_t r) { return table->getRowObject(r); }
    // Here i counts cells, not columns: with a zero-width column 1, column 2 is cell 1. at()
    // throws on a missing cell instead of reading past the end.
    CView* cell(std::int32_t r, std::size_t i) { return row(r)->getCells().at(i); }
    template <class T>
    T* cellAs(std::int32_t r, std::size_t i) {
        // Gives null when the cell is of another class, which is how the tests check the kind of
        // control. It also accepts derived classes, so a test that must exclude one needs a second
        // cast that fails.
        return dynamic_cast<T*>(cell(r, i));
    }
    // Sets a parameter in normalized form and reads it back, so a test does not go on to blame the
    // table for a value the plug-in did not keep. The ASSERT leaves this helper, not the calling
    // test. The id is the full one, with the row's offset already added.
    void setNormalized(std::int32_t id, float v) {
        plug->setParameterAutomated(id, v);
        ASSERT_FLOAT_EQ(plug->getParameter(id), v) << id;
    }

    // Outlives each rig of a test, so links and values set for one case are still there for the
    // next.
    std::unique_ptr<tobrace::Plug> plug;
    std::unique_ptr<tabletest::TableRig> rig;
    // Collects the changes the controls and the table report. Tests clear it after make() to leave
    // out whatever building the table reported.
    widgettest::RecordingListener listener;
    // Set by make() or by a test's own open callback, and handed to the frame with addView(). It
    // belongs to the current rig: after the rig is replaced it must be set again before use.
    TobraceTable* table = nullptr;
};

// ---- which control each column makes --------------------------------------------------------

enum class Expect { Fader, Bipolar, TwoState, Enable, MuteSolo, Link, Menu, NameMenu, Text };

// One expected pairing of a column tag with the control it makes. The two texts stay null for the
// kinds that check none.
struct KindCase {
    std::int32_t tag;
    Expect kind;
    const char* off = nullptr;  // two-state texts, mute/solo letter
    const char* on = nullptr;
};

// The list behind two tests: one checks the control each tag makes, the other that a renumbered
// row gets the right tags. Part, drum key and layer tags are mixed on purpose, since a column's
// control follows from its tag and not from the table it stands in.
std::vector<KindCase> kindCases() {
    std::vector<KindCase> cases;
    auto add = [&](Expect e, std::initializer_list<std::int32_t> tags) {
        // Leaves both texts null, so kinds whose texts are compared are pushed one by one below
        // instead.
        for (std::int32_t t : tags) cases.push_back({t, e});
    };
    add(Expect::Fader,
        {kPart1Vol, kPart1Expression, kDrumKey1Vol, kLayer1GlideTime, kLayer1PitchLFOAmt,
         kLayer1Filt1Cutoff, kLayer1Filt1Env2Amt, kLayer1Filt2Cutoff, kLayer1Filt2Env2Amt,
         kLayer1WaveformStart, kLayer1RoloffSlope, kLayer1NoiseRate, kLayer1LFODepth,
         kLayer1LFORate, kLayer1LFODelay, kLayer1LFOPhase});
    // The span from attack time to key scale is measured on envelope 1 and applied to all three,
    // both ends included. This relies on the three envelopes numbering their parameters in the
    // same order.
    for (std::int32_t first : {kLayer1Env1AtkTime, kLayer1Env2AtkTime, kLayer1Env3AtkTime})
        for (std::int32_t t = first; t <= first + (kLayer1Env1KeyScale - kLayer1Env1AtkTime); ++t)
            cases.push_back({t, Expect::Fader});
    add(Expect::Bipolar, {kPart1Pan,
                          kPart1LFORate,
                          kPart1LFODepth,
                          kPart1LFODelay,
                          kPart1FiltCufoff,
                          kPart1AEnvAtk,
                          kPart1AEnvDec,
                          kPart1AEnvRel,
                          kPart1FEnvAtk,
                          kPart1FEnvDec,
                          kPart1FEnvRel,
                          kPart1AmpFiltVelSens,
                          kPart1GlideTime,
                          kDrumKey1Pan,
                          kDrumKey1TuningShift,
                          kLayer1Pan,
                          kLayer1PitchEnv1Amt,
                          kLayer1PitchModAmt,
                          kLayer1Filt1ModAmt,
                          kLayer1Filt2ModAmt,
                          kLayer1WaveformShiftAmt,
                          kLayer1WaveformModAmt,
                          kLayer1AmpModAmt,
                          kLayer1PanModAmt,
                          kLayer1Env1RlsModAmt,
                          kLayer1Env2RlsModAmt,
                          kLayer1Env3RlsModAmt,
                          kLayer1LFODepthModAmt,
                          kLayer1LFORateModAmt});
    // Takes in every id from the first to the last, so a parameter numbered between them is also
    // expected to be an OFF/ON switch.
    for (std::int32_t t = kPart1ProgRcv; t <= kPart1Ctrl4Rcv; ++t)
        cases.push_back({t, Expect::TwoState, "OFF", "ON"});
    for (std::int32_t t : {kPart1VolInvert, kLayer1GlideMode, kLayer1FilterLink, kLayer1PBEnable,
                           kLayer1SustainEnable, kLayer1LFORetrigger, kLayer1NoiseSync})
        cases.push_back({t, Expect::TwoState, "OFF", "ON"});
    // The first text belongs to the off state and the second to the on state; swapping them would
    // describe a switch that reads the wrong way round.
    cases.push_back({kLayer1TrigMode, Expect::TwoState, "KEY UP", "KEY DOWN"});
    cases.push_back({kLayer1VoiceMode, Expect::TwoState, "POLY", "MONO"});
    cases.push_back({kLayer1WaveformDir, Expect::TwoState, "FORWARD", "BACKWARD"});
    add(Expect::Enable, {kPart1Enable, kLayer1Enable});
    // The letter goes into the off text, where the check compares it with the flat button's single
    // text.
    cases.push_back({kPart1Mute, Expect::MuteSolo, "M"});
    cases.push_back({kLayer1Mute, Expect::MuteSolo, "M"});
    cases.push_back({kPart1Solo, Expect::MuteSolo, "S"});
    cases.push_back({kLayer1Solo, Expect::MuteSolo, "S"});
    add(Expect::Link, {kPart1LinkGrp, kLayer1LinkGrp, kPart1ParamLink, kLayer1ParamLink});
    // These open a DynamicMenu, while the plain menus below are nOptionMenus with a fixed entry
    // for each value.
    add(Expect::NameMenu, {kPart1PatchName, kLayer1Waveform, kDrumKey1PatchName});
    add(Expect::Menu, {kPart1PitchTable,     kPart1PBUpRange,      kPart1PBDownRange,
                       kPart1LFONoiseSync,   kPart1PressureMode,   kPart1GlideMode,
                       kPart1FXBus,          kDrumKey1FXBus,       kLayer1KeyTrack,
                       kLayer1Filt1KbdTrack, kLayer1Filt2KbdTrack, kLayer1PitchModSrc,
                       kLayer1Filt1ModSrc,   kLayer1Filt2ModSrc,   kLayer1WaveformModSrc,
                       kLayer1AmpModSrc,     kLayer1PanModSrc,     kLayer1LFODepthModSrc,
                       kLayer1LFORateModSrc, kLayer1FilterMode,    kLayer1WaveformShiftMode,
                       kLayer1RoloffMode,    kLayer1LFOTimebase,   kLayer1Env1Mode,
                       kLayer1Env2Mode,      kLayer1Env3Mode,      kLayer1Env1VelCurve,
                       kLayer1Env2VelCurve,  kLayer1Env3VelCurve,  kLayer1LFOWave});
    // A column without a parameter, tag -1, still makes a value text. Similar names do not imply
    // similar controls: the layer volume is a text here, while the part volume is a fader above.
    add(Expect::Text, {-1,
                       kPart1MIDIChan,
                       kPart1Bank,
                       kPart1Prog,
                       kPart1SemiShift,
                       kPart1FineTune,
                       kPart1OctShift,
                       kPart1DelayOffset,
                       kPart1KeyRangeLo,
                       kPart1KeyRangeHi,
                       kPart1VelRangeLo,
                       kPart1VelRangeHi,
                       kPart1VelMode,
                       kDrumKey1Bank,
                       kDrumKey1Prog,
                       kLayer1UseLayer,
                       kLayer1Vol,
                       kLayer1Semi,
                       kLayer1Fine,
                       kLayer1KeyGroup});
    return cases;
}

// The plain range of a device parameter in the rack's parameter table.
std::int32_t plainRange(std::int32_t id) {
    // The id indexes the table directly, so it must be a device parameter's; callers with other
    // tags have to check first.
    const ParamInfo& info = rackParamTable()[id];
    // The distance between the ends, not the number of values: a parameter from 0 to 3 gives 3 and
    // needs 4 menu entries, and a two-state switch gives 1.
    return std::int32_t(info.max - info.min);
}

// Every listed column tag makes its control; the two-state and menu cells carry their texts and
// one entry per plain value of their parameter.
TEST_F(ParamTableTest, EveryListedColumnMakesItsControl) {
    const std::vector<KindCase> cases = kindCases();
    std::vector<Col> columns;
    // All columns are value text columns, so the tag alone decides which control appears. The
    // width of 6 just has to be above 0, or the column would make no cell.
    for (const KindCase& c : cases) columns.push_back({kColumnValueText, c.tag, 6.0f});
    make(kGUIPartTable, 0, 50, columns, 1);
    // The loop pairs cell i with case i, which holds only while every column makes exactly one
    // cell.
    ASSERT_EQ(row(0)->getCells().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const KindCase& c = cases[i];
        SCOPED_TRACE(std::string("column tag ") + std::to_string(c.tag));
        CView* v = cell(0, i);
        // Both casts are tried for every cell and give null when they do not apply; each case
        // asserts the one it needs before using it.
        auto* fader = dynamic_cast<SLineFader*>(v);
        auto* button = dynamic_cast<CTextValueButton*>(v);
        switch (c.kind) {
            case Expect::Fader:
            case Expect::Bipolar:
                ASSERT_NE(fader, nullptr);
                // Both fader kinds share one class, so this flag is what separates them.
                EXPECT_EQ(fader->isBipolar(), c.kind == Expect::Bipolar);
                break;
            case Expect::TwoState:
                ASSERT_NE(button, nullptr);
                EXPECT_STREQ(button->getText(), c.off);
                EXPECT_STREQ(button->getOnText(), c.on);
                // A two-state switch edits a parameter of two plain values.
                if (c.tag <= kNumParams - 1) {
                    // Tags from kNumParams up are not rows of the parameter table, and looking up
                    // their range would read past its end.
                    EXPECT_EQ(plainRange(c.tag), 1);
                }
                break;
            case Expect::Enable:
                ASSERT_NE(button, nullptr);
                EXPECT_STREQ(button->getText(), "\xC4\x84");
                // A null on text, not an empty one: the enable button has a single text for both
                // of its states.
                EXPECT_EQ(button->getOnText(), nullptr);
                break;
            case Expect::MuteSolo: {
                auto* flat = dynamic_cast<FlatButton*>(v);
                ASSERT_NE(flat, nullptr);
                EXPECT_EQ(flat->getText(), c.off);
                break;
            }
            case Expect::Link:
                ASSERT_NE(button, nullptr);
                EXPECT_STREQ(button->getText(), "");
                EXPECT_STREQ(button->getOnText(), "\xC4\x83");
                EXPECT_TRUE(button->getToggleOff());
                break;
            case Expect::Menu: {
                auto* menu = dynamic_cast<nOptionMenu*>(v);
                ASSERT_NE(menu, nullptr);
                // One entry per plain value, hence the range plus one.
                EXPECT_EQ(menu->getNbEntries(), plainRange(c.tag) + 1);
                break;
            }
            case Expect::NameMenu: {
                auto* menu = dynamic_cast<DynamicMenu*>(v);
                ASSERT_NE(menu, nullptr);
                // The menu's own tag has to agree with the control's tag, which is the per-row
                // one.
                EXPECT_EQ(menu->getMenuTag(), menu->getTag());
                EXPECT_FALSE(menu->getWheelOff());
                break;
            }
            case Expect::Text:
                ASSERT_NE(dynamic_cast<CTTText*>(v), nullptr);
                // The plain text class alone would not settle it; the second cast must fail so
                // that a name text is not taken for a value text.
                EXPECT_EQ(dynamic_cast<CNameTTText*>(v), nullptr);
                break;
        }
    }
}

// Columns of the other kinds: row numbers count from 1, names are name texts, selectors are
// selectors, and every other kind shows an empty label (not the base row's cell).
TEST_F(ParamTableTest, OtherColumnKindsGiveLabelsNamesAndRowNumbers) {
    // Same builder as elsewhere, but with column kinds this table does not turn into controls,
    // although several of them carry parameter tags and texts.
    make(kGUILayerTable, 2, 112,
         {{kColumnRowNumberFrom1, -1},
          {kColumnRowNumberFrom0, -1},
          {kColumnLabel, -1},
          {kColumnNameText, kLayer1Name},
          {kColumnOnOff, kLayer1Enable},
          {kColumnLink, kLayer1LinkGrp},
          {kColumnMenu, kLayer1LFOWave},
          {kColumnKickButton, kLayer1Vol}},
         4);
    rig->picture();
    auto* number = cellAs<QorTextLabel>(2, 0);
    ASSERT_NE(number, nullptr);
    // Row 2 counts as the third when numbering starts at 1.
    EXPECT_EQ(number->getText(), "3");
    // Every column but the row number at 0 and the name at 3. The texts make() passes for the
    // label, menu and kick button columns must not show up either.
    for (std::size_t i : {1u, 2u, 4u, 5u, 6u, 7u}) {
        SCOPED_TRACE(i);
        auto* label = cellAs<QorTextLabel>(2, i);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), "");
        // The on/off, link, menu and kick button columns were given layer tags, yet their labels
        // carry -1 and so stand for no parameter.
        EXPECT_EQ(label->getTag(), -1);
    }
    auto* name = cellAs<CNameTTText>(2, 3);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getTag(), kLayer1Name + 2);  // names count one per row
}

// ---- values, defaults and tags from the device model ----------------------------------------

TEST_F(ParamTableTest, LayerPanIsABipolarFaderOfTheRowsOwnParameter) {
    // Row 3 of a table with 112 parameters per layer: the column's tag plus 3 * 112 = 336.
    const std::int32_t id = kLayer1Pan + 3 * 112;
    // Set before the table is built, so the cell has to fetch the value itself while it is made.
    setNormalized(id, 0.8f);
    make(kGUILayerTable, 2, 112, {{kColumnRowNumberFrom1, -1}, {kColumnValueText, kLayer1Pan, 80}});
    auto* fader = cellAs<SLineFader>(3, 1);
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->getTag(), kLayer1Pan + 336);
    EXPECT_TRUE(fader->isBipolar());
    // The two defaults differ in source: the fader's own is the middle of a bipolar range, while
    // the saved one is the plug-in's default for that layer's parameter.
    EXPECT_FLOAT_EQ(fader->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(fader->getSavedDefault(), plug->getParameterDefault(id));
    EXPECT_FLOAT_EQ(fader->getValue(), 0.8f);
    EXPECT_EQ(fader->getListener(), &listener);
}

TEST_F(ParamTableTest, MuteAndSoloFollowTheRowsEnableValue) {
    // The row's normalized enable value and the states the two buttons must show for it.
    struct Case {
        float enable;
        float mute;
        float solo;
    };
    // One enable parameter carries both states: 0.5 lights mute, 0.75 lights solo, and the ends 0
    // and 1 light neither.
    for (const Case& c :
         {Case{0.5f, 1, 0}, Case{0.75f, 0, 1}, Case{1.0f, 0, 0}, Case{0.0f, 0, 0}}) {
        SCOPED_TRACE(c.enable);
        // Row 5 of a table with 50 parameters per part: 5 * 50 = 250.
        setNormalized(kPart1Enable + 250, c.enable);
        make(kGUIPartTable, 0, 50,
             {{kColumnRowNumberFrom1, -1},
              {kColumnValueText, kPart1Mute},
              {kColumnValueText, kPart1Solo}});
        auto* mute = cellAs<FlatButton>(5, 1);
        auto* solo = cellAs<FlatButton>(5, 2);
        ASSERT_TRUE(mute && solo);
        // Mute and solo are not device parameters of their own, so their tags step by one per row,
        // +5 here, while the enable parameter they read steps by 50.
        EXPECT_EQ(mute->getTag(), kPart1Mute + 5);
        EXPECT_EQ(solo->getTag(), kPart1Solo + 5);
        EXPECT_EQ(mute->getText(), "M");
        EXPECT_FLOAT_EQ(mute->getValue(), c.mute);
        EXPECT_FLOAT_EQ(solo->getValue(), c.solo);
        EXPECT_FLOAT_EQ(mute->getDefaultValue(), 0.0f);
        // A fresh frame for the next case. The new rig is constructed before the old one is
        // destroyed, so both exist for a moment; table is stale until make() sets it again.
        rig = std::make_unique<tabletest::TableRig>();
    }
}

TEST_F(ParamTableTest, ValueCellsTakeTheRowsValueAndDefault) {
    // The three settings belong to row 2, at 2 * 50 = 100 behind part 1, and differ from one
    // another so that a mixed-up column would show.
    setNormalized(kPart1Vol + 2 * 50, 0.25f);
    // A plain value, unlike the normalized one above; the menu must turn it into entry index 3.
    plugtest::setPlain(*plug, kPart1FXBus + 2 * 50, 3.0f);
    plugtest::setPlain(*plug, kPart1Enable + 2 * 50, 0.0f);
    make(kGUIPartTable, 0, 50,
         {{kColumnRowNumberFrom1, -1},
          {kColumnValueText, kPart1Vol},
          {kColumnValueText, kPart1FXBus, 140},
          {kColumnValueText, kPart1Enable},
          {kColumnValueText, kPart1MIDIChan},
          {kColumnValueText, kPart1PatchName}});
    auto* vol = cellAs<SLineFader>(2, 1);
    ASSERT_NE(vol, nullptr);
    EXPECT_EQ(vol->getTag(), kPart1Vol + 100);
    EXPECT_FLOAT_EQ(vol->getValue(), 0.25f);
    // Asked for the row's own parameter, not for part 1's.
    EXPECT_FLOAT_EQ(vol->getDefaultValue(), plug->getParameterDefault(kPart1Vol + 100));
    auto* bus = cellAs<nOptionMenu>(2, 2);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->getCurrentIndex(), 3);
    EXPECT_FALSE(bus->isFitting());  // 128 or wider: the entry's title
    auto* enable = cellAs<CTextValueButton>(2, 3);
    ASSERT_NE(enable, nullptr);
    EXPECT_FLOAT_EQ(enable->getValue(), 0.0f);
    // The value is off and the default on, so a cell that took one for the other would be caught.
    EXPECT_FLOAT_EQ(enable->getDefaultValue(), 1.0f);
    auto* chan = cellAs<CTTText>(2, 4);
    ASSERT_NE(chan, nullptr);
    EXPECT_EQ(chan->getTag(), kPart1MIDIChan + 100);
    EXPECT_FLOAT_EQ(chan->getValue(), plug->getParameter(kPart1MIDIChan + 100));
    // The SOUND column's tags count one per part, not one stride per part.
    auto* sound = cellAs<DynamicMenu>(2, 5);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getTag(), kPart1PatchName + 2);
}

// A narrow FX bus menu shows the editor's value text of its parameter.
TEST_F(ParamTableTest, NarrowFXBusMenuShowsTheEditorsText) {
    // Keyed by the full parameter id, so this text belongs to row 1 alone.
    rig->state().displayTexts[kPart1FXBus + 50] = "B3";
    make(kGUIPartTable, 0, 50, {{kColumnRowNumberFrom1, -1}, {kColumnValueText, kPart1FXBus, 60}});
    auto* bus = cellAs<nOptionMenu>(1, 1);
    ASSERT_NE(bus, nullptr);
    EXPECT_TRUE(bus->isFitting());
    rig->picture();
    char expected[256] = {};
    // Makes the same request of the editor that the menu is expected to make. Pinning the answer
    // to the planted text first keeps the comparison below from passing on two empty strings.
    rig->editor().getParameterDisplayText(kPart1FXBus + 50, expected, sizeof expected, 1, -1);
    EXPECT_STREQ(expected, "B3");
    EXPECT_STREQ(bus->getDisplayText(), expected);
    // The text fits into 60 pixels, so there is nothing a tooltip would have to complete; the
    // shortened text in the next test does get one.
    EXPECT_FALSE(bus->hasMouseoverTooltip());
}

// A FX bus cell narrower than its value text shows it shortened with an ellipsis.
TEST_F(ParamTableTest, NarrowFXBusMenuShortensTheEditorsTextWithAnEllipsis) {
    // Far too long for the 14 pixels of the column below, which forces the shortening.
    rig->state().displayTexts[kPart1FXBus + 50] = "Insert bus 3 to main";
    make(kGUIPartTable, 0, 50, {{kColumnRowNumberFrom1, -1}, {kColumnValueText, kPart1FXBus, 14}});
    auto* bus = cellAs<nOptionMenu>(1, 1);
    ASSERT_NE(bus, nullptr);
    rig->picture();
    const std::string shown = bus->getDisplayText();
    // More than one byte in UTF-8, which is why the checks below use its size and not 1.
    const std::string ellipsis = "\u2026";
    // Protects the subtraction below: with a shorter text the unsigned difference would wrap and
    // substr() would throw.
    ASSERT_GE(shown.size(), ellipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << shown;
    // rfind with position 0 looks at the start alone, so a result of 0 means "begins with". A
    // shown text of "Ins" plus the ellipsis passes; an ellipsis with nothing before it passes too,
    // as the empty prefix matches.
    EXPECT_EQ(std::string("Insert bus 3 to main")
                  .rfind(shown.substr(0, shown.size() - ellipsis.size()), 0),
              0u)
        << shown;
    EXPECT_TRUE(bus->hasMouseoverTooltip());
}

// ---- link buttons ---------------------------------------------------------------------------

TEST_F(ParamTableTest, LayerLinkGroupButtonCountsOnlyLayersOfTheSound) {
    // The index counts from 0, so this is the layer in row 5, the sixth. The link stays set
    // through all three cases; what changes is the number of layers.
    plug->layerLinks().setGroupLinked(5, true);
    struct Case {
        float layers;
        float shown;
    };
    // With 5 layers the sound ends at row 4 and row 5's link must not show. With 6 it is the last
    // layer of the sound, and with 16 it is well inside.
    for (const Case& c : {Case{5, 0}, Case{6, 1}, Case{16, 1}}) {
        SCOPED_TRACE(c.layers);
        plugtest::setPlain(*plug, kSoundNumLayers, c.layers);
        make(kGUILayerTable, 2, 112,
             {{kColumnRowNumberFrom1, -1}, {kColumnValueText, kLayer1LinkGrp}});
        auto* button = cellAs<CTextValueButton>(5, 1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTag(), kLayer1LinkGrp + 5);
        EXPECT_FLOAT_EQ(button->getValue(), c.shown);
        // Row 4 is part of the sound in every case but was not linked, so it must stay dark.
        EXPECT_FLOAT_EQ(cellAs<CTextValueButton>(4, 1)->getValue(), 0.0f);
        rig = std::make_unique<tabletest::TableRig>();
    }
}

TEST_F(ParamTableTest, ParameterLinkButtonsFollowThePickedParameter) {
    // No parameter picked: the column before LINK has tag -1 and the focus is -1 (which added
    // to part 2's offset would name parameter 49, linked here).
    plug->setParamLinked(49, true);
    rig->state().focusedPart = -1;
    make(kGUIPartEditTable, 2, 50,
         {{kColumnRowNumberFrom1, -1},
          {kColumnValueText, -1, 100},
          {kColumnValueText, kPart1ParamLink}});
    // First and later row alike: without a picked parameter there is nothing to link, so the
    // button is disabled and off.
    for (std::int32_t r : {0, 7}) {
        auto* link = cellAs<CTextValueButton>(r, 2);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(link->getDisabled());
        EXPECT_FLOAT_EQ(link->getValue(), 0.0f);
    }
    // The refresh takes its own way to the link states, so it is checked as well, on row 1, where
    // 50 - 1 would give the linked parameter 49.
    table->refreshFromModel();
    EXPECT_FLOAT_EQ(cellAs<CTextValueButton>(1, 2)->getValue(), 0.0f);
    // The plug-in is kept for the second half, so the planted link has to be removed by hand.
    plug->setParamLinked(49, false);

    // The volume picked: row 2's button shows part 3's volume link.
    rig = std::make_unique<tabletest::TableRig>();
    // 100 is two strides of 50, hence row 2.
    plug->setParamLinked(kPart1Vol + 100, true);
    // The new rig brings a new editor state, so the focus has to be set again. It names part 1's
    // parameter; each row adds its own offset.
    rig->state().focusedPart = kPart1Vol;
    make(kGUIPartEditTable, 2, 50,
         {{kColumnRowNumberFrom1, -1},
          {kColumnValueText, kPart1Vol, 100},
          {kColumnValueText, kPart1ParamLink}});
    auto* link2 = cellAs<CTextValueButton>(2, 2);
    ASSERT_NE(link2, nullptr);
    EXPECT_FALSE(link2->getDisabled());
    EXPECT_FLOAT_EQ(link2->getValue(), 1.0f);
    // The neighbouring part's volume is not linked, which shows that the button follows its own
    // row.
    EXPECT_FLOAT_EQ(cellAs<CTextValueButton>(3, 2)->getValue(), 0.0f);
    // The linked fader shows its link state.
    EXPECT_TRUE(cellAs<SLineFader>(2, 1)->getLinked());
    // A change of the model's links shows after refreshFromModel.
    plug->setParamLinked(kPart1Vol + 150, true);
    plug->setParamLinked(kPart1Vol + 100, false);
    table->refreshFromModel();
    // Uses the pointer fetched before the refresh: refreshFromModel() is expected to update the
    // existing cells, not to replace them.
    EXPECT_FLOAT_EQ(link2->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(cellAs<CTextValueButton>(3, 2)->getValue(), 1.0f);
    EXPECT_FALSE(cellAs<SLineFader>(2, 1)->getLinked());
}

TEST_F(ParamTableTest, LayerLinkButtonsShowWaveformLinksWhenTheWaveformIsPicked) {
    // Waveform tags count one per layer, so layer 4's link is at +3 and not at three strides of
    // 112.
    plug->setParamLinked(kLayer1Waveform + 3, true);
    // The layer table follows the focused layer parameter, where the part table above follows
    // focusedPart.
    rig->state().focusedLayer = kLayer1Waveform;
    make(kGUILayerTable, 2, 112,
         {{kColumnRowNumberFrom1, -1},
          {kColumnValueText, kLayer1Waveform, 100},
          {kColumnValueText, kLayer1ParamLink}});
    auto* wave = cellAs<DynamicMenu>(3, 1);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getTag(), kLayer1Waveform + 3);
    EXPECT_TRUE(wave->getLinked());
    EXPECT_FLOAT_EQ(cellAs<CTextValueButton>(3, 2)->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(cellAs<CTextValueButton>(2, 2)->getValue(), 0.0f);
}

// ---- row colours ----------------------------------------------------------------------------

TEST_F(ParamTableTest, PartEditRowNumbersShowThePartLinkGroup) {
    // Puts the part in row 1 into the link group.
    plug->partLinks().setGroupLinked(1, true);
    make(kGUIPartEditTable, 2, 50,
         {{kColumnRowNumberFrom1, -1},
          {kColumnValueText, -1, 100},
          {kColumnValueText, kPart1ParamLink}});
    const std::uint32_t selectedColour = table->getSelectedTextColour();
    // The row to select and the number colours then expected in rows 0 and 1.
    struct Case {
        std::int32_t select;
        std::uint32_t row0;
        std::uint32_t row1;
    };
    // Row 1 keeps the link colour whether it is selected or not, so the link outranks the
    // selection. Row 0 is not linked and switches between the selected and the column colour.
    for (const Case& c : {Case{0, selectedColour, kLinkColour}, Case{1, kColumnColour, kLinkColour},
                          Case{2, kColumnColour, kLinkColour}}) {
        SCOPED_TRACE(c.select);
        table->selectRow(c.select);
        EXPECT_EQ(cellAs<QorTextLabel>(0, 0)->getColour(), c.row0);
        EXPECT_EQ(cellAs<QorTextLabel>(1, 0)->getColour(), c.row1);
        // Selecting and refreshing both set the colours, so the same expectation is checked after
        // each; a refresh must not undo the selection colour.
        table->refreshFromModel();
        EXPECT_EQ(cellAs<QorTextLabel>(0, 0)->getColour(), c.row0);
        EXPECT_EQ(cellAs<QorTextLabel>(1, 0)->getColour(), c.row1);
    }
    // The part leaves the group: its number follows the selection again.
    plug->partLinks().setGroupLinked(1, false);
    // Row 1 has to be the selected row, otherwise its number would go back to the column colour
    // and the selection rule would not be seen.
    table->selectRow(1);
    table->refreshFromModel();
    EXPECT_EQ(cellAs<QorTextLabel>(1, 0)->getColour(), selectedColour);
}

// ---- presses and selection reports ----------------------------------------------------------

TEST_F(ParamTableTest, ParamColumnClickEditsRowNumberClickSelectsAndReports) {
    make(kGUIPartEditTable, 2, 50,
         {{kColumnRowNumberFrom1, -1, 40},
          {kColumnValueText, kPart1MIDIChan, 100},
          {kColumnValueText, kPart1ParamLink}});
    // A newly built table of this mode starts with row 0 selected, which the press below must
    // leave alone.
    ASSERT_TRUE(table->isRowSelected(0));
    listener.changes.clear();
    // The middle of a row, with rows 24 high starting at y 2: row 3 gives 2 + 72 + 12 = 86.
    auto pointIn = [&](std::int32_t r, float x) { return CPoint(x, 2.0f + 24.0f * r + 12.0f); };

    // The PARAM column (drawn from x 48, counted from 40): the selection stays.
    CPoint param = pointIn(3, 60.0f);
    table->onMouseDown(param, kLButton);
    table->onMouseUp(param, kLButton);
    EXPECT_TRUE(table->isRowSelected(0));
    EXPECT_FALSE(table->isRowSelected(3));
    // Other reports are allowed, since the press goes to the cell and may edit its parameter; just
    // the selection tag must be absent.
    for (const auto& [tag, value] : widgettest::changesOf(listener))
        EXPECT_NE(tag, kGUISelectedPart);

    // The row number: the part is selected and reported.
    CPoint number = pointIn(3, 20.0f);
    table->onMouseDown(number, kLButton);
    table->onMouseUp(number, kLButton);
    EXPECT_TRUE(table->isRowSelected(3));
    // The full list, so a second report of the same press would fail as well.
    const widgettest::Changes expected{{kGUISelectedPart, 3.0f}};
    EXPECT_EQ(widgettest::changesOf(listener), expected);
}

TEST_F(ParamTableTest, SingleColumnTablePressSelects) {
    // The row number is the sole column, so the press rule has no parameter column to leave to
    // editing.
    make(kGUILayerTable, 2, 112, {{kColumnRowNumberFrom1, -1, 40}}, 16, kGUISelectedLayer);
    listener.changes.clear();
    // Far to the right of the 40 pixel column, in the middle of row 4 (2 + 96 + 12 = 110): the
    // whole row width takes the press.
    CPoint p(300.0f, 2.0f + 24.0f * 4 + 12.0f);
    table->onMouseDown(p, kLButton);
    table->onMouseUp(p, kLButton);
    EXPECT_TRUE(table->isRowSelected(4));
    const widgettest::Changes expected{{kGUISelectedLayer, 4.0f}};
    EXPECT_EQ(widgettest::changesOf(listener), expected);
}

// Each selection is reported once; deselections and rows the model ignores are not.
TEST_F(ParamTableTest, SelectionsAreReportedOnceUnderTheSelectionTag) {
    // Both modes are held to the same reports, although they differ in how many rows may be
    // selected.
    for (std::int32_t mode : {2, 3}) {
        SCOPED_TRACE(mode);
        // Eight rows of a possible sixteen, so that a row past the current count and a row past
        // the maximum are two separate cases below.
        make(kGUILayerTable, mode, 112, {{kColumnRowNumberFrom1, -1}}, 8, kGUISelectedLayer);
        listener.changes.clear();
        table->selectRow(6);
        // Reports 2, as selecting through this call counts like selectRow(). Taking the row out
        // again on the next line reports nothing.
        table->setRowSelected(2, true);
        table->setRowSelected(2, false);
        table->setRowSelected(8, true);  // past the rows
        table->selectRow(16);            // past the maximum
        // Clearing the selection is a report of its own, with value -1, unlike the deselection of
        // a single row above.
        table->selectRow(-1);
        const widgettest::Changes expected{
            {kGUISelectedLayer, 6.0f}, {kGUISelectedLayer, 2.0f}, {kGUISelectedLayer, -1.0f}};
        EXPECT_EQ(widgettest::changesOf(listener), expected);
        rig = std::make_unique<tabletest::TableRig>();
    }
}

// ---- the rack's own layouts -----------------------------------------------------------------

// The part and layer tables with the columns and widths the rack's editor gives them: row 4's
// cells, their controls and tags.
TEST_F(ParamTableTest, RackLayoutsMakeTheirRowsCells) {
    // Name is the editable layer name and Names the menu of sounds, two different classes.
    enum What { Number, Link, Enable, Flat, Name, Text, Menu, Fader, Bipolar, Names };
    struct Column {
        std::int32_t kind;
        // Given explicitly because the layouts have gaps make() cannot express: in the part table
        // the solo column ends at 160 and the next one starts at 164.
        float left;
        float width;
        std::int32_t tag;
        What what;
        std::int32_t rowTag;  // row 4's cell tag
    };
    struct Layout {
        std::int32_t tableTag;
        std::int32_t stride;
        std::vector<Column> columns;
    };
    // Two ways of counting meet in the last field: device parameters move by the stride, 4 * 50 =
    // 200 or 4 * 112 = 448, and per-row tags move by 4.
    const std::vector<Layout> layouts{
        {kGUIPartTable,
         50,
         {{kColumnRowNumberFrom1, 0, 32, -1, Number, -1},
          {kColumnValueText, 32, 32, kPart1LinkGrp, Link, kPart1LinkGrp + 4},
          {kColumnValueText, 64, 32, kPart1Enable, Enable, kPart1Enable + 200},
          {kColumnValueText, 96, 32, kPart1Mute, Flat, kPart1Mute + 4},
          {kColumnValueText, 128, 32, kPart1Solo, Flat, kPart1Solo + 4},
          {kColumnValueText, 164, 160, kPart1PatchName, Names, kPart1PatchName + 4},
          {kColumnValueText, 324, 48, kPart1MIDIChan, Text, kPart1MIDIChan + 200},
          {kColumnValueText, 372, 48, kPart1FXBus, Menu, kPart1FXBus + 200},
          {kColumnValueText, 420, 128, kPart1Vol, Fader, kPart1Vol + 200},
          {kColumnValueText, 548, 128, kPart1Pan, Bipolar, kPart1Pan + 200},
          {kColumnValueText, 676, 128, -1, Text, -1},
          {kColumnValueText, 804, 32, kPart1ParamLink, Link, kPart1ParamLink + 4}}},
        {kGUILayerTable,
         112,
         {{kColumnRowNumberFrom1, 0, 24, -1, Number, -1},
          {kColumnValueText, 28, 20, kLayer1LinkGrp, Link, kLayer1LinkGrp + 4},
          {kColumnValueText, 48, 24, kLayer1Enable, Enable, kLayer1Enable + 448},
          {kColumnValueText, 72, 24, kLayer1Mute, Flat, kLayer1Mute + 4},
          {kColumnValueText, 96, 24, kLayer1Solo, Flat, kLayer1Solo + 4},
          {kColumnNameText, 120, 112, kLayer1Name, Name, kLayer1Name + 4},
          {kColumnValueText, 232, 128, kLayer1Filt1ModSrc, Menu, kLayer1Filt1ModSrc + 448},
          {kColumnValueText, 360, 28, kLayer1ParamLink, Link, kLayer1ParamLink + 4}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.tableTag);
        // Builds the table by hand, since the columns need their own left edges.
        ASSERT_TRUE(rig->open([&](qoredtest::TestEditor& ed, CFrame& f) {
            table = new TobraceTable(CRect(0, 0, 900, 460), &f, layout.tableTag, &listener, &ed,
                                     font(), 16, 2, layout.stride, kGUISelectedPart, plug.get());
            f.addView(table);
        }));
        for (const Column& c : layout.columns) {
            const std::int32_t at = table->getColumnCount();
            if (c.kind == kColumnRowNumberFrom1)
                table->addRowNumberColumn(at, c.left, c.width, kColumnColour, 1, false);
            else if (c.kind == kColumnNameText)
                table->addNameTextColumn(at, c.left, c.width, c.tag, false, 0xff8bafc6u, 1, true);
            else
                table->addValueTextColumn(at, c.left, c.width, c.tag, false, 0xff8bafc6u,
                                          0xff4ca0dfu, 1, true);
        }
        table->setRowCount(16);
        table->invalidateRows(false, true);
        rig->picture();
        ASSERT_EQ(row(4)->getCells().size(), layout.columns.size());
        for (std::size_t i = 0; i < layout.columns.size(); ++i) {
            const Column& c = layout.columns[i];
            SCOPED_TRACE(i);
            CView* v = cell(4, i);
            // Inside its column (buttons and faders are inset).
            EXPECT_GE(v->getViewSize().left, c.left);
            EXPECT_LE(v->getViewSize().right, c.left + c.width);
            // Starts false, so a cell of an unexpected class fails the check instead of being
            // passed over.
            bool right = false;
            switch (c.what) {
                case Number:
                    // Row 4 shows 5, as numbering starts at 1.
                    right = dynamic_cast<QorTextLabel*>(v) &&
                            dynamic_cast<QorTextLabel*>(v)->getText() == "5";
                    break;
                case Link:
                case Enable:
                    right = dynamic_cast<CTextValueButton*>(v) != nullptr;
                    break;
                case Flat:
                    right = dynamic_cast<FlatButton*>(v) != nullptr;
                    break;
                case Names:
                    right = dynamic_cast<DynamicMenu*>(v) != nullptr;
                    break;
                case Name:
                    // The second cast keeps a DynamicMenu from passing as a plain name text.
                    right = dynamic_cast<CNameTTText*>(v) && !dynamic_cast<DynamicMenu*>(v);
                    break;
                case Text:
                    right = dynamic_cast<CTTText*>(v) && !dynamic_cast<CNameTTText*>(v);
                    break;
                case Menu:
                    right = dynamic_cast<nOptionMenu*>(v) != nullptr;
                    break;
                case Fader:
                case Bipolar:
                    right = dynamic_cast<SLineFader*>(v) &&
                            dynamic_cast<SLineFader*>(v)->isBipolar() == (c.what == Bipolar);
                    break;
            }
            EXPECT_TRUE(right);
            // The tag is compared for cells that are controls; a cell of another class has no tag
            // to ask for and is skipped.
            if (auto* control = dynamic_cast<CControl*>(v)) {
                EXPECT_EQ(control->getTag(), c.rowTag);
            }
        }
        rig = std::make_unique<tabletest::TableRig>();
    }
}

// ---- renumbered rows ------------------------------------------------------------------------

// A row moved to another data row gets the tags a row built there gets, for every product
// column, also behind a column of width 0 (which makes no cell: pairing cells with columns by
// position edited other parameters).
TEST_F(ParamTableTest, RenumberedRowTakesTheTagsOfARowBuiltThere) {
    const std::vector<KindCase> cases = kindCases();
    // The zero-width second column shifts cells against columns: cell 0 is the row number and cell
    // i behind it belongs to column i + 1 and to cases[i - 1].
    std::vector<Col> columns{{kColumnRowNumberFrom1, -1, 20}, {kColumnValueText, kPart1Vol, 0.0f}};
    for (const KindCase& c : cases) columns.push_back({kColumnValueText, c.tag, 6.0f});
    make(kGUIPartTable, 0, 50, columns, 6);
    rig->picture();
    // Row object 0 is given data row 5, while the object built there stays in place for
    // comparison.
    nTableRow* moved = row(0);
    moved->setRowNumber(5);
    // The -1 names no single column; the loop below expects every cell to have taken its new tag.
    moved->refreshCells(-1);
    nTableRow* built = row(5);
    ASSERT_EQ(moved->getCells().size(), built->getCells().size());
    // One cell for each case plus the row number; the zero-width column adds none.
    ASSERT_EQ(moved->getCells().size(), cases.size() + 1);
    for (std::size_t i = 1; i < moved->getCells().size(); ++i) {
        SCOPED_TRACE(cases[i - 1].tag);
        auto* a = dynamic_cast<CControl*>(moved->getCells()[i]);
        auto* b = dynamic_cast<CControl*>(built->getCells()[i]);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->getTag(), b->getTag());
    }
    rig->picture();
    // Still row object 0, now showing data row 5, hence 5 + 1.
    EXPECT_EQ(cellAs<QorTextLabel>(0, 0)->getText(), "6");
}

// Rebuilding the cells after a column change first closes the entry field a cell holds open.
TEST_F(ParamTableTest, RebuildingCellsClosesAnOpenEntryFieldFirst) {
    make(kGUIPartTable, 0, 50,
         {{kColumnRowNumberFrom1, -1}, {kColumnValueText, kPart1MIDIChan, 100}}, 3);
    // This local hides the fixture's cell() helper within the test.
    auto* cell = cellAs<CTTText>(1, 1);
    ASSERT_NE(cell, nullptr);
    CFrame& frame = rig->frame();
    // Allows the cell to take the focus; the next line then opens its entry field, which the
    // ASSERT confirms before the rebuild is tried.
    cell->setWantsFocus(true);
    frame.setFocusView(cell);
    ASSERT_TRUE(cell->isEntryFieldOpen());
    table->addValueTextColumn(2, 200, 60, kPart1Vol, false, kColumnColour, 0, 1, false);
    table->invalidateRows(false, true);  // every row rebuilds its cells (ASan watches)
    // The rebuild replaces the cells, so the old pointer is not used from here on and the frame is
    // asked instead. A focus view left behind would point to a destroyed cell.
    EXPECT_EQ(frame.getFocusView(), nullptr);
    EXPECT_NE(cellAs<SLineFader>(1, 2), nullptr);
    rig->picture();
}

// Another product's description decides the cells: its own controls and its own per-row tags.
TEST_F(ParamTableTest, AnotherProductsDescriptionChoosesTheCells) {
    // Starts from a copy, so the rack's own description is unchanged and fields not set below keep
    // its values.
    ParamTableProduct other = tobrace::paramTableProduct();
    // The doubled backslash leaves a backslash and an n in the text, not a line break; the menu
    // splits there into the two entries counted below.
    other.cells = {{.tag = kPart1MIDIChan, .kind = ParamCellKind::Menu, .offText = "ONE\\nTWO"},
                   {.tag = kPart1Vol, .kind = ParamCellKind::BipolarFader}};
    other.columnCells = nullptr;  // only the entries above
    other.lastDeviceParam = 60;   // kPart1Vol stays a device parameter, 3600 is per-row
    ASSERT_TRUE(rig->open([&](qoredtest::TestEditor& ed, CFrame& f) {
        table = new TobraceTable(CRect(0, 0, 900, 460), &f, kGUIPartTable, &listener, &ed, font(),
                                 16, 0, 50, kGUISelectedPart, plug.get());
        // Set before any column or row exists, so the first cells are already made from this
        // description. make() has no step for it, hence the table is opened by hand.
        table->setParamProduct(other);
        f.addView(table);
    }));
    table->addValueTextColumn(0, 0, 100, kPart1MIDIChan, false, kColumnColour, 0, 1, false);
    table->addValueTextColumn(1, 100, 100, kPart1Vol, false, kColumnColour, 0, 1, false);
    table->addValueTextColumn(2, 200, 100, kPart1Pan, false, kColumnColour, 0, 1, false);
    table->addValueTextColumn(3, 300, 100, 3600, false, kColumnColour, 0, 1, false);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    auto* menu = cellAs<nOptionMenu>(2, 0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNbEntries(), 2);
    auto* vol = cellAs<SLineFader>(2, 1);
    ASSERT_NE(vol, nullptr);
    EXPECT_TRUE(vol->isBipolar());
    // Below the limit of 60, so row 2 adds two strides of 50.
    EXPECT_EQ(vol->getTag(), kPart1Vol + 100);
    auto* pan = cellAs<CTTText>(2, 2);  // not listed: a value text
    ASSERT_NE(pan, nullptr);
    // The rack's own description makes a bipolar fader for this tag, so a fader here would mean
    // the replaced description was still in use.
    EXPECT_EQ(dynamic_cast<SLineFader*>(cell(2, 2)), nullptr);
    // Above the limit, so the tag steps by one per row: 3600 + 2.
    EXPECT_EQ(cellAs<CControl>(2, 3)->getTag(), 3602);
}

TEST_F(ParamTableTest, WithoutADeviceModelRowsStayEmpty) {
    // The last constructor argument, the device model, is null here; the editor, listener and font
    // are still given.
    ASSERT_TRUE(rig->open([&](qoredtest::TestEditor& ed, CFrame& f) {
        table = new TobraceTable(CRect(0, 0, 300, 200), &f, kGUIPartTable, &listener, &ed, font(),
                                 16, 0, 50, kGUISelectedPart, nullptr);
        f.addView(table);
    }));
    table->addValueTextColumn(0, 0, 40, kPart1Vol, false, kColumnColour, 0, 1, false);
    table->setRowCount(3);
    table->invalidateRows(false, true);
    rig->picture();
    // The row object itself exists and takes its place in the table. What is missing is its cells,
    // which have no model to take values from.
    ASSERT_NE(row(1), nullptr);
    EXPECT_TRUE(row(1)->getCells().empty());
}

}  // namespace
