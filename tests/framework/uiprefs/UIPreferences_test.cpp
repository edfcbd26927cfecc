// The UI preferences panel over the framework editor of the test product: layout, the value
// edits of each kind of setting, the category and Load/Save menus against the default-state
// file, the colour overlay with the real picker and field, and scrolling.

#include "framework/UIPreferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "framework/UiPrefsStore.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CTextEdit.h"
#include "kit/gui/PopupMenu.h"
#include "widgets/nColourPicker.h"
#include "widgets/nColourText.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

constexpr std::int32_t kTag = 77;
const CRect kPanel(20, 10, 480, 410);  // 460 x 400

class UIPreferencesTest : public ::testing::Test {
protected:
    void TearDown() override { setPopupMenuHost(nullptr); }

    // Opens the editor with the panel over `text` (a settings tree).
    void open(const char* text, CRect rect = kPanel) {
        document = parseJson(text);
        ASSERT_TRUE(document) << text;
        setPopupMenuHost(&popups);
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
            panel = new UIPreferences(rect, &listener, kTag, getTrueTypeFont("Montserrat-Bold"),
                                      *rig.product.plug, nullptr);
            frame.addView(panel);
        }));
        panel->setDocument(document.get());
        defaultValueModifier.store(kControl);
    }

    // A point of the panel's content (x from its left, y from the scrolled top), in frame
    // coordinates.
    CPoint at(float x, float y) const {
        return CPoint(kPanel.left + x, kPanel.top - panel->scrollOffset() + y);
    }
    void press(CPoint where, std::int32_t buttons = kLButton) {
        rig.frame().onMouseDown(where, buttons);
    }
    void click(CPoint where, std::int32_t buttons = kLButton) {
        rig.frame().onMouseDown(where, buttons);
        rig.frame().onMouseUp(where, 0);
    }
    void move(CPoint where) { rig.frame().onMouseMoved(where, kLButton); }
    void release(CPoint where) { rig.frame().onMouseUp(where, 0); }

    cJSON* setting(const char* category, const char* name) const {
        return cJSON_GetObjectItem(cJSON_GetObjectItem(document.get(), category), name);
    }
    double value(const char* category, const char* name) const {
        const cJSON* v = cJSON_GetObjectItem(setting(category, name), "value");
        return cJSON_IsNumber(v) ? v->valuedouble : -12345;
    }
    void setValue(const char* category, const char* name, double v) {
        cJSON_SetNumberValue(cJSON_GetObjectItem(setting(category, name), "value"), v);
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> names;
        for (const cJSON* row : panel->getRows()) names.push_back(row->string);
        return names;
    }
    std::vector<std::string> categoryNames() const {
        std::vector<std::string> names;
        for (const cJSON* c : panel->getCategories()) names.push_back(c->string);
        return names;
    }
    std::vector<std::string> titles(const ScriptedPopupMenu::Shown& shown) const {
        std::vector<std::string> t;
        for (const PopupEntry& e : shown.entries) t.push_back(e.separator ? "-" : e.title);
        return t;
    }

    WidgetRig rig;
    RecordingListener listener;
    ScriptedPopupMenu popups;
    JsonPtr document;
    UIPreferences* panel = nullptr;
};

// ---- layout -------------------------------------------------------------------------------------

const char* kFourCategories = R"({
    "Misc": {"a": {"value": 1}, "b": {"value": 2, "hidden": false}},
    "Miscellany": {"c": {}},
    "Meters": {"d": {"value": 4, "default": "x"}},
    "Other": {"e": {"value": 5}, "f": {"hidden": null}}})";

TEST_F(UIPreferencesTest, RowsAndCategoriesAreLaidOutAndOnlyExactNamesPassTheFilter) {
    open(kFourCategories);
    // A "hidden" member hides the setting whatever it holds.
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_EQ(categoryNames(), (std::vector<std::string>{"Misc", "Miscellany", "Meters", "Other"}));
    EXPECT_EQ(panel->getCategoryY(), (std::vector<std::int32_t>{12, 62, 112, 162}));
    EXPECT_EQ(panel->getRowY(), (std::vector<std::int32_t>{24, 74, 124, 174}));
    EXPECT_EQ(panel->getContentHeight(), 200);

    // A category whose name only begins with "Misc" is not shown.
    panel->setShowAllCategories(false);
    EXPECT_EQ(categoryNames(), (std::vector<std::string>{"Misc", "Meters"}));
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(panel->getCategoryY(), (std::vector<std::int32_t>{12, 62}));
    EXPECT_EQ(panel->getRowY(), (std::vector<std::int32_t>{24, 74}));
    EXPECT_EQ(panel->getContentHeight(), 100);

    panel->setShowAllCategories(true);
    EXPECT_EQ(panel->getContentHeight(), 200);
}

