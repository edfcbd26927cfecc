// The rack editor's full refresh and page push: window size, controller faders, the learn a
// changed controller-channel setting voids, the page buttons, and the product tables' layouts.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "core/FrameworkTags.h"
#include "device/MIDIMap.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "rack/RackParamIds.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "tables/nTableHeading.h"
#include "tables/nTableRow.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/LineFader.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;
using Access = tobrace::PlugEdTestAccess;

// Opens a rack editor for each test, changes the model, the settings or the editor's page state,
// and reads the controls back to see what a refresh left in them. A refresh is reached by three
// routes: a direct call of refreshAllControls, a relayout that an idle cycle carries out, and
// syncGuiState, which pushes page state without a relayout. The table tests compare the columns
// and headings of the live tables with the list that tableCases builds. Values sent and settings
// made in one case are still there in the next, so the order of the rows in some case lists
// matters.
class RefreshTest : public RackEditorTest {
protected:
    // The base fixture comes first because open() needs what it prepares. A fatal failure here
    // makes gtest skip the test body, so the tests can use the editor without checking it.
    void SetUp() override {
        RackEditorTest::SetUp();
        ASSERT_TRUE(open());
    }
    // The learn target belongs to the map that midiMap() hands out, not to this fixture, so a test
    // that ends with a learn armed could pass it on to the next one. It is cleared before the base
    // fixture takes its own state down.
    void TearDown() override {
        tobrace::midiMap().setLearnTarget(-1);
        RackEditorTest::TearDown();
    }

    float valueOf(std::int32_t tag) const {
        // ASSERT_NE cannot be used in a function that returns a value, so a missing control is
        // reported as a non-fatal failure and answered with -1, which no caller in these tests
        // expects.
        CControl* control = firstControl(tag);
        EXPECT_NE(control, nullptr) << "no control of tag " << tag;
        return control ? control->getValue() : -1.0f;
    }

    // Opens (1) or closes (0) the setup page as its button does; the second idle cycle runs the
    // relayout the shown page asks for.
    void showSetupPage(bool shown) {
        editor->setParameter(kGUISetup, shown ? 1.0f : 0.0f);
        idleCycle();
        idleCycle();
    }
};

TEST_F(RefreshTest, TheControllerFadersShowTheModelsLastValues) {
    struct Case {
        // An optional rather than a number, since 0 is itself a value that gets sent: "nothing
        // sent" and "0 sent" are separate cases, though both show centre and bottom.
        std::optional<std::int32_t> sent;  // nothing sent yet when empty
        float bend;                        // kPitchBend with that bend value
        float wheel;                       // kModWheel and kCtrl3 with that controller value
    };
    // The empty case must stay first, because the model keeps the last value sent. For the bend,
    // -8192 * 0.5 / 8191 + 0.5 is about -0.00006, so the expected 0 also needs a clamp. For the
    // wheel, 64 gives exactly 0.5, where 64 / 127 would give about 0.5039, so the controller scale
    // is not a plain division.
    const Case cases[] = {
        {std::nullopt, 0.5f, 0.0f},  // before anything: centre and bottom
        {-8192, 0.0f, 0.0f},         // the lowest bend; a controller value below 0 clamps to bottom
        {0, 0.5f, 0.0f},
        {64, 64 * 0.5f / 8191 + 0.5f, 0.5f},
        {127, 127 * 0.5f / 8191 + 0.5f, 1.0f},
        {8191, 1.0f, 1.0f},  // the highest bend; a controller value above 127 clamps to top
    };
    auto* bend = firstControlAs<SLineFader>(tobrace::kPitchBend);
    auto* wheel = firstControlAs<SLineFader>(tobrace::kModWheel);
    auto* ctrl3 = firstControlAs<SLineFader>(tobrace::kCtrl3);
    ASSERT_TRUE(bend && wheel && ctrl3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent ? std::to_string(*c.sent) : "nothing sent");
        if (c.sent) {
            // One number goes to all three tags although their ranges differ, so the bend cases at
            // -8192 and 8191 serve as the out-of-range cases of the two controllers.
            for (std::int32_t tag : {tobrace::kPitchBend, tobrace::kModWheel, tobrace::kCtrl3})
                plug->sendKeyboardController(tag, static_cast<float>(*c.sent));
        }
        // The refresh is called directly and the faders are read at once, with no idle cycle
        // between, so the values checked are those the refresh itself set.
        editor->refreshAllControls();
        EXPECT_TRUE(bend->isBipolar());
        EXPECT_FLOAT_EQ(bend->getValue(), c.bend);
        EXPECT_FLOAT_EQ(bend->getDefaultValue(), 0.5f);
        EXPECT_FLOAT_EQ(wheel->getValue(), c.wheel);
        EXPECT_FLOAT_EQ(ctrl3->getValue(), c.wheel);
        EXPECT_FLOAT_EQ(wheel->getDefaultValue(), 0.0f);
    }
}

