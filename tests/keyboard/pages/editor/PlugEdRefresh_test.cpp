// The keyboard editor's full refresh and page push: the controller faders, the page buttons, the
// learn a changed layer-channel setting voids, the Save buttons' reset (which must leave the
// kit's first insert-effect parameter alone), and the four product tables' layouts.

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PageEditorAccess.h"
#include "PlugEdAccess.h"
#include "core/FrameworkTags.h"
#include "device/MIDIMap.h"
#include "editor/CDIB.h"
#include "editor/TrueTypeFont.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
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

using namespace parlune;
using Access = parlune::PlugEdTestAccess;

// A product table that counts what the refresh does to it: row counts set, rows rebuilt, row
// labels written.
template <class Table>
class Recording : public Table {
public:
    using Table::Table;
    // Counts the call and then passes it on, so the table still behaves as the product's own while
    // the test watches it.
    void setRowCount(std::int32_t count) override {
        ++rowCountsSet;
        Table::setRowCount(count);
    }
    void invalidateRows(bool keepState, bool now) override {
        ++rebuilds;
        Table::invalidateRows(keepState, now);
    }
    // Tag -1 addresses the row's label, and other tags pass uncounted. Rewriting the same text
    // also raises the counter, which the map of labels alone would not show.
    void setCellText(std::int32_t row, std::int32_t tag, const char* text) override {
        if (tag == -1) {
            labels[row] = text ? text : "";
            ++labelWrites;
        }
        Table::setCellText(row, tag, text);
    }
    std::int32_t rowCountsSet = 0;
    std::int32_t rebuilds = 0;
    std::int32_t labelWrites = 0;
    std::map<std::int32_t, std::string> labels;
};

// Tables sit in the layout behind a wrapper control, so the heading strip has to be unwrapped
// first. A null control, an unwrapped one or a wrapper around something else gives null.
nTableContainer* containerOf(CControl* control) {
    auto* wrapper = dynamic_cast<iControlWrapper*>(control);
    return wrapper ? dynamic_cast<nTableContainer*>(wrapper->getWrappedControl()) : nullptr;
}

// Keeps the tags in column order, so comparing the result with a list checks the order of the
// columns as well as their presence.
std::vector<std::int32_t> columnTags(const nTable& table) {
    std::vector<std::int32_t> tags;
    for (const nTableColumn& c : table.getColumns()) tags.push_back(c.tag);
    return tags;
}

// The text a row's row-number cell shows (null: the row has none).
std::optional<std::string> rowNumberText(nTable& table, std::int32_t row) {
    // The row object may be null; the loop condition checks it, and the function then reports no
    // number.
    nTableRow* object = table.getRowObject(row);
    for (std::size_t i = 0; object && i < object->getCells().size(); ++i) {
        // The cell is found by its column's kind and not by its tag, because number columns carry
        // the tag -1, which other columns may share.
        const std::int32_t kind = object->getCellColumn(i).kind;
        if (kind != kColumnRowNumberFrom0 && kind != kColumnRowNumberFrom1) continue;
        if (auto* text = dynamic_cast<QorTextLabel*>(object->getCells()[i])) {
            // Draws the label into a small off-screen image first, so the text read afterwards is
            // the one the label has once drawn, with no window needed.
            CDIB image(64, 32, false);
            COffscreenContext context(&image);
            text->draw(&context);
            return text->getText();
        }
    }
    return std::nullopt;
}