TEST_F(UIPreferencesTest, AssigningADocumentSetsEveryDefaultFromTheValue) {
    open(kFourCategories);
    struct Case {
        const char* category;
        const char* name;
        double expected;
    } cases[] = {
        {"Misc", "a", 1},
        {"Misc", "b", 2},        // hidden settings too
        {"Miscellany", "c", 0},  // no value: 0
        {"Meters", "d", 4},      // a default that was no number is replaced
    };
    for (const Case& c : cases) {
        const cJSON* d = cJSON_GetObjectItem(setting(c.category, c.name), "default");
        ASSERT_TRUE(cJSON_IsNumber(d)) << c.name;
        EXPECT_EQ(d->valuedouble, c.expected) << c.name;
    }

    // The same document again changes nothing; a copied category survives it.
    setValue("Misc", "a", 9);
    panel->setDocument(document.get());
    EXPECT_EQ(cJSON_GetObjectItem(setting("Misc", "a"), "default")->valuedouble, 1);
}

// ---- numeric settings ---------------------------------------------------------------------------

const char* kNumeric = R"({"Misc": {
    "Size": {"value": 40, "min": 0, "max": 50, "unit": "px"},
    "Gain": {"value": 0, "min": -10, "max": 10, "unit": "dB"}}})";

TEST_F(UIPreferencesTest, ADragOf200PixelsMovesTheWholeRangeAndNotifiesOnceAtTheUp) {
    open(kNumeric);
    const CPoint start = at(180, 24 + 11);  // "Size"
    press(start);
    struct Step {
        float dy;
        double expected;
    } steps[] = {
        {100, 15},   // half the range down
        {200, 0},    // the whole range, clamped at the minimum
        {-40, 50},   // up beyond the start: clamped at the maximum
        {-20, 45},   // 20 pixels up: a tenth of the range
        {0.9f, 40},  // less than a pixel counts as none
    };
    for (const Step& s : steps) {
        move(CPoint(start.x + 30, start.y + s.dy));
        EXPECT_DOUBLE_EQ(value("Misc", "Size"), s.expected) << s.dy;
    }
    EXPECT_TRUE(listener.changes.empty()) << "no notification while dragging";
    release(CPoint(start.x, start.y + 20));
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, kTag);
    EXPECT_DOUBLE_EQ(value("Misc", "Gain"), 0) << "only the dragged row moves";

    // A reset click brings back the value the document was assigned with.
    listener.changes.clear();
    move(CPoint(start.x, start.y + 5));
    EXPECT_DOUBLE_EQ(value("Misc", "Size"), 40) << "no drag after the up";
    // Either modifier the preferences may choose for a reset (Control, or Alt for Pro Tools
    // users).
    for (const std::int32_t modifier : {kControl, kAlt}) {
        listener.changes.clear();
        setValue("Misc", "Size", 3);
        click(start, kLButton | modifier);
        EXPECT_DOUBLE_EQ(value("Misc", "Size"), 40) << modifier;
        EXPECT_EQ(listener.changes.size(), 1u) << modifier;
    }
}

