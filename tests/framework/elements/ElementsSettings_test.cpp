// The settings elements over the element layout: the settings panel on the rack's settings
// schema (blocks, headings, one row per setting by its control type, the values the rows show,
// edits reaching the settings store, the wheel and the view under a point) and the setup
// window's entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ElementLayout.h"
#include "WidgetRig.h"
#include "core/GlobalPreferences.h"
#include "framework/QorPreferences.h"
#include "framework/SetupWindow.h"
#include "kit/gui/CFrame.h"
#include "tables/nTable.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"

namespace {

using elementtest::ElementLayout;

constexpr int kSettingsPage = 40;
// Where the layout puts its settings elements, in their pages' coordinates.
const CRect kPanelRect(16, 0, 584, 640);
const CRect kScrollingPanelRect(600, 0, 1168, 392);
const CRect kSetupWindowRect(600, 416, 750, 576);

// The row of the setting at position n (its value control carries 50000 + n); null when none.
nQorControlText* rowOf(QorPreferences& panel, int n) {
    for (int i = 0; i < panel.getNbViews(); ++i)
        if (auto* row = dynamic_cast<nQorControlText*>(panel.getView(i)))
            if (auto* value = dynamic_cast<CControl*>(row->getValueControl()))
                if (value->getTag() == kPreferenceTagBase + n) return row;
    return nullptr;
}

struct Heading {
    CRect rect;
    std::string text;
};
std::vector<Heading> headingsOf(QorPreferences& panel) {
    std::vector<Heading> headings;
    for (int i = 0; i < panel.getNbViews(); ++i)
        if (auto* label = dynamic_cast<CStaticTextLabel*>(panel.getView(i)))
            headings.push_back({label->getViewSize(), label->getText()});
    return headings;
}

std::string text(const CRect& r) {
    return "(" + std::to_string(int(r.left)) + ", " + std::to_string(int(r.top)) + ")-(" +
           std::to_string(int(r.right)) + ", " + std::to_string(int(r.bottom)) + ")";
}

class ElementsSettings : public ElementLayout {
protected:
    QorPreferences* panel() { return elementAs<QorPreferences>(kSettingsPage, kPanelRect); }
    GlobalPreferences& settings() { return product.plug->settings(); }
    // The settings toggle's work: the setup page shows.
    void showSetupPage() {
        product.editor->setParameter(kGUISetup, 1.0f);
        product.idleCycle();
    }
    // A panel built now over the test product's editor and settings (not in the layout).
    std::unique_ptr<QorPreferences> freshPanel() {
        return std::make_unique<QorPreferences>(kPanelRect, product.editor->getFrame(),
                                                product.editor, product.editor, nullptr,
                                                "A\\nB\\nC\\nD\\nE", 5);
    }
};

// Blocks of 9, 4, 5, 4 and 1 settings (22 each), 16 apart from y 12, then the about block; the
// fourth page's name "Mouse and\Keys" makes two 18-pixel lines around its block's middle.
TEST_F(ElementsSettings, BlocksAndHeadingsFollowTheSchemaPages) {
    QorPreferences* p = panel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTag(), QorPreferences::kPanelTag);
    EXPECT_EQ(p->getBlockHeights(), (std::vector<float>{198, 88, 110, 88, 22, 22}));

    const std::vector<Heading> expected = {
        {CRect(16, 12, 128, 210), "Connection"}, {CRect(16, 226, 128, 314), "Dumps"},
        {CRect(16, 330, 128, 440), "Display"},   {CRect(16, 482, 128, 500), "Mouse and"},
        {CRect(16, 500, 128, 518), "Keys"},      {CRect(16, 560, 128, 582), "Links"},
        {CRect(16, 598, 128, 620), "Links"},  // the about block: the last page name
    };
    const std::vector<Heading> headings = headingsOf(*p);
    ASSERT_EQ(headings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(headings[i].rect, expected[i].rect) << text(headings[i].rect);
        EXPECT_EQ(headings[i].text, expected[i].text);
    }
}