TEST_F(RefreshTest, TheWindowTakesTheKeyboardStripUnlessTheSettingSaysOff) {
    struct Case {
        const char* setting;  // null: the settings hold no value at all
        bool shown;
    };
    // "Off" is the one value here that hides the strip; a lower-case "on" and a missing value both
    // show it. Starting with "Off" makes the next case a real change of height.
    const Case cases[] = {{"Off", false}, {"On", true}, {"on", true}, {nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        if (c.setting) {
            preferences().load();
            preferences().setString("Show Keyboard", c.setting);
        } else {
            preferences().loadText("");
            // Guards the case itself: if a value were still found after the empty text was loaded,
            // the default would not be what is tested.
            ASSERT_FALSE(preferences().getString("Show Keyboard"));
        }
        // Setting a preference does not lay the window out, so the relayout is asked for
        // explicitly. One idle cycle runs it, and the cleared dirty flag shows that it is done
        // before any size is read.
        Access::requestRelayout(*editor);
        idleCycle();
        ASSERT_FALSE(Access::layoutDirty(*editor));
        const int height = c.shown ? 828 + 112 : 828;
        EXPECT_EQ(editor->keyboardShown, c.shown);
        EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIShowKeyboard), c.shown ? 1.0f : 0.0f);
        const ERect& rect = Access::windowRect(*editor);
        EXPECT_EQ(rect.right, 1184);
        EXPECT_EQ(rect.bottom, height);
        // The control found under the frame's tag is a wrapper, not the page. The page's size has
        // to be read from the wrapped control, cast across to its view class.
        auto* page = as<iControlWrapper>(firstControl(tobrace::kGUIFrame));
        ASSERT_NE(page, nullptr);
        auto* pageView = as<CView>(dynamic_cast<CView*>(page->getWrappedControl()));
        ASSERT_NE(pageView, nullptr);
        EXPECT_EQ(pageView->getViewSize(), CRect(0, 0, 1184, height));
        ASSERT_NE(firstControl(kGUIResize), nullptr);
        // The resize control is an 18 by 18 square that must stay in the bottom right corner: with
        // the strip shown the height is 940, so it spans 1166 to 1184 across and 922 to 940 down.
        EXPECT_EQ(firstControl(kGUIResize)->getViewSize(),
                  CRect(1184 - 18, height - 18, 1184, height));
        // The frame follows at the next idle.
        idleCycle();
        EXPECT_EQ(editor->getFrame()->getViewSize().getHeight(), height);
    }
}

// A host opens the window at the size the editor reports before it opens: the frame is made at
// the size the first layout pass gives it, and is not resized (and drawn twice) after it.
TEST_F(RefreshTest, BeforeItOpensTheEditorReportsTheSizeItsFirstLayoutGivesIt) {
    struct Case {
        const char* keyboard;
        const char* help;
        int height;
    };
    // The strip adds 112 and the help 48, independently of each other, which gives heights of 828,
    // 940, 988 and 876.
    const Case cases[] = {{"Off", "Off", 828},
                          {"On", "Off", 828 + 112},
                          {"On", "On", 828 + 112 + 48},
                          {"Off", "On", 828 + 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("keyboard ") + c.keyboard + ", help " + c.help);
        // SetUp has already opened the editor, and each case leaves it open again, so it is closed
        // before the settings change. The size asked for next is then reported by a closed editor.
        editor->close();
        preferences().setString("Show Keyboard", c.keyboard);
        preferences().setString("Mouseover Help", c.help);
        ERect* before = nullptr;
        ASSERT_TRUE(editor->getRect(&before));
        EXPECT_EQ(before->right - before->left, 1184);
        EXPECT_EQ(before->bottom - before->top, c.height);
        ASSERT_TRUE(open());
        // Read before any idle cycle, so the frame must have been created at this size. The same
        // check after the idle below shows that no later resize changes it.
        EXPECT_EQ(editor->getFrame()->getViewSize(), CRect(0, 0, 1184, c.height));
        const ERect& laidOut = Access::windowRect(*editor);
        EXPECT_EQ(laidOut.right, 1184);
        EXPECT_EQ(laidOut.bottom, c.height);
        idleCycle();
        EXPECT_EQ(editor->getFrame()->getViewSize(), CRect(0, 0, 1184, c.height));
    }
}

