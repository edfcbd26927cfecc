// The settings panel and its rows over a small settings schema of the test's own: every row
// builder (integer and real value texts, menus, selectors), stored values that the schema no
// longer offers, settings without a row or outside the pages, missing page names and choices,
// and a product's own block heights and about block.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "core/QorGlobalPreferences.h"
#include "core/ValueCurve.h"
#include "editor/CGLContext.h"
#include "framework/QorPreferences.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nQorControlText.h"

namespace {

using namespace qoredtest;

constexpr const char* kSchemaKey = "SOFTWARE\\Qorvane\\SettingsPanelTest";

// Positions: 0 Alpha, 1 Level, 2 Mode, 3 Scheme, 4 Port, 5 Stray, 6 Bare.
constexpr const char* kSchema = R"({
  "Alpha": {"value": 3, "page": 0, "datatype": 0, "values": [0, 10], "controltype": "textvalue"},
  "Level": {"value": 25.0, "page": 0, "datatype": 1, "values": [0, 100], "controltype": "TextValue",
            "unit": "%", "inc": 2, "incfine": 0.5},
  "Mode": {"value": "Warm", "page": 1, "datatype": 2, "values": ["Cold", "Mild", "Warm"],
           "controltype": "MENU"},
  "Scheme": {"value": "B", "page": 1, "datatype": 2, "values": ["A", "B", "C"],
             "controltype": "selector"},
  "Port": {"value": "HOST", "page": 1, "datatype": 2, "controltype": "midiportmenu"},
  "Stray": {"value": "On", "page": 7, "datatype": 2, "values": ["Off", "On"],
            "controltype": "onofftextbutton"},
  "Bare": {"value": 0, "page": 2, "datatype": 0, "controltype": "textvalue"}
})";

// The test product's plug-in object over the schema above.
class SchemaPlug : public TestPlug {
public:
    explicit SchemaPlug(const std::string& defaultStatePath)
        : TestPlug(defaultStatePath), store(kSchemaKey) {
        store.initValues(kSchema);
    }
    GlobalPreferences* getGlobalPreferences() override { return &store; }
    QorGlobalPreferences store;
};

// A product editor with block heights of its own and an about block it records.
class ProductEditor : public TestEditor {
public:
    using TestEditor::TestEditor;
    float getSetupPageHeight(std::int32_t page) override {
        const auto own = heights.find(page);
        return own != heights.end() ? own->second : TestEditor::getSetupPageHeight(page);
    }
    void buildAboutPanel(CViewContainer* panel, const CRect& rowRect) override {
        aboutPanels.push_back(panel);
        aboutRows.push_back(rowRect);
    }
    std::map<std::int32_t, float> heights;
    std::vector<CViewContainer*> aboutPanels;
    std::vector<CRect> aboutRows;
};

class QorEdSettingsPanel : public ::testing::Test {
protected:
    QorEdSettingsPanel() {
        plug = std::make_unique<SchemaPlug>(home.dir().file("defaults/SettingsPanelTest.json"));
        editor = new ProductEditor(plug.get(), testProductDescription());
        if (plug->getEditor() != editor) plug->setEditor(editor);
    }
    ~QorEdSettingsPanel() override { plug.reset(); }

    std::unique_ptr<QorPreferences> build(const char* pages = "One\\nTwo", int pageCount = 4) {
        return std::make_unique<QorPreferences>(CRect(0, 0, 568, 392), nullptr, editor, editor,
                                                nullptr, pages, pageCount);
    }
    GlobalPreferences& store() { return plug->store; }