// One row per setting, centred in its block, by control type; the two "midiportmenu" settings
// get no row and leave no gap (the block's rows start at its top all the same).
TEST_F(ElementsSettings, EachSettingGetsTheRowOfItsControlType) {
    QorPreferences* p = panel();
    ASSERT_NE(p, nullptr);
    struct Case {
        int n;
        const char* name;
        float top;         // -1: no row
        const char* kind;  // the value control's class
        float value;       // as built on the schema's defaults
        int buttons;       // selectors
    };
    const Case cases[] = {
        {0, "Sysex In", -1, nullptr, 0, 0},
        {1, "Sysex Out", -1, nullptr, 0, 0},
        {2, "Sysex Throttle", 12, "CTTText", 100, 0},
        {3, "Use Handshake", 34, "CTextValueButton", 0, 0},
        {4, "Vexa MIDI Mapping", 56, "CTextValueButton", 0, 0},
        {5, "Part Param CC Chan", 78, "QorSelectorButtonStrip", 0, 3},
        {6, "Layer Param CC Chan", 100, "QorSelectorButtonStrip", 0, 2},
        {7, "Chan Data", 122, "QorSelectorButtonStrip", 0, 2},
        {8, "Kbd Chan Follows Part", 144, "CTextValueButton", 0, 0},
        {9, "Send Sys Params On Load", 226, "CTextValueButton", 0, 0},
        {12, "Sync Editor Dumps", 292, "CTextValueButton", 1, 0},
        {13, "Show Keyboard", 330, "CTextValueButton", 1, 0},
        {17, "Param Linking", 418, "QorSelectorButtonStrip", 0, 2},
        {18, "MouseWheel Sensitivity", 456, "QorSelectorButtonStrip", 0, 3},
        {19, "Hide Mouse", 478, "CTextValueButton", 1, 0},
        {21, "VST Gestures", 522, "CTextValueButton", 1, 0},
        {22, "Save Links", 560, "CTextValueButton", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_STREQ(settings().getSettingName(c.n), c.name);
        nQorControlText* row = rowOf(*p, c.n);
        if (c.top < 0) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getViewSize(), CRect(160, c.top, 552, c.top + 22))
            << text(row->getViewSize());
        EXPECT_EQ(row->getColonX(), 187.0f);
        EXPECT_EQ(row->getListener(), p);
        EXPECT_EQ(row->getCaptionLabel()->getText(), std::string(c.name) + "  :");
        auto* value = dynamic_cast<CControl*>(row->getValueControl());
        ASSERT_NE(value, nullptr);
        const std::string kind = c.kind;
        EXPECT_TRUE(kind == "CTTText" ? dynamic_cast<CTTText*>(value) != nullptr
                    : kind == "CTextValueButton"
                        ? dynamic_cast<CTextValueButton*>(value) != nullptr
                        : dynamic_cast<QorSelectorButtonStrip*>(value) != nullptr);
        EXPECT_EQ(value->getValue(), c.value);
        if (auto* strip = dynamic_cast<QorSelectorButtonStrip*>(value)) {
            EXPECT_EQ(strip->getButtonCount(), c.buttons);
            EXPECT_EQ(value->getDefaultValue(), 0.0f);
        }
    }
    // Every row is one of these 21.
    int rows = 0;
    for (int i = 0; i < p->getNbViews(); ++i)
        if (dynamic_cast<nQorControlText*>(p->getView(i))) ++rows;
    EXPECT_EQ(rows, 21);
}

// "Sysex Throttle" (integer 1..5000, default 100, unit "ms", drag scale 0.1): a value text with
// its unit in the accent colour, one step per value, the drag scale as step sensitivity.
TEST_F(ElementsSettings, SysexThrottleIsAUnitTextWithFiveThousandSteps) {
    nQorControlText* row = rowOf(*panel(), 2);
    ASSERT_NE(row, nullptr);
    auto* value = dynamic_cast<CTTText*>(row->getValueControl());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getUnitColour(), nQorControlText::kAccentColour);
    EXPECT_EQ(value->getStepCount(), 5000);
    EXPECT_EQ(value->getStepSize(), 1.0f);
    EXPECT_FLOAT_EQ(value->getStepSensitivity(), 0.1f);
    EXPECT_EQ(value->getMin(), 1.0f);
    EXPECT_EQ(value->getMax(), 5000.0f);
    EXPECT_EQ(value->getValue(), 100.0f);
    EXPECT_EQ(value->getDefaultValue(), 100.0f);
    EXPECT_EQ(value->getCoarseScale(), 1.0);
    EXPECT_DOUBLE_EQ(value->getFineScale(), 0.1);
    EXPECT_EQ(value->getTextSize(), 14);
}