TEST_F(RefreshTest, AChangedControllerChannelSettingDisarmsALearnAtTheNextRelayout) {
    struct Case {
        const char* name;
        const char* setting;
        const char* value;
        bool disarmed;
    };
    // Each row builds on the settings the rows before it left. "Part Num" to "Part Chan" is a
    // change between two values other than "Ignore", and the last row sets "Layer Num" a second
    // time, so nothing differs and the learn must survive.
    const Case cases[] = {
        {"unchanged", "Part Param CC Chan", "Ignore", false},
        {"part channels", "Part Param CC Chan", "Part Num", true},
        {"part number to part channel", "Part Param CC Chan", "Part Chan", true},
        {"layer channels", "Layer Param CC Chan", "Layer Num", true},
        {"unchanged again", "Layer Param CC Chan", "Layer Num", false},
    };
    MIDIMap& map = tobrace::midiMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed again for each row, since a row that disarms leaves -1 behind and a later
        // "unchanged" row would then have nothing to keep.
        map.setLearnTarget(tobrace::kPart1Vol);
        preferences().setString(c.setting, c.value);
        // Opening the setup page is what brings on the relayout that notices the changed setting;
        // the setString call alone does not reach the learn.
        showSetupPage(true);
        EXPECT_EQ(map.learnTarget(), c.disarmed ? -1 : tobrace::kPart1Vol);
        // Closed again so that the next row's opening is a change of page once more and not a
        // repeat of the same value.
        showSetupPage(false);
    }
}

TEST_F(RefreshTest, ThePageButtonsShowTheMainPageOrOnlyTheSetupPage) {
    const std::vector<std::int32_t> pageButtons = {tobrace::kGUIPerformance, tobrace::kGUISound,
                                                   tobrace::kGUISystem};
    // Reads the four buttons in a fixed order: performance, sound, system, setup. {0, 1, 0, 0}
    // therefore means that the sound button alone is lit, which is what UI mode 1 shows.
    const auto buttons = [&] {
        std::vector<float> values;
        for (std::int32_t tag : pageButtons) values.push_back(valueOf(tag));
        values.push_back(valueOf(kGUISetup));
        return values;
    };
    Access::setUiMode(*editor, 1);
    idleCycle();
    EXPECT_EQ(Access::appliedUiMode(*editor), 1);
    EXPECT_EQ(buttons(), (std::vector<float>{0, 1, 0, 0}));

    // The setup page covers the main page without changing the UI mode: the sound button goes dark
    // while setup is shown and lights again on closing, with no new setUiMode call.
    showSetupPage(true);
    ASSERT_TRUE(Access::setupShown(*editor));
    EXPECT_EQ(buttons(), (std::vector<float>{0, 0, 0, 1}));

    showSetupPage(false);
    EXPECT_EQ(buttons(), (std::vector<float>{0, 1, 0, 0}));
}