    static nQorControlText* rowOf(QorPreferences& panel, int n) {
        for (int i = 0; i < panel.getNbViews(); ++i)
            if (auto* row = dynamic_cast<nQorControlText*>(panel.getView(i)))
                if (auto* value = dynamic_cast<CControl*>(row->getValueControl()))
                    if (value->getTag() == kPreferenceTagBase + n) return row;
        return nullptr;
    }
    template <typename T>
    static T* valueOf(QorPreferences& panel, int n) {
        nQorControlText* row = rowOf(panel, n);
        return row ? dynamic_cast<T*>(row->getValueControl()) : nullptr;
    }
    static std::vector<std::pair<CRect, std::string>> headingsOf(QorPreferences& panel) {
        std::vector<std::pair<CRect, std::string>> headings;
        for (int i = 0; i < panel.getNbViews(); ++i)
            if (auto* label = dynamic_cast<CStaticTextLabel*>(panel.getView(i)))
                headings.emplace_back(label->getViewSize(), label->getText());
        return headings;
    }

    testsupport::IsolatedHome home;
    std::unique_ptr<SchemaPlug> plug;
    ProductEditor* editor = nullptr;  // owned by plug
};

// Rows stack from each block's top; "Port" has no builder (no row, no space, its page still
// gets its heading); "Stray" lies outside the pages (no block: its row follows page 1's); page
// names the text lacks give empty headings; the about block takes the last page's height.
TEST_F(QorEdSettingsPanel, RowsAndBlocksOverTheSchema) {
    const auto panel = build();
    EXPECT_EQ(panel->getBlockHeights(), (std::vector<float>{44, 66, 22, 0}));
    const std::pair<int, float> rows[] = {{0, 12}, {1, 34}, {2, 72}, {3, 94}, {5, 116}, {6, 154}};
    for (const auto& [n, top] : rows) {
        SCOPED_TRACE(n);
        nQorControlText* row = rowOf(*panel, n);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getViewSize(), CRect(160, top, 552, top + 22));
    }
    EXPECT_EQ(rowOf(*panel, 4), nullptr);
    const std::vector<std::pair<CRect, std::string>> headings = {
        {CRect(16, 12, 128, 56), "One"},
        {CRect(16, 72, 128, 138), "Two"},
        {CRect(16, 154, 128, 176), ""},
        {CRect(16, 192, 128, 192), ""},
    };
    EXPECT_EQ(headingsOf(*panel), headings);
    ASSERT_EQ(editor->aboutRows.size(), 1u);
    EXPECT_EQ(editor->aboutPanels[0], panel.get());
    EXPECT_EQ(editor->aboutRows[0], CRect(160, 192, 552, 214));

    // Without pages nothing starts a block: the rows follow each other from the top margin,
    // and there is no heading and no about block.
    editor->aboutRows.clear();
    const auto bare = build(nullptr, 0);
    EXPECT_TRUE(bare->getBlockHeights().empty());
    EXPECT_TRUE(headingsOf(*bare).empty());
    EXPECT_TRUE(editor->aboutRows.empty());
    EXPECT_EQ(rowOf(*bare, 6)->getViewSize().top, 12 + 5 * 22);

    // An element written without a size gets the default 568 x 392 at its corner.
    QorPreferences unsized(CRect(10, 20, 10, 20), nullptr, editor, editor, nullptr, nullptr, 0);
    EXPECT_EQ(static_cast<CView&>(unsized).getViewSize(), CRect(10, 20, 578, 412));
}

// A product's taller block centres its rows (counting the settings without a row too).
TEST_F(QorEdSettingsPanel, ProductHeightsCentreTheRows) {
    editor->heights[1] = 110;
    editor->heights[3] = 93.5f;
    const auto panel = build();
    EXPECT_EQ(panel->getBlockHeights(), (std::vector<float>{44, 110, 22, 93.5f}));
    EXPECT_EQ(rowOf(*panel, 2)->getViewSize().top, 94);
    EXPECT_EQ(rowOf(*panel, 3)->getViewSize().top, 116);
    EXPECT_EQ(rowOf(*panel, 5)->getViewSize().top, 138);
    EXPECT_EQ(rowOf(*panel, 6)->getViewSize().top, 198);
    EXPECT_EQ(editor->aboutRows.back(), CRect(160, 236, 552, 258));
}