// The user's texts: on/off buttons read "On" in any case; selectors find the exact text, and a
// text that is none of the choices (or differs in case) shows the default position.
TEST_F(ElementsSettings, StoredTextsPickTheShownValue) {
    struct Case {
        const char* name;
        const char* stored;
        float shown;
    };
    const Case cases[] = {
        {"Use Handshake", "On", 1},
        {"Vexa MIDI Mapping", "on", 1},
        {"Kbd Chan Follows Part", "ON", 1},
        {"Sync Editor Dumps", "Off", 0},
        {"Show Keyboard", "Onward", 0},
        {"Part Param CC Chan", "Part Chan", 2},
        {"MouseWheel Sensitivity", "Med", 1},
        {"Chan Data", "keep chan", 0},
        {"Param Linking", "UI+Automate-2", 0},
    };
    for (const Case& c : cases) settings().setString(c.name, c.stored);
    const auto fresh = freshPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.stored);
        int n = -1;
        for (int i = 0; i < settings().getNumSettings(); ++i)
            if (std::string(settings().getSettingName(i)) == c.name) n = i;
        nQorControlText* row = rowOf(*fresh, n);
        ASSERT_NE(row, nullptr);
        auto* value = dynamic_cast<CControl*>(row->getValueControl());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getValue(), c.shown);
    }
}

// A row's edit goes through the panel to the editor, which stores it in the settings store.
TEST_F(ElementsSettings, RowEditsReachTheSettingsStore) {
    QorPreferences* p = panel();
    auto* throttle = dynamic_cast<CControl*>(rowOf(*p, 2)->getValueControl());
    auto* channel = dynamic_cast<CControl*>(rowOf(*p, 5)->getValueControl());
    auto* handshake = dynamic_cast<CControl*>(rowOf(*p, 3)->getValueControl());
    ASSERT_TRUE(throttle && channel && handshake);
    throttle->setValue(250);
    p->valueChanged(throttle);
    channel->setValue(1);
    p->valueChanged(channel);
    handshake->setValue(1);
    p->valueChanged(handshake);
    EXPECT_EQ(settings().getIntValue("Sysex Throttle"), 250);
    EXPECT_EQ(settings().getString("Part Param CC Chan"), "Part Num");
    EXPECT_EQ(settings().getString("Use Handshake"), "On");
}

// The second panel is tagged otherwise in the layout and reports under kGUIPrefsChange all the
// same; it has six pages but five names: the about block's heading is empty.
TEST_F(ElementsSettings, EveryPanelReportsUnderPrefsChange) {
    auto* second = elementAs<QorPreferences>(kSettingsPage, kScrollingPanelRect);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getTag(), kGUIPrefsChange);
    int underPrefsChange = 0;
    for (int i = 0; i < product.editor->getControlCount(); ++i) {
        if (product.editor->getControlTag(i) == kGUIPrefsChange) ++underPrefsChange;
    }
    EXPECT_GE(underPrefsChange, 2);
    EXPECT_EQ(second->getBlockHeights(), (std::vector<float>{198, 88, 110, 88, 22, 0}));
    const std::vector<Heading> headings = headingsOf(*second);
    ASSERT_FALSE(headings.empty());
    EXPECT_EQ(headings.back().rect, CRect(16, 598, 128, 598)) << text(headings.back().rect);
    EXPECT_EQ(headings.back().text, "");
}

// A table that counts the wheel steps it is given.
class WheelTable : public nTable {
public:
    WheelTable(const CRect& size, CFrame* frame, VGEditor* editor)
        : nTable(size, frame, -1, nullptr, editor, nullptr, 0, false, 20.0f, 0.0f, 0) {}
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t& buttons) override {
        ++wheelSteps;
        sawForwarding = dynamic_cast<nScrollBox*>(getParentView()) &&
                        static_cast<nScrollBox*>(getParentView())->isForwardingWheel();
        return nTable::onWheel(where, axis, distance, buttons);
    }
    int wheelSteps = 0;
    bool sawForwarding = false;
};