TEST_F(UIPreferencesTest, ATypedValueIsClampedAndTextThatIsNoNumberChangesNothing) {
    open(kNumeric);
    struct Case {
        const char* typed;
        double expected;
        bool told;
    } cases[] = {
        {"7.5", 7.5, true}, {"-80", -10, true}, {"  3 ", 3, true}, {"abc", 3, false},
        {"", 3, false},     {"4x", 3, false},   {"nan", 3, false}, {"1e999", 3, false},
    };
    for (const Case& c : cases) {
        listener.changes.clear();
        click(at(180, 46 + 11), kLButton | kDoubleClick);  // "Gain"
        EntryField* field = rig.frame().getEntryField();
        ASSERT_NE(field, nullptr) << c.typed << ": a double click opens the entry";
        const CRect box(kPanel.left + 152, kPanel.top + 48, kPanel.left + 216, kPanel.top + 66);
        EXPECT_EQ(panel->getValueEdit()->getViewSize(), box);
        // The open entry covers the value box (its back colour, white, in place of the grey).
        std::unique_ptr<CDIB> p = rig.picture();
        EXPECT_GT(widgettest::pixelsNear(*p, box, 0xFFFFFF, 40), 64 * 18 / 3) << c.typed;
        field->selectAll();
        field->insert(c.typed);
        VstKeyCode enter{0, VKEY_RETURN, 0};
        rig.frame().deliverKeyDown(enter, "");
        EXPECT_FALSE(panel->getValueEdit()->isEntryFieldOpen()) << c.typed;
        EXPECT_DOUBLE_EQ(value("Misc", "Gain"), c.expected) << c.typed;
        EXPECT_EQ(listener.changes.size(), c.told ? 1u : 0u) << c.typed;
    }
    EXPECT_DOUBLE_EQ(value("Misc", "Size"), 40);
}

// ---- choices ------------------------------------------------------------------------------------

const char* kChoices = R"({"Misc": {
    "Four": {"value": 1, "values": ["A", "B", "C", "D"]},
    "Five": {"value": 4, "values": ["v", "w", "x", "y", "z"]}}})";

TEST_F(UIPreferencesTest, FourLabelsShowFourButtonsAndFiveShowOneThatOpensAList) {
    open(kChoices);
    std::unique_ptr<CDIB> p = rig.picture();
    auto box = [](int j, int ry) {  // inside the frame of button j, frame coordinates
        const float x = kPanel.left + 152 + 68 * j;
        return CRect(x + 1, kPanel.top + ry + 3, x + 63, kPanel.top + ry + 19);
    };
    const int boxArea = 62 * 16;
    for (int j = 0; j < 4; ++j) {
        const int white = widgettest::pixelsNear(*p, box(j, 24), 0xFFFFFF);
        const int grey = widgettest::pixelsNear(*p, box(j, 24), 0x404040);
        if (j == 1)
            EXPECT_GT(white, boxArea / 2) << "the chosen button is white";
        else
            EXPECT_GT(grey, boxArea / 2) << "button " << j << " is grey";
    }
    // Five labels: one chosen button, nothing where the others would be.
    EXPECT_GT(widgettest::pixelsNear(*p, box(0, 46), 0xFFFFFF), boxArea / 3);
    for (int j = 1; j < 4; ++j) {
        EXPECT_EQ(widgettest::pixelsNear(*p, box(j, 46), 0xFFFFFF), 0) << j;
        EXPECT_EQ(widgettest::pixelsNear(*p, box(j, 46), 0x404040), 0) << j;
    }

    // A press on a button chooses it; one left of the buttons (on the label) or past the
    // last does not.
    struct Case {
        float x;
        double expected;
        std::size_t told;
    } cases[] = {{152 + 68 * 2 + 10, 2, 1},
                 {100, 2, 0},
                 {140, 2, 0},
                 {152 + 68 * 4 + 5, 2, 0},
                 {152 + 3, 0, 1}};
    for (const Case& c : cases) {
        listener.changes.clear();
        click(at(c.x, 24 + 11));
        EXPECT_DOUBLE_EQ(value("Misc", "Four"), c.expected) << c.x;
        EXPECT_EQ(listener.changes.size(), c.told) << c.x;
        EXPECT_TRUE(popups.shown().empty());
    }

    // The list of five: opened from its one button at the pointer, its choice taken.
    listener.changes.clear();
    popups.answer({2});
    const CPoint where = at(170, 46 + 11);
    click(where);
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(titles(popups.shown()[0]), (std::vector<std::string>{"v", "w", "x", "y", "z"}));
    EXPECT_EQ(popups.shown()[0].framePoint, where);
    EXPECT_DOUBLE_EQ(value("Misc", "Five"), 2);
    EXPECT_EQ(listener.changes.size(), 1u);
    // A cancelled list changes nothing; the place of a second button opens nothing.
    click(where);
    click(at(152 + 68 + 5, 46 + 11));
    EXPECT_EQ(popups.shown().size(), 2u);
    EXPECT_DOUBLE_EQ(value("Misc", "Five"), 2);
    EXPECT_EQ(listener.changes.size(), 1u);
}