// The editor opened on the keyboard's layout, its four product tables ones the test watches:
// they are handed to the editor after the build and before the first full refresh, so the
// refresh binds and lays out these.
class KeyboardRefreshTest : public KeyboardEditorTest {
protected:
    // The order matters: the editor must be open to have a frame, the tables need that frame, and
    // they must be handed over before the idle cycle whose full refresh binds them to their
    // heading strips.
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        ASSERT_TRUE(editor->open(nullptr));
        CFrame* frame = editor->getFrame();
        ASSERT_NE(frame, nullptr);
        TrueTypeFont* font = getTrueTypeFont("Montserrat-Bold");
        const CRect size(0, 0, 400, 300);
        kit = new Recording<DrumKitTable>(size, frame, kGUIDrumKitTable, editor, editor, font, 0, 0,
                                          nullptr);
        layers = new Recording<TobraceTable>(size, frame, kGUILayerTable, editor, editor, font, 16,
                                             2, 112, kGUISelectedLayer, nullptr);
        flash = new Recording<PatchTable>(size, frame, kGUIFLSSoundTable, editor, editor, font, 128,
                                          plug.get());
        ram = new Recording<PatchTable>(size, frame, kGUIRAMSoundTable, editor, editor, font, 128,
                                        plug.get());
        // The four pointers have different table types, so the list names their common base; a
        // plain braced list could not deduce one.
        for (CView* table : std::initializer_list<CView*>{kit, layers, flash, ram})
            frame->addView(table);
        // From here the editor's table pointers name the recording tables, so the counters include
        // the work of the first refresh.
        Access::useTables(*editor, kit, layers, flash, ram);
        idleCycle();  // the first full refresh
        // A clean layout shows that the first relayout has finished, so the tests start from a
        // settled editor.
        ASSERT_FALSE(PageEditorTestAccess::layoutDirty(*editor));
    }
    // The learn target belongs to the process, so one left armed by a test would reach the next.
    void TearDown() override {
        parlune::midiMap().setLearnTarget(-1);
        KeyboardEditorTest::TearDown();
    }

    // ASSERT can't be used in a function that returns a value, so a missing control is reported
    // here and -1 returned, a value the button tests do not expect.
    float valueOf(std::int32_t tag) const {
        CControl* control = firstControl(tag);
        EXPECT_NE(control, nullptr) << "no control of tag " << tag;
        return control ? control->getValue() : -1.0f;
    }
    nTableContainer* container(std::int32_t tag) const { return containerOf(firstControl(tag)); }
    // Opens (1) or closes (0) the setup page as its button does; the second idle cycle runs the
    // relayout the shown page asks for.
    void showSetupPage(bool shown) {
        // Goes through the editor's parameter and not the plug's, since the setup page is a state
        // of the editor's view.
        editor->setParameter(kGUISetup, shown ? 1.0f : 0.0f);
        idleCycle();
        idleCycle();
    }

    Recording<DrumKitTable>* kit = nullptr;
    Recording<TobraceTable>* layers = nullptr;
    Recording<PatchTable>* flash = nullptr;
    Recording<PatchTable>* ram = nullptr;
};

// The bend runs from -8192 to 8191, so its two halves differ by one step. A single scale can't
// meet both checks: 8192 / 16383 is about 0.50003 at no bend, and 16383 / 16384 about 0.99994 at
// the top.
TEST_F(KeyboardRefreshTest, ThePitchBendFaderIsCentredOnNoBendAndSpansTheBendRange) {
    struct Case {
        std::optional<std::int32_t> bend;  // nothing sent yet when empty
        float position;
    };
    // The empty case must come first, because it checks the position before any bend has been sent
    // and the later cases send one.
    const Case cases[] = {{std::nullopt, 0.5f}, {-8192, 0.0f}, {0, 0.5f}, {8191, 1.0f}};
    auto* bend = firstControlAs<SLineFader>(kPitchBend);
    auto* wheel = firstControlAs<SLineFader>(kModWheel);
    ASSERT_TRUE(bend && wheel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bend ? std::to_string(*c.bend) : "nothing sent");
        // The controller takes the bend in its plain units, while the fader is checked as a
        // position from 0 to 1.
        if (c.bend) plug->sendKeyboardController(kPitchBend, static_cast<float>(*c.bend));
        editor->refreshAllControls();
        EXPECT_TRUE(bend->isBipolar());
        EXPECT_FLOAT_EQ(bend->getValue(), c.position);
        EXPECT_FLOAT_EQ(bend->getDefaultValue(), 0.5f);
    }
    // The wheel has no centre: its full value 127 gives position 1, and its default is the lower
    // end, unlike the bend's 0.5.
    plug->sendKeyboardController(kModWheel, 127.0f);
    editor->refreshAllControls();
    EXPECT_FLOAT_EQ(wheel->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(wheel->getDefaultValue(), 0.0f);
}