TEST_F(RefreshTest, AMainPageChangePushesThePageStateWithoutARelayout) {
    editor->perfPage = 2;
    // Set here but checked only at the end of the test, because this page number reaches its
    // control through the value cache.
    editor->fxParamsPage = 1;
    editor->refreshAllControls();  // takes the requests a relayout raises
    // testAndClear checks each request and also takes it away. The same loop after syncGuiState
    // can therefore pass only if that call raised the requests anew.
    for (AtomicFlag* request : {&editor->focusPartChanged, &editor->focusLayerChanged,
                                &editor->bankListsChanged, &editor->linkDisplayChanged})
        EXPECT_TRUE(request->testAndClear());
    EXPECT_EQ(editor->perfPageShown.load(), 2);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIPerfPage), 2.0f);

    editor->perfPage = 1;
    Access::setUiMode(*editor, 2);
    // Called directly with no idle cycle before the checks, so the new mode, the performance page
    // and the page buttons must be in place when it returns. The layout flag must still be clear,
    // as the push is not meant to ask for a relayout.
    editor->syncGuiState();
    EXPECT_EQ(Access::appliedUiMode(*editor), 2);
    EXPECT_FALSE(Access::layoutDirty(*editor));
    EXPECT_EQ(editor->perfPageShown.load(), 1);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIPerfPage), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUISystem), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIPerformance), 0.0f);
    for (AtomicFlag* request : {&editor->focusPartChanged, &editor->focusLayerChanged,
                                &editor->bankListsChanged, &editor->linkDisplayChanged})
        EXPECT_TRUE(request->testAndClear());
    // The cached values reach their controls at the next idle.
    idleCycle();
    EXPECT_FLOAT_EQ(valueOf(tobrace::kGUIFXParamsPage), 1.0f);
    EXPECT_FLOAT_EQ(valueOf(kGUIMode), 2.0f);
}

// ---- The product tables ----------------------------------------------------------------------

// A column as the table keeps it, and the heading over it.
struct ColumnRow {
    std::int32_t kind;
    float left;
    float width;
    // -1 stands for a column without a tag, such as the row numbers and the PARAM columns, whose
    // parameter changes with the focus.
    std::int32_t tag;
    bool readOnly;
    std::uint32_t colour;
    std::uint32_t secondColour;
    std::int32_t alignment;
    bool tagPerRow;
    std::string text;
    std::string heading;
    std::int32_t headingTag;

    // Compares every member, floats included, without a tolerance. The expected positions are
    // whole numbers, which a float holds exactly.
    bool operator==(const ColumnRow&) const = default;
};

// gtest finds this function through the namespace of ColumnRow and uses it to print each element
// when two column lists differ. The stream keeps its number base, so std::dec has to follow the
// colours or the alignment and heading tag would come out in hex.
void PrintTo(const ColumnRow& c, std::ostream* out) {
    *out << "{kind " << c.kind << ", " << c.left << "+" << c.width << ", tag " << c.tag
         << (c.readOnly ? ", read-only" : "") << std::hex << ", 0x" << c.colour << "/0x"
         << c.secondColour << std::dec << ", align " << c.alignment
         << (c.tagPerRow ? ", per row" : "") << ", \"" << c.text << "\", heading \"" << c.heading
         << "\" " << c.headingTag << "}";
}

// A heading placed elsewhere than over its column.
struct PlacedHeading {
    std::int32_t index;
    float x;
    float width;
};

struct TableCase {
    const char* name;
    std::int32_t containerTag;
    // A plain function pointer is enough because the lambdas in tableCases capture nothing. Each
    // one also converts its table's own type to the common nTable pointer.
    nTable* (*table)(PlugEd&);
    std::int32_t rows;  // -1: not checked (the bank list decides)
    // Index of the one heading that shows a mark, counted from 0; -1 matches no index and so
    // demands that none is marked.
    std::int32_t markedHeading;
    std::optional<PlacedHeading> placed;
    std::vector<ColumnRow> columns;
};

constexpr std::uint32_t kGrey = 0xff808080u;
constexpr std::uint32_t kText = 0xff8bafc6u;
constexpr std::uint32_t kValue = 0xff4ca0dfu;

// Row number columns start at the left edge, carry no tag and cannot be edited, so only the kind,
// the width and the heading differ between tables.
ColumnRow number(std::int32_t kind, float width, const char* heading) {
    return {kind, 0, width, -1, true, kGrey, 0, 1, false, "", heading, -1};
}
// Describes the usual parameter column: editable, with a tag that differs per row. The heading has
// no tag unless the column's parameter is picked from a menu in the heading, as with PARAM.
ColumnRow value(float left, float width, std::int32_t tag, const char* heading,
                std::int32_t headingTag = -1) {
    return {kColumnValueText, left, width, tag, false,   kText,
            kValue,           1,    true,  "",  heading, headingTag};
}
// Unlike a value column, it is read-only and has one tag for all its rows.
ColumnRow bankName(float left, float width, std::int32_t tag, std::int32_t alignment,
                   const char* heading) {
    return {kColumnNameText, left,      width, tag, true,    kGrey,
            kGrey,           alignment, false, "",  heading, -1};
}
// The width is fixed at 32, so the four buttons of the bank table follow one another at 256, 288,
// 320 and 352. Their headings are empty.
ColumnRow bankButton(float left, std::int32_t tag, const char* glyph) {
    return {kColumnKickButton, left, 32, tag, false, kGrey, kGrey, 1, false, glyph, "", -1};
}