// ---- the category menu --------------------------------------------------------------------------

const char* kLinked = R"({
    "A": {"x": {"value": 3, "category": 1}, "y": {"value": 7, "category": 2}},
    "B": {"x": {"value": 0, "category": 1}, "other": {"value": 9}},
    "C": {"x": {"value": 0, "category": 1}, "y": {"value": 0, "category": 2}}})";
// A: heading 12, rows 24 and 46; B: heading 84, rows 96 and 118; C: heading 156, rows 168, 190;
// content 216.

TEST_F(UIPreferencesTest, ARightClickGivesTheMenuOfTheCategoryUnderThePointer) {
    open(kLinked);
    struct Case {
        float y;
        int category;
    } cases[] = {
        {25, 0},   // the first row of A, its upper half included
        {67, 0},   // A's last row
        {100, 1},  // B
        {170, 2},  // the last category
        {214, 2},  // the last category reaches the end of its content
    };
    for (const Case& c : cases) {
        popups.cancelNext();
        const std::size_t before = popups.shown().size();
        press(at(60, c.y), kRButton);
        ASSERT_EQ(popups.shown().size(), before + 1) << c.y;
        EXPECT_EQ(titles(popups.shown().back()),
                  (std::vector<std::string>{"Copy settings", "Paste settings",
                                            "Apply to all categories"}));
        EXPECT_EQ(panel->getCategoryMenu()->getTag(), ~c.category) << c.y;
    }
    EXPECT_TRUE(listener.changes.empty());

    // Over a heading, or with one category shown, no menu.
    const std::size_t shown = popups.shown().size();
    press(at(60, 84), kRButton);
    EXPECT_EQ(popups.shown().size(), shown);
}

TEST_F(UIPreferencesTest, CopyPasteAndApplyMoveLinkedValuesBetweenCategories) {
    open(kLinked);
    // Paste before anything was copied: nothing moves (but the panel says so).
    popups.answer({1});
    press(at(60, 100), kRButton);
    EXPECT_EQ(value("B", "x"), 0);

    popups.answer({0});
    press(at(60, 30), kRButton);  // copy A
    EXPECT_EQ(panel->getCopiedCategory(), cJSON_GetObjectItem(document.get(), "A"));
    popups.answer({1});
    press(at(60, 100), kRButton);  // paste into B: only B takes A's linked values
    EXPECT_EQ(value("B", "x"), 3);
    EXPECT_EQ(value("B", "other"), 9);
    EXPECT_EQ(value("C", "x"), 0);
    EXPECT_EQ(value("C", "y"), 0);

    setValue("C", "x", 5);
    setValue("C", "y", 6);
    popups.answer({2});
    press(at(60, 170), kRButton);  // C's values reach every other category
    EXPECT_EQ(value("A", "x"), 5);
    EXPECT_EQ(value("B", "x"), 5);
    EXPECT_EQ(value("A", "y"), 6);
    EXPECT_EQ(listener.changes.size(), 4u);

    // A new document forgets what was copied.
    JsonPtr other = parseJson(kLinked);
    panel->setDocument(other.get());
    EXPECT_EQ(panel->getCopiedCategory(), nullptr);
    panel->setDocument(document.get());
}

TEST_F(UIPreferencesTest, OneShownCategoryHasNoCategoryMenu) {
    open(R"({"Misc": {"x": {"value": 1, "category": 1}}})");
    press(at(60, 30), kRButton);
    EXPECT_TRUE(popups.shown().empty());
    EXPECT_TRUE(listener.changes.empty());
}

// ---- Load/Save ----------------------------------------------------------------------------------