TEST_F(KeyboardRefreshTest, ThePageButtonsShowTheMainPageOrOnlyTheSetupPage) {
    // Reads the buttons in the order Drum Kit, Sound, System, Setup, so a lit one shows as a 1 in
    // its place.
    const auto buttons = [&] {
        std::vector<float> values;
        for (std::int32_t tag : {std::int32_t(kGUIDrumKit), std::int32_t(kGUISound),
                                 std::int32_t(kGUISystem), std::int32_t(kGUISetup)})
            values.push_back(valueOf(tag));
        return values;
    };
    Access::setUiMode(*editor, 2);
    idleCycle();
    // The requested page and the applied one are kept apart; the idle cycle brings the second up
    // to the first.
    EXPECT_EQ(Access::appliedUiMode(*editor), 2);
    EXPECT_EQ(buttons(), (std::vector<float>{0, 0, 1, 0}));

    showSetupPage(true);
    ASSERT_TRUE(Access::setupShown(*editor));
    // An open setup page puts out the main page's button as well, though the main page is still
    // selected underneath.
    EXPECT_EQ(buttons(), (std::vector<float>{0, 0, 0, 1}));

    // The page push alone (a main page change) keeps the setup page's state.
    Access::setUiMode(*editor, 0);
    // Calls the push without an idle cycle, so nothing but the push itself can have set the
    // buttons.
    editor->syncGuiState();
    EXPECT_EQ(buttons(), (std::vector<float>{0, 0, 0, 1}));

    showSetupPage(false);
    // Closing the setup page lights the main page chosen while it was open, here 0, and not the
    // page 2 it was opened over.
    EXPECT_EQ(buttons(), (std::vector<float>{1, 0, 0, 0}));
}

TEST_F(KeyboardRefreshTest, AChangedLayerChannelSettingDisarmsALearnAtTheNextRelayout) {
    struct Case {
        const char* name;
        const char* value;
        bool disarmed;
    };
    // The cases depend on their order, since each is a change or not against the one before. The
    // first needs the editor to have started under Ignore.
    const Case cases[] = {
        {"unchanged", "Ignore", false},
        {"layer channels", "Layer Num", true},
        {"unchanged again", "Layer Num", false},
        {"back", "Ignore", true},
    };
    MIDIMap& map = parlune::midiMap();
    const std::int32_t layer3Enable = keyboardLayer(3, kLayer1Enable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed anew in each case, because a case that changes the setting leaves no target
        // behind.
        map.setLearnTarget(layer3Enable);
        // Just the stored preference is written here; the relayout that follows the opening of the
        // setup page has to notice the new value itself.
        preferences().setString("Layer Param CC Chan", c.value);
        showSetupPage(true);
        EXPECT_EQ(map.learnTarget(), c.disarmed ? -1 : layer3Enable);
        // Closing the page again lets the next case open it and so ask for a relayout.
        showSetupPage(false);
    }
}

// The Save buttons share the numbers up to 3727; 3728 is the kit's first insert-effect
// parameter, which the refresh must show with the model's value, not as a released button.
TEST_F(KeyboardRefreshTest, TheSaveButtonsAreResetWithoutTouchingTheKitsFirstEffectParameter) {
    plug->setParameter(kKIFXAlgo1Param1, 0.75f);
    // Compares with the value the model gives back and not with 0.75, in case the parameter stores
    // it in coarser steps.
    const float kitParameter = plug->getParameter(kKIFXAlgo1Param1);
    // With a stored value of 0, a wrong reset to 0 would look the same as the correct value.
    ASSERT_GT(kitParameter, 0.0f);
    // Both the full refresh and the lighter page push reset the buttons, so the same checks run on
    // each through a member pointer.
    for (void (PlugEd::*push)() : {&PlugEd::refreshAllControls, &PlugEd::syncGuiState}) {
        // Values still waiting would already be marked dirty and could pass for ones set by the
        // push under test.
        idleCycle();  // shows what was pending
        Access::defaultKitSaved(*editor) = true;
        Access::defaultSoundSaved(*editor) = true;
        (editor->*push)();
        EXPECT_FALSE(Access::defaultKitSaved(*editor));
        EXPECT_FALSE(Access::defaultSoundSaved(*editor));
        // A reset button is one with a 0 waiting to be shown; the dirty mark proves that the 0 is
        // new and not an old cached value.
        for (std::int32_t tag : {kGUISaveDefaultSound, kGUISaveDefaultKit}) {
            EXPECT_TRUE(Access::isValueDirty(*editor, tag)) << tag;
            EXPECT_EQ(Access::cachedValue(*editor, tag), 0.0f) << tag;
        }
        // The push may leave this parameter alone or send it again, but if it is sent it must
        // carry the model's value and not the buttons' 0.
        if (Access::isValueDirty(*editor, kKIFXAlgo1Param1)) {
            EXPECT_FLOAT_EQ(Access::cachedValue(*editor, kKIFXAlgo1Param1), kitParameter);
        }
    }
    // The full refresh shows every kit effect parameter from the model.
    idleCycle();
    // Unlike the loop above, a full refresh has to send the parameter, so here the dirty mark is
    // required.
    editor->refreshAllControls();
    EXPECT_TRUE(Access::isValueDirty(*editor, kKIFXAlgo1Param1));
    EXPECT_FLOAT_EQ(Access::cachedValue(*editor, kKIFXAlgo1Param1), kitParameter);
}