// Value texts: integers in plain units with one step per value, reals on the normalised range
// through their curve; the user's value, else the default.
TEST_F(QorEdSettingsPanel, ValueTextsCarryRangeDefaultAndSteps) {
    store().setIntValue("Alpha", 7);
    store().setFloatValue("Level", 50.0);
    const auto panel = build();

    auto* alpha = valueOf<CTTText>(*panel, 0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->getUnitColour(), nQorControlText::kNumberColour);  // no unit: kind 0
    EXPECT_EQ(alpha->getMin(), 0.0f);
    EXPECT_EQ(alpha->getMax(), 10.0f);
    EXPECT_EQ(alpha->getDefaultValue(), 3.0f);
    EXPECT_EQ(alpha->getValue(), 7.0f);
    EXPECT_EQ(alpha->getStepCount(), 11);
    EXPECT_EQ(alpha->getStepSensitivity(), 1.0f);

    auto* level = valueOf<CTTText>(*panel, 1);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getUnitColour(), nQorControlText::kAccentColour);
    const std::int32_t law = store().getSettingLaw(1);
    EXPECT_FLOAT_EQ(level->getDefaultValue(), valueCurveToNormalized(law, 0, 100, 25));
    EXPECT_FLOAT_EQ(level->getValue(), valueCurveToNormalized(law, 0, 100, 50));
    EXPECT_NE(level->getValue(), level->getDefaultValue());
    EXPECT_EQ(level->getCoarseScale(), 2.0);
    EXPECT_EQ(level->getFineScale(), 0.5);

    // No "values": a range of nothing, one step, and no failure.
    auto* bare = valueOf<CTTText>(*panel, 6);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getMin(), 0.0f);
    EXPECT_EQ(bare->getMax(), 0.0f);
    EXPECT_EQ(bare->getStepCount(), 1);
}

// Menus and selectors show the position of the stored text, compared exactly; a text the
// schema does not offer (or offers in another case) shows the default position.
TEST_F(QorEdSettingsPanel, ChoicesShowTheStoredPositionOrTheDefault) {
    struct Case {
        const char* mode;
        const char* scheme;
        float modeShown;
        float schemeShown;
    };
    const Case cases[] = {
        {"Mild", "C", 1, 2},
        {"Cold", "A", 0, 0},
        {"Hot", "b", 2, 1},  // none offered: the defaults "Warm" and "B"
        {"mild", "", 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " / " + c.scheme);
        store().setString("Mode", c.mode);
        store().setString("Scheme", c.scheme);
        const auto panel = build();

        auto* menu = valueOf<nOptionMenu>(*panel, 2);
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getNbEntries(), 3);
        EXPECT_EQ(menu->getEntry(2)->getTitle(), "Warm");
        EXPECT_EQ(menu->getValue(), c.modeShown);
        EXPECT_EQ(menu->getDefaultValue(), 2.0f);
        EXPECT_TRUE(menu->isFitting());  // shows the chosen entry's title
        EXPECT_FALSE(menu->getShowGlyph());

        auto* strip = valueOf<QorSelectorButtonStrip>(*panel, 3);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getButtonCount(), 3);
        EXPECT_EQ(strip->getLabels(), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(strip->getValue(), c.schemeShown);
        EXPECT_EQ(strip->getDefaultValue(), 1.0f);
    }
}

// One row on its own: a setting no builder knows, or a position outside the schema, gives
// none; the caller adds what it gets.
TEST_F(QorEdSettingsPanel, BuildSetupPageAnswersNullForWhatItCannotBuild) {
    const CRect row(160, 0, 552, 22);
    for (const int n : {4, -1, 7, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(editor->buildSetupPage(n, row, editor, kPreferenceTagBase + n, nullptr, 187),
                  nullptr);
    }
    std::unique_ptr<CView> built(
        editor->buildSetupPage(5, row, editor, kPreferenceTagBase + 5, nullptr, 187));
    auto* onOff = dynamic_cast<nQorControlText*>(built.get());
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->getParentView(), nullptr);
    EXPECT_EQ(dynamic_cast<CControl*>(onOff->getValueControl())->getValue(), 1.0f);
    EXPECT_EQ(editor->QorEd::getSetupPageHeight(1), 66.0f);
    EXPECT_EQ(editor->QorEd::getSetupPageHeight(9), 0.0f);
}