class UIPreferencesFileTest : public UIPreferencesTest {
protected:
    void SetUp() override {
        ::mkdir(rig.product.home.dir().file("defaults").c_str(), 0700);
        open(R"({"Colours": {"hue": {"value": 1}, "dark": {"value": 0}},
                 "Sizes": {"text": {"value": 14}}})");
    }
    std::string path() const { return rig.product.plug->getDefaultStatePath(); }
    // The Load/Save menu of a category (heading at cy), answered with entry.
    void loadSave(float cy, int entry) {
        popups.answer({entry});
        click(at(330, cy));
    }
    double saved(const char* category, const char* name) {
        JsonPtr state = readDefaultState(*rig.product.plug);
        const cJSON* prefs = jsonObjectMember(state.get(), "uiprefs");
        const cJSON* v = jsonMember(jsonMember(jsonMember(prefs, category), name), "value");
        return cJSON_IsNumber(v) ? v->valuedouble : -12345;
    }
    static constexpr float kColours = 12, kSizes = 84;
};

TEST_F(UIPreferencesFileTest, TheMenuNamesTheCategoryAndOpensOnlyOverTheButtonsRightPart) {
    popups.cancelNext();
    click(at(330, kSizes));
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(titles(popups.shown()[0]),
              (std::vector<std::string>{
                  "Save settings for Sizes as default", "Restore settings for Sizes to default",
                  "-", "Save all UI settings as Default", "Restore all UI settings to Default"}));
    EXPECT_EQ(panel->getLoadSaveMenu()->getTag(), ~1);
    for (const CPoint& p : {at(300, kSizes), at(330, kSizes - 9), at(330, kSizes + 10)}) click(p);
    EXPECT_EQ(popups.shown().size(), 1u);
}

TEST_F(UIPreferencesFileTest, SavedSettingsComeBackByCategoryAndAll) {
    // Save all, then change the tree.
    loadSave(kColours, 3);
    EXPECT_EQ(saved("Colours", "hue"), 1);
    EXPECT_EQ(saved("Sizes", "text"), 14);
    EXPECT_TRUE(listener.changes.empty()) << "saving tells nobody";
    setValue("Colours", "hue", 5);
    setValue("Sizes", "text", 20);

    // Restore one category: only its values come back.
    loadSave(kSizes, 1);
    EXPECT_EQ(value("Sizes", "text"), 14);
    EXPECT_EQ(value("Colours", "hue"), 5);
    EXPECT_EQ(listener.changes.size(), 1u);

    // Save one category: the file's other category stays.
    setValue("Sizes", "text", 30);
    loadSave(kColours, 0);
    EXPECT_EQ(saved("Colours", "hue"), 5);
    EXPECT_EQ(saved("Sizes", "text"), 14);

    // Restore all.
    setValue("Colours", "hue", 8);
    loadSave(kColours, 4);
    EXPECT_EQ(value("Colours", "hue"), 5);
    EXPECT_EQ(value("Sizes", "text"), 14);
    EXPECT_EQ(listener.changes.size(), 2u);

    // The tree stays the panel's: saving put it into the file's document by reference only.
    EXPECT_EQ(panel->getDocument(), document.get());
    EXPECT_TRUE(cJSON_IsObject(setting("Sizes", "text")));
}

TEST_F(UIPreferencesFileTest, AFileWithoutPreferencesOrThatCannotBeReadChangesNothing) {
    // The file is made from the current state, without "uiprefs": a category is not saved
    // into it and nothing is restored.
    loadSave(kSizes, 0);
    const std::string before = testsupport::readFile(path());
    ASSERT_FALSE(before.empty());
    loadSave(kSizes, 1);
    loadSave(kSizes, 4);
    EXPECT_EQ(testsupport::readFile(path()), before);
    EXPECT_TRUE(listener.changes.empty());

    // A folder in place of the file: every entry does nothing.
    ASSERT_EQ(::remove(path().c_str()), 0);
    ASSERT_EQ(::mkdir(path().c_str(), 0700), 0);
    for (int entry : {0, 1, 3, 4}) loadSave(kSizes, entry);
    EXPECT_TRUE(listener.changes.empty());
    EXPECT_EQ(value("Sizes", "text"), 14);
    ::rmdir(path().c_str());
}

// ---- the colour overlay -------------------------------------------------------------------------