// ---- The product tables ----------------------------------------------------------------------

TEST_F(KeyboardRefreshTest, TheDrumKitTableHasARowPerKeyLabelledFromB1ToD7) {
    nTableContainer* strip = container(kGUIDrumKitTableContainer);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getTable(), kit);
    EXPECT_EQ(kit->getRowCount(), 64);
    // The key's label and sound, then bank, program, FX bus, volume, tuning (in before pan), pan.
    EXPECT_EQ(columnTags(*kit),
              (std::vector<std::int32_t>{-1, kDrumKey1PatchName, kDrumKey1Bank, kDrumKey1Prog,
                                         kDrumKey1FXBus, kDrumKey1Vol, kDrumKey1TuningShift,
                                         kDrumKey1Pan}));
    // Looking up a missing row in the map would add an empty label, so the number of labels is
    // checked before the lookups below.
    ASSERT_EQ(kit->labels.size(), 64u);
    // Rows rise by semitones from B1, and the octave number changes at C: row 1 is C2, row 12 is
    // B2, and row 63, five octaves and three semitones up, is D7.
    const std::pair<std::int32_t, const char*> rows[] = {
        {0, "B1"}, {1, "C2"}, {2, "C#2"}, {12, "B2"}, {13, "C3"}, {62, "C#7"}, {63, "D7"}};
    for (const auto& [row, text] : rows) EXPECT_EQ(kit->labels[row], text) << row;
}

TEST_F(KeyboardRefreshTest, TheLayerTableHasARowPerLayerAndItsFocusColumnsMenuMarker) {
    nTableContainer* strip = container(kGUILayerTableContainer);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getTable(), layers);
    // The number of rows follows the sound's layer count in the model and is not fixed at 16.
    EXPECT_EQ(layers->getRowCount(),
              static_cast<std::int32_t>(plug->getParameterPlain(kSoundNumLayers)));
    // Two columns carry the tag -1: the row label in front and the focus column at index 6. The
    // focus column is therefore recognised by its place and its heading's tag.
    EXPECT_EQ(columnTags(*layers),
              (std::vector<std::int32_t>{-1, kLayer1LinkGrp, kLayer1Enable, kLayer1Mute,
                                         kLayer1Solo, kLayer1Name, -1, kLayer1ParamLink}));
    const auto& headings = strip->getHeadings();
    ASSERT_EQ(headings.size(), 8u);
    for (std::size_t i = 0; i < headings.size(); ++i)
        EXPECT_EQ(headings[i]->isMarkShown(), i == 6) << i;
    EXPECT_EQ(headings[6]->getTag(), kGUIFocusLayerParamMenu);
    // "LNK GRP" is wider than its column.
    const CRect& linkGroup = headings[1]->CView::getViewSize();
    // Measured from the table's left margin, so the check does not depend on where the table sits.
    // The qualified call reads the base view's rectangle even if the heading class overrides the
    // getter.
    EXPECT_FLOAT_EQ(linkGroup.left - layers->getMarginLeft(), 8.0f);
    EXPECT_FLOAT_EQ(linkGroup.getWidth(), 64.0f);
}