std::vector<TableCase> tableCases() {
    using namespace tobrace;
    // Puts the heading first so that the sound table's rows read by name; it only reorders the
    // arguments for bankName.
    const auto sound = [](const char* heading, std::int32_t tag, float left, float width,
                          std::int32_t alignment) {
        return bankName(left, width, tag, alignment, heading);
    };
    // Starts as an ordinary value column and differs in one field: the part's sound name is shown
    // but not edited in place.
    ColumnRow patchName = value(164, 160, kPart1PatchName, "SOUND");
    patchName.readOnly = true;
    ColumnRow layerName{kColumnNameText, 120, 112,  kLayer1Name, false,  kText,
                        kText,           1,   true, "",          "NAME", -1};
    // The layer count borrows the value column's kind, but it is a read-only, grey column with one
    // tag for all rows, so four defaults are overridden.
    ColumnRow layers = value(256, 64, kBankMgrSoundLayers, "LAYERS");
    layers.readOnly = true;
    layers.colour = layers.secondColour = kGrey;
    layers.tagPerRow = false;
    // In the part, part edit and layer tables the marked heading is the PARAM one: in the part
    // table it is index 10, at 676. The part table's LINK GRP heading is wider than its column but
    // shares its centre: the column spans 32 to 64 and the heading 16 to 80, both centred on 48.
    return {
        {"part",
         kGUIPartTableContainer,
         [](PlugEd& e) -> nTable* { return PlugEdTestAccess::partTable(e); },
         16,
         10,
         PlacedHeading{1, 16, 64},
         {number(kColumnRowNumberFrom1, 32, ""), value(32, 32, kPart1LinkGrp, "LINK GRP"),
          value(64, 32, kPart1Enable, ""), value(96, 32, kPart1Mute, ""),
          value(128, 32, kPart1Solo, ""), patchName, value(324, 48, kPart1MIDIChan, "CHAN"),
          value(372, 48, kPart1FXBus, "FX BUS"), value(420, 128, kPart1Vol, "VOLUME"),
          value(548, 128, kPart1Pan, "PAN"), value(676, 128, -1, "PARAM", kGUIFocusPartParamMenu),
          value(804, 32, kPart1ParamLink, "LINK")}},
        {"part edit",
         kGUIPartEditTableContainer,
         [](PlugEd& e) -> nTable* { return PlugEdTestAccess::partEditTable(e); },
         16,
         1,
         std::nullopt,
         {number(kColumnRowNumberFrom1, 32, "PART"),
          value(32, 128, -1, "PARAM", kGUIFocusPartParamMenu),
          value(160, 32, kPart1ParamLink, "LINK")}},
        // "TUNING" went in before "PAN".
        {"performance edit kit",
         kGUIPerfEditKitTableContainer,
         [](PlugEd& e) -> nTable* { return PlugEdTestAccess::drumKitTable(e); },
         64,
         -1,
         std::nullopt,
         {{kColumnLabel, 0, 32, -1, true, kGrey, 0, 1, true, "", "KEY", -1},
          value(32, 196, kDrumKey1PatchName, "SOUND"),
          value(228, 64, kDrumKey1Bank, "BANK"),
          value(292, 64, kDrumKey1Prog, "PROG"),
          value(356, 64, kDrumKey1FXBus, "FX BUS"),
          value(420, 128, kDrumKey1Vol, "VOL"),
          value(676, 128, kDrumKey1TuningShift, "TUNING"),
          value(548, 128, kDrumKey1Pan, "PAN")}},
        {"layer",
         kGUILayerTableContainer,
         [](PlugEd& e) -> nTable* { return PlugEdTestAccess::layerTable(e); },
         -1,
         6,
         PlacedHeading{1, 8, 64},
         {number(kColumnRowNumberFrom1, 24, ""), value(28, 20, kLayer1LinkGrp, "LNK GRP"),
          value(48, 24, kLayer1Enable, ""), value(72, 24, kLayer1Mute, ""),
          value(96, 24, kLayer1Solo, ""), layerName,
          value(232, 128, -1, "PARAM", kGUIFocusLayerParamMenu),
          value(360, 28, kLayer1ParamLink, "LINK")}},
        {"bank",
         kGUIBankTableContainer,
         [](PlugEd& e) -> nTable* { return PlugEdTestAccess::bankTable(e); },
         -1,
         -1,
         std::nullopt,
         {bankName(16, 240, kBankMgrBankName, 0, "BANK"),
          bankButton(256, kGUIRequestBank, "\xEF\x83\x8B"),
          bankButton(288, kGUISendBank, "\xEF\x83\x8C"),
          bankButton(320, kGUILoadBank, "\xEF\x84\x94"),
          bankButton(352, kGUISaveBank, "\xEF\x83\x87")}},
        {"performance",
         kGUIPerfTableContainer,
         [](PlugEd& e) -> nTable* { return PlugEdTestAccess::perfTable(e); },
         32,
         -1,
         std::nullopt,
         {number(kColumnRowNumberFrom0, 48, "#"), bankName(64, 256, kBankMgrPerfName, 0, "NAME")}},
        {"sound",
         kGUISoundTableContainer,
         [](PlugEd& e) -> nTable* { return PlugEdTestAccess::soundTable(e); },
         128,
         -1,
         std::nullopt,
         {number(kColumnRowNumberFrom0, 48, "#"), sound("NAME", kBankMgrSoundName, 64, 192, 0),
          sound("CAT", kBankMgrSoundCat, 192, 64, 1), layers,
          sound("KIT", kBankMgrSoundIsDrumKit, 320, 32, 1),
          sound("FX", kBankMgrSoundHasFX, 352, 32, 1)}},
    };
}