// Over a table the wheel reaches the table (the panel does not move); elsewhere the panel
// scrolls and its rows move up. The view under a point: the table as such, the panel in its
// scroll bar's strip, else the rows.
TEST_F(ElementsSettings, WheelOverATableScrollsTheTableNotThePanel) {
    auto* p = elementAs<QorPreferences>(kSettingsPage, kScrollingPanelRect);
    ASSERT_NE(p, nullptr);
    auto* table =
        new WheelTable(CRect(16, 40, 140, 700), product.editor->getFrame(), product.editor);
    p->addView(table);
    showSetupPage();
    picture(kSettingsPage, "elements-settings-wheel.png");  // draws: the bars are known now
    ASSERT_TRUE(p->hasVerticalBar());

    // Parent coordinates of the panel (the setup page's): the panel starts at x 600.
    const CPoint overTable(600 + 50, 60);
    const CPoint overRow(600 + 300, 45);  // the row of setting 3
    const CPoint inBar(1168 - 5, 200);
    EXPECT_EQ(p->getViewAt(overTable, true), table);
    EXPECT_EQ(p->getViewAt(overTable, false), table);
    EXPECT_EQ(p->getViewAt(inBar, true), p);
    EXPECT_EQ(p->getViewAt(overRow, false), rowOf(*p, 3));

    EXPECT_TRUE(p->onWheel(overTable, -1.0f, 0));
    EXPECT_EQ(table->wheelSteps, 1);
    EXPECT_TRUE(table->sawForwarding);
    EXPECT_FALSE(p->isForwardingWheel());
    picture(kSettingsPage, "elements-settings-wheel.png");
    EXPECT_EQ(p->getScrollY(), 0.0f);
    EXPECT_EQ(p->getContentOffsetY(), 0.0f);

    EXPECT_TRUE(p->onWheel(overRow, kMouseWheelAxisY, -1.0f, 0));
    picture(kSettingsPage, "elements-settings-wheel.png");
    EXPECT_EQ(table->wheelSteps, 1);
    EXPECT_GT(p->getScrollY(), 0.0f);
    EXPECT_LT(p->getContentOffsetY(), 0.0f);
    EXPECT_EQ(rowOf(*p, 2)->getViewSize().top, 12 + p->getContentOffsetY());
}

// Entries are 25 high under a 25-high header: a press 30 below the top selects entry 0 and
// tells the listener; one in the header, below the last entry or with another button, nothing.
TEST_F(ElementsSettings, SetupWindowSelectsTheEntryUnderAPress) {
    auto* window = elementAs<SetupWindow>(kSettingsPage, kSetupWindowRect);
    ASSERT_NE(window, nullptr);
    widgettest::RecordingListener listener;
    window->setListener(&listener);
    window->setSelected(2);
    struct Case {
        float dy;
        std::int32_t buttons;
        float selected;  // afterwards
        bool told;
    };
    const Case cases[] = {
        {10, kLButton, 2, false}, {30, kLButton, 0, true},   {30, kRButton, 0, false},
        {124, kLButton, 3, true}, {126, kLButton, 3, false}, {60, kLButton, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        listener.changes.clear();
        CPoint where(kSetupWindowRect.left + 20, kSetupWindowRect.top + c.dy);
        window->onMouseDown(where, c.buttons);
        EXPECT_EQ(window->getValue(), c.selected);
        EXPECT_EQ(listener.changes.size(), c.told ? 1u : 0u);
    }
    window->setSelected(-1);
    EXPECT_EQ(window->getValue(), 3.0f);
    EXPECT_TRUE(window->isTypeOf("SetupWindow"));
    EXPECT_TRUE(window->isTypeOf("CControl"));
    std::unique_ptr<CView> copy(window->newCopy());
    auto* copied = dynamic_cast<SetupWindow*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getEntryText(0), "Advanced DSP");
    EXPECT_EQ(copied->getEntryText(3), "About/Credits");
    EXPECT_EQ(copied->getFont(), window->getFont());
    EXPECT_EQ(copied->getValue(), 3.0f);
    window->setListener(product.editor);
}

// The settings page as the user sees it once the settings toggle shows it.
TEST_F(ElementsSettings, PictureOfTheSettingsPage) {
    showSetupPage();
    auto* setup =
        dynamic_cast<nPage*>(product.editor->getFrame() ? panel()->getParentView() : nullptr);
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->isVisible());
    EXPECT_NE(picture(kSettingsPage, "elements-settings.png"), nullptr);
}

}  // namespace