TEST_F(KeyboardRefreshTest, TheFlashAndRamSoundTablesHave128RowsNumberedFromZero) {
    struct Case {
        const char* name;
        std::int32_t containerTag;
        Recording<PatchTable>* table;
        std::vector<std::int32_t> tags;
    };
    const Case cases[] = {
        {"flash",
         kGUIFLSSoundTableContainer,
         flash,
         {-1, kBankMgrFLSSoundName, kBankMgrFLSSoundCat, kBankMgrFLSSoundLayers,
          kBankMgrFLSSoundIsDrumKit, kBankMgrFLSSoundHasFX}},
        {"RAM",
         kGUIRAMSoundTableContainer,
         ram,
         {-1, kBankMgrRAMSoundName, kBankMgrRAMSoundCat, kBankMgrRAMSoundLayers,
          kBankMgrRAMSoundIsDrumKit, kBankMgrRAMSoundHasFX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nTableContainer* strip = container(c.containerTag);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getTable(), c.table);
        EXPECT_EQ(c.table->getRowCount(), 128);
        EXPECT_EQ(columnTags(*c.table), c.tags);
        ASSERT_FALSE(c.table->getColumns().empty());
        // Numbering from 0 is a property of the column's kind, so the first row must read 0 and
        // not 1.
        EXPECT_EQ(c.table->getColumns()[0].kind, kColumnRowNumberFrom0);
        EXPECT_EQ(strip->getHeadings().at(0)->getText(), "#");
        // Rows may be counted without having an object yet, so one must exist before its number
        // cell is drawn.
        ASSERT_GT(c.table->getRowObjectCount(), 0);
        EXPECT_EQ(rowNumberText(*c.table, 0), "0");
    }
}

TEST_F(KeyboardRefreshTest, ASecondRefreshOfTheSameLayoutAddsNoColumnsAndRebuildsNoTable) {
    // Holds what a repeated layout would change: added columns and headings raise the sizes, and
    // repeated work raises the counters. The defaulted comparison covers all five fields.
    struct Count {
        std::size_t columns;
        std::size_t headings;
        std::int32_t rowCountsSet;
        std::int32_t rebuilds;
        std::int32_t labelWrites;
        bool operator==(const Count&) const = default;
    };
    const auto counts = [&] {
        std::vector<Count> all;
        // The parameter is generic because the recording tables are different types with the same
        // counters.
        const auto add = [&](auto* table, std::int32_t containerTag) {
            all.push_back({table->getColumns().size(),
                           container(containerTag)->getHeadings().size(), table->rowCountsSet,
                           table->rebuilds, table->labelWrites});
        };
        add(kit, kGUIDrumKitTableContainer);
        add(layers, kGUILayerTableContainer);
        add(flash, kGUIFLSSoundTableContainer);
        add(ram, kGUIRAMSoundTableContainer);
        return all;
    };
    const std::vector<Count> before = counts();
    // Tables that were not laid out would also stay equal, at zero, so they must have columns
    // before the comparison means anything.
    for (const Count& c : before) EXPECT_GT(c.columns, 0u);
    // One label per key: the first refresh has written the 64 labels once, and the later
    // comparison requires that number to stay.
    EXPECT_EQ(before[0].labelWrites, 64);
    editor->refreshAllControls();
    // The direct refresh and the framework's relayout are separate ways into the layout code, so
    // both run before the counts are compared.
    PageEditorTestAccess::requestRelayout(*editor);  // and the framework's own relayout
    idleCycle();
    ASSERT_FALSE(PageEditorTestAccess::layoutDirty(*editor));
    EXPECT_EQ(counts(), before);
}

// The tables the layout's own elements make are the ones the first refresh binds and lays out.
// (Their row counts are the fixture tables' business above: the sound tables' capacity is the
// element's.)
TEST_F(KeyboardEditorTest, TheLayoutsOwnTablesAreBoundToTheirHeadingStrips) {
    // Uses the plain editor fixture, which does not swap in recording tables, so the pointers
    // below are those the layout made.
    ASSERT_TRUE(open());
    const std::pair<std::int32_t, nTable*> cases[] = {
        {kGUIDrumKitTableContainer, Access::drumKitTable(*editor)},
        {kGUILayerTableContainer, Access::layerTable(*editor)},
        {kGUIFLSSoundTableContainer, Access::flsSoundTable(*editor)},
        {kGUIRAMSoundTableContainer, Access::ramSoundTable(*editor)},
    };
    for (const auto& [containerTag, table] : cases) {
        SCOPED_TRACE(containerTag);
        ASSERT_NE(table, nullptr);
        // The strip is looked up by its container's tag and must point back to the table the
        // editor holds, which proves the binding from the strip's side.
        nTableContainer* strip = containerOf(firstControl(containerTag));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getTable(), table);
        EXPECT_GT(strip->getColumnCount(), 0);
    }
    EXPECT_EQ(Access::drumKitTable(*editor)->getRowCount(), 64);
}

}  // namespace
}  // namespace pagestest