const char* kColour = R"({"Misc": {"Back": {"value": 255, "colour": 1},
                                   "Size": {"value": 1, "min": 0, "max": 2, "unit": "x"}}})";

TEST_F(UIPreferencesTest, TheColourOverlayEditsTheSettingWithThePickerAndTheField) {
    open(kColour);
    const CRect swatch(kPanel.left + 153, kPanel.top + 27, kPanel.left + 215, kPanel.top + 43);
    std::unique_ptr<CDIB> p = rig.picture();
    EXPECT_EQ(widgettest::pixelsNear(*p, swatch, 0xFF0000), 62 * 16) << "the swatch is red";
    EXPECT_TRUE(panel->getColourPicker()->getViewSize().isEmpty());
    EXPECT_TRUE(panel->getColourBackdrop()->getViewSize().isEmpty());

    // Near the panel's top left the picker is moved inside the panel, its size kept.
    click(at(160, 35));
    ASSERT_TRUE(panel->isColourOverlayOpen());
    const CRect picker = panel->getColourPicker()->getViewSize();
    EXPECT_EQ(picker, CRect(kPanel.left + 20, kPanel.top, kPanel.left + 300, kPanel.top + 180));
    EXPECT_EQ(panel->getColourPicker()->getMouseableArea(), picker);
    EXPECT_EQ(panel->getColourField()->getViewSize(),
              CRect(picker.left + 220, picker.top + 138, picker.left + 279, picker.top + 158));
    EXPECT_EQ(panel->getColourPicker()->getPickedColour(), 255);
    EXPECT_EQ(std::int32_t(panel->getColourField()->getValue()), 255);

    // A pick in the picker's field is the setting's colour and the field's value.
    rig.picture();  // the picker draws its field once
    click(CPoint(picker.left + 20, picker.top + 90));
    const std::int32_t picked = panel->getColourPicker()->getPickedColour();
    EXPECT_NE(picked, 255);
    EXPECT_EQ(value("Misc", "Back"), picked);
    EXPECT_EQ(std::int32_t(panel->getColourField()->getValue()), picked);
    EXPECT_TRUE(panel->isColourOverlayOpen());

    // A colour typed into the field reaches the setting and the picker.
    const CRect field = panel->getColourField()->getViewSize();
    click(CPoint(field.left + 20, field.top + 10));
    EntryField* entry = rig.frame().getEntryField();
    ASSERT_NE(entry, nullptr);
    entry->selectAll();
    entry->insert("#00FF00");
    VstKeyCode enter{0, VKEY_RETURN, 0};
    rig.frame().deliverKeyDown(enter, "");
    EXPECT_EQ(value("Misc", "Back"), 0x00FF00);
    EXPECT_EQ(panel->getColourPicker()->getPickedColour(), 0x00FF00);
    EXPECT_TRUE(listener.changes.empty()) << "colour edits tell nobody";

    // A press on the panel outside the picker closes the overlay.
    click(at(400, 300));
    EXPECT_FALSE(panel->isColourOverlayOpen());
    for (CView* v : {static_cast<CView*>(panel->getColourPicker()),
                     static_cast<CView*>(panel->getColourField()),
                     static_cast<CView*>(panel->getColourBackdrop())}) {
        EXPECT_TRUE(v->getViewSize().isEmpty());
        EXPECT_TRUE(v->getMouseableArea().isEmpty());
    }
    p = rig.picture();
    EXPECT_EQ(widgettest::pixelsNear(*p, swatch, 0x00FF00), 62 * 16) << "the swatch is green";

    // Opened near the bottom right, the picker lies inside the panel there; its swatch closes it.
    panel->setViewSize(CRect(kPanel.left, kPanel.top, kPanel.left + 460, kPanel.top + 60));
    click(at(210, 35));
    const CRect low = panel->getColourPicker()->getViewSize();
    EXPECT_EQ(low.getWidth(), 280);
    EXPECT_EQ(low.getHeight(), 180);
    EXPECT_EQ(low.left, kPanel.left + 210 - 140);
    EXPECT_EQ(low.bottom, kPanel.top + 60 + (180 - 60));  // taller than the panel: top kept
    rig.picture();
    click(CPoint(low.right - 10, low.bottom - 5));  // the picker's swatch
    EXPECT_FALSE(panel->isColourOverlayOpen());
}