// Records the lines a context is asked for (in the context's space: offset applied, as the
// clip), drawing nothing.
template <typename Context>
class LineRecorder : public Context {
public:
    template <typename... Args>
    explicit LineRecorder(Args... args) : Context(args...) {}
    struct Line {
        CPoint from, to;
        CColor colour;
        float width;
        CRect clip;
    };
    void moveTo(const CPoint& point) override { pen = point + this->getOffset(); }
    void lineTo(const CPoint& point) override {
        const CPoint to = point + this->getOffset();
        lines.push_back(
            {pen, to, this->getFrameColor(), this->getLineWidth(), this->getClipRect()});
        pen = to;
    }
    void drawRect(const CRect&, CDrawStyle) override {}
    void drawBitmap(CBitmap&, const CRect&, const CPoint&) override {}
    std::vector<Line> lines;

private:
    CPoint pen;
};

// On the OpenGL context each block gets a bracket at x 144 (panel coordinates): a vertical line
// over the block and a tick to x 160 at each end, in (22, 46, 64), 1 wide, each only where it
// lies in the panel's visible area; other contexts get none.
TEST_F(QorEdSettingsPanel, BlockBracketsOnTheOpenGLContextOnly) {
    struct Segment {
        float x0, y0, x1, y1;
    };
    const auto drawnBy = [&](CDrawContext& context, const CRect& size) {
        auto panel = std::make_unique<QorPreferences>(size, nullptr, editor, editor, nullptr,
                                                      "One\\nTwo", 4);
        panel->removeAll();  // the brackets alone
        panel->drawRect(&context, size);
    };

    // Blocks 44, 66, 22 and 0 high, from y 30 + 12, 16 apart; the panel's left edge is at 20.
    const CRect tall(20, 30, 588, 422);
    LineRecorder<CGLContext> gl(nullptr, nullptr);
    drawnBy(gl, tall);
    const std::vector<Segment> all = {
        {164, 42, 164, 86},   {164, 42, 180, 42},   {164, 86, 180, 86},   {164, 102, 164, 168},
        {164, 102, 180, 102}, {164, 168, 180, 168}, {164, 184, 164, 206}, {164, 184, 180, 184},
        {164, 206, 180, 206}, {164, 222, 164, 222}, {164, 222, 180, 222}, {164, 222, 180, 222},
    };
    ASSERT_EQ(gl.lines.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& line = gl.lines[i];
        EXPECT_EQ(line.from, CPoint(all[i].x0, all[i].y0));
        EXPECT_EQ(line.to, CPoint(all[i].x1, all[i].y1));
        EXPECT_EQ(line.colour, CColor(22, 46, 64, 255));
        EXPECT_EQ(line.width, 1.0f);
        EXPECT_EQ(line.clip, tall);
    }

    // 100 high: the second block's bottom tick and everything below it are left out.
    LineRecorder<CGLContext> shortGl(nullptr, nullptr);
    drawnBy(shortGl, CRect(20, 30, 588, 130));
    ASSERT_EQ(shortGl.lines.size(), 5u);
    EXPECT_EQ(shortGl.lines[3].to, CPoint(164, 168));  // the vertical line, clipped when drawn
    EXPECT_EQ(shortGl.lines[4].to, CPoint(180, 102));
    EXPECT_EQ(shortGl.lines[4].clip, CRect(20, 30, 588, 130));

    LineRecorder<CDrawContext> software(nullptr);
    drawnBy(software, tall);
    EXPECT_TRUE(software.lines.empty());
}

}  // namespace