// A dynamic_cast of a null pointer gives null, so a missing control, one that is not a wrapper and
// a wrapper around something else all come back as null for the caller to check.
nTableContainer* containerOf(CControl* control) {
    auto* wrapper = dynamic_cast<iControlWrapper*>(control);
    return wrapper ? dynamic_cast<nTableContainer*>(wrapper->getWrappedControl()) : nullptr;
}

std::vector<ColumnRow> columnsOf(nTableContainer& container) {
    std::vector<ColumnRow> rows;
    // The container must already have its table bound, as the table is used below without a check.
    nTable* table = container.getTable();
    const auto& headings = container.getHeadings();
    for (std::size_t i = 0; i < table->getColumns().size(); ++i) {
        const nTableColumn& c = table->getColumns()[i];
        const nTableHeading* heading = i < headings.size() ? headings[i] : nullptr;
        // A null column text is turned into an empty one, since a std::string cannot be built from
        // a null pointer. The comparison therefore treats the two alike.
        rows.push_back({c.kind, c.left, c.width, c.tag, c.readOnly, c.colour, c.secondColour,
                        c.alignment, c.tagPerRow, c.text ? c.text : "",
                        heading ? heading->getText() : "<none>", heading ? heading->getTag() : -2});
    }
    return rows;
}

TEST_F(RefreshTest, EachProductTableIsBoundToItsHeadingStripAndLaidOut) {
    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.name);
        nTableContainer* container = containerOf(firstControl(c.containerTag));
        ASSERT_NE(container, nullptr);
        nTable* table = c.table(*editor);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(container->getTable(), table);
        // Comparing whole lists also checks the number of columns and the order in which they were
        // added, not just each column's own fields.
        EXPECT_EQ(columnsOf(*container), c.columns);
        if (c.rows >= 0) {
            EXPECT_EQ(table->getRowCount(), c.rows);
        }
        const auto& headings = container->getHeadings();
        for (std::size_t i = 0; i < headings.size(); ++i)
            EXPECT_EQ(headings[i]->isMarkShown(), std::int32_t(i) == c.markedHeading) << i;
        if (c.placed) {
            ASSERT_LT(std::size_t(c.placed->index), headings.size());
            // The qualified call takes the rectangle CView itself holds, even if the heading's
            // class overrides getViewSize.
            const CRect& r = headings[std::size_t(c.placed->index)]->CView::getViewSize();
            // The expected x is counted from the table's left margin, so the margin is taken off
            // before comparing.
            EXPECT_FLOAT_EQ(r.left - table->getMarginLeft(), c.placed->x);
            EXPECT_FLOAT_EQ(r.getWidth(), c.placed->width);
        }
    }
}