TEST_F(UIPreferencesTest, TakenOutOfItsParentThePanelTakesItsOverlayAlong) {
    open(kColour);
    click(at(160, 35));
    ASSERT_TRUE(panel->isColourOverlayOpen());
    CView* picker = panel->getColourPicker();
    ASSERT_TRUE(rig.frame().isChild(picker));
    ASSERT_TRUE(rig.frame().removeView(panel, false));
    EXPECT_FALSE(rig.frame().isChild(picker));
    EXPECT_FALSE(panel->isColourOverlayOpen());
    // Put back, it has an overlay again and edits colours as before.
    ASSERT_TRUE(rig.frame().addView(panel));
    click(at(160, 35));
    ASSERT_TRUE(panel->isColourOverlayOpen());
    EXPECT_TRUE(rig.frame().isChild(panel->getColourPicker()));
    click(at(400, 300));
    EXPECT_FALSE(panel->isColourOverlayOpen());
}

// ---- scrolling ----------------------------------------------------------------------------------

TEST_F(UIPreferencesTest, TheWheelAndTheScrollBarMoveTallContent) {
    // 1 category, 30 rows: 24 + 660 + 4 = 688 pixels of content in a 400 pixel panel.
    std::string text = R"({"Misc": {)";
    for (int i = 0; i < 30; ++i)
        text += (i ? "," : "") + std::string("\"r") + std::to_string(i) + R"(": {"value": 0})";
    text += "}}";
    open(text.c_str());
    ASSERT_EQ(panel->getContentHeight(), 688);

    CPoint centre(kPanel.left + 100, kPanel.top + 100);
    struct Wheel {
        float distance;
        float position;
    } wheels[] = {{-1, 0.1f}, {-3, 0.4f}, {-20, 1.0f}, {2, 0.8f}, {50, 0.0f}};
    for (const Wheel& w : wheels) {
        panel->onWheel(centre, kMouseWheelAxisY, w.distance, 0);
        EXPECT_NEAR(panel->getValue(), w.position, 1e-5) << w.distance;
    }
    EXPECT_FALSE(panel->onWheel(centre, kMouseWheelAxisX, -1.0f, 0));
    EXPECT_EQ(panel->getValue(), 0.0f);

    // Track 392 high (top + 4 .. bottom - 4), thumb trunc(392 * 400 / 688) = 227 high.
    std::unique_ptr<CDIB> p = rig.picture();
    const float bar = kPanel.right - 7;
    EXPECT_EQ(
        widgettest::pixelsNear(*p, CRect(bar, kPanel.top + 4, bar + 1, kPanel.top + 300), 0x5785A6),
        227);
    // A press on the track below the thumb jumps there; a drag moves by the thumb's travel.
    press(CPoint(bar, kPanel.top + 4 + 294));
    EXPECT_NEAR(panel->getValue(), 0.75f, 1e-5);
    move(CPoint(bar, kPanel.top + 4 + 294 + 33));  // the thumb travels (1 - ratio) x 392
    EXPECT_NEAR(panel->getValue(), 0.75f + 33.0f / ((1.0f - 400.0f / 688.0f) * 392.0f), 1e-4);
    move(CPoint(bar, kPanel.top + 2000));
    EXPECT_EQ(panel->getValue(), 1.0f);
    release(CPoint(bar, kPanel.top + 2000));
    move(CPoint(bar, kPanel.top));
    EXPECT_EQ(panel->getValue(), 1.0f) << "no drag after the up";
    EXPECT_FLOAT_EQ(panel->scrollOffset(), 288.0f);
    p = rig.picture();
    EXPECT_EQ(
        widgettest::pixelsNear(*p, CRect(bar, kPanel.top, bar + 1, kPanel.top + 400), 0x5785A6),
        227);
    // At the end the thumb's top is trunc(top + 4) + trunc(392 x (1 - ratio)) = top + 168.
    const float thumbTop = kPanel.top + 4 + 164;
    EXPECT_EQ(widgettest::pixelsNear(*p, CRect(bar, thumbTop, bar + 1, thumbTop + 227), 0x5785A6),
              227);
}

}  // namespace