TEST_F(RefreshTest, ASecondRefreshKeepsTheColumnsAndTheRestoredSubmenus) {
    std::vector<std::size_t> counts;
    for (const TableCase& c : tableCases()) {
        nTableContainer* container = containerOf(firstControl(c.containerTag));
        ASSERT_TRUE(container && container->getTable());
        // Stored in the order of tableCases, which the loop after the refresh walks again with its
        // own index. A refresh that added columns to the existing ones would raise these counts.
        counts.push_back(container->getTable()->getColumns().size());
    }
    // Restored once, by the first refresh, for each menu the layout has.
    EXPECT_EQ(Access::waveSubMenusRestored(*editor), Access::waveformMenu(*editor) != nullptr);
    // Compares the flag with the presence of the menu, so a layout without that menu must leave
    // the flag unset and one with it must have set it.
    EXPECT_EQ(Access::soundSubMenusRestored(*editor), Access::soundMenu(*editor) != nullptr);
    EXPECT_EQ(Access::drumKeySubMenusRestored(*editor),
              Access::soundDrumKeyMenu(*editor) != nullptr);
    // What a restore would bring back is gone now; a second refresh must leave it so.
    const auto waves = Access::lastWaveSubMenu(*editor);
    // Plain auto makes a copy of the array, so the pointers survive the fill below and can be put
    // back at the end.
    const auto sounds = Access::lastSoundSubMenu(*editor);
    const auto keys = Access::lastSoundDrumKeySubMenu(*editor);
    Access::lastWaveSubMenu(*editor).fill(nullptr);
    Access::lastSoundSubMenu(*editor).fill(nullptr);
    Access::lastSoundDrumKeySubMenu(*editor).fill(nullptr);

    editor->refreshAllControls();
    std::size_t i = 0;
    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(containerOf(firstControl(c.containerTag))->getTable()->getColumns().size(),
                  counts[i++]);
    }
    for (COptionMenu* menu : Access::lastWaveSubMenu(*editor)) EXPECT_EQ(menu, nullptr);
    for (COptionMenu* menu : Access::lastSoundSubMenu(*editor)) EXPECT_EQ(menu, nullptr);
    for (COptionMenu* menu : Access::lastSoundDrumKeySubMenu(*editor)) EXPECT_EQ(menu, nullptr);
    // Gives the editor its remembered submenus back, so that it goes into TearDown in the state
    // the first refresh left.
    Access::lastWaveSubMenu(*editor) = waves;
    Access::lastSoundSubMenu(*editor) = sounds;
    Access::lastSoundDrumKeySubMenu(*editor) = keys;
}

TEST_F(RefreshTest, TheDrumKeyRowsAreLabelledFromB1ToD7) {
    nTable* table = Access::drumKitTable(*editor);
    ASSERT_NE(table, nullptr);
    // Fatal, because the last row read below is 63 and needs all 64 rows.
    ASSERT_EQ(table->getRowObjectCount(), 64);
    // Looks for the label cell through the kind of each cell's column. A missing row, or a row
    // with no such cell, gives "<no label>", which matches no expected name and fails that row's
    // check.
    const auto label = [&](std::int32_t row) -> std::string {
        nTableRow* object = table->getRowObject(row);
        for (std::size_t i = 0; object && i < object->getCells().size(); ++i) {
            if (object->getCellColumn(i).kind != kColumnLabel) continue;
            // A label takes its new text over when it is drawn.
            if (auto* text = dynamic_cast<QorTextLabel*>(object->getCells()[i])) {
                // The picture is never looked at; the image exists only to give the label a
                // context to draw into.
                CDIB image(64, 32, false);
                COffscreenContext context(&image);
                text->draw(&context);
                return text->getText();
            }
        }
        return "<no label>";
    };
    // The rows rise by semitones and the octave number changes at C, hence B1 followed by C2. Row
    // 12 is one octave up at B2, and row 63 is five octaves and three semitones up: B6, then C7,
    // C#7 and D7.
    const std::pair<std::int32_t, const char*> rows[] = {{0, "B1"},  {1, "C2"},  {2, "C#2"},
                                                         {12, "B2"}, {13, "C3"}, {63, "D7"}};
    for (const auto& [row, text] : rows) EXPECT_EQ(label(row), text) << row;
}

}  // namespace
}  // namespace pagestest
