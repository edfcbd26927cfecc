// The one-line and multi-line name texts: the fit at draw time and the tooltip it offers, their
// colours, how a press is taken (a drag on the one-line name, none on the multi-line one).

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "widgets/CNameTTText.h"
#include "widgets/DynamicMenu.h"

using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

constexpr std::int32_t kSize = 14;
const std::string kEllipsis = "\xE2\x80\xA6";

float widthOf(const TrueTypeFont* font, const std::string& text) {
    float w = 0.0f;
    measureText(font, float(kSize), text.c_str(), &w, nullptr);
    return w;
}

// The view drawn alone on a dark picture of `width` x `height`.
std::unique_ptr<CDIB> drawAlone(CView& view, int width, int height) {
    auto picture = std::make_unique<CDIB>(width, height, false);
    picture->fill(0xFF101010u);
    COffscreenContext context(picture.get());
    view.draw(&context);
    return picture;
}

// The most strongly inked pixel in the area (0xAARRGGBB), its ink the sum of its channels.
std::uint32_t strongestInk(const CDIB& picture, const CRect& area) {
    std::uint32_t best = 0;
    int bestSum = -1;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x) {
            const std::uint32_t p = picture.getPixel(x, y);
            const int sum = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
            if (sum > bestSum) {
                bestSum = sum;
                best = p;
            }
        }
    return best;
}

bool closeColour(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -3 || d > 3) return false;
    }
    return true;
}

// Rows with ink, as [first, last]; -1 when none.
std::pair<int, int> inkRows(const CDIB& picture, const CRect& area) {
    int first = -1, last = -1;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            if ((picture.getPixel(x, y) & 0xFFFFFFu) > 0x303030u) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

class NameTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = getTrueTypeFont("Montserrat-Bold");
        ASSERT_NE(font, nullptr);
    }
    // A left-aligned name without editor, `width` wide.
    std::unique_ptr<CNameTTText> name(float width, const std::string& text) {
        auto n = std::make_unique<CNameTTText>(CRect(0, 0, width, 20), nullptr, 4, nullptr, font, 0,
                                               kSize, 0xFF8BAFC6u, false, 1.0, 0.1, 0x2E6288u, 0.0f,
                                               0, true);
        n->setText(text);
        n->setValue(0.0f);  // a new value: fit at the next draw
        return n;
    }
    WidgetRig rig;  // the rack's fonts
    TrueTypeFont* font = nullptr;
};

TEST_F(NameTextTest, ExactWidthIsKeptAndOnePixelNarrowerIsCutAndOffersTheTooltip) {
    const std::string full = "Oscillator WW";
    const float w = widthOf(font, full);
    const std::string cut = "Oscillator " + kEllipsis;  // n - 2 characters and the ellipsis
    ASSERT_LE(widthOf(font, cut), w - 1.0f);
    const struct {
        float width;
        std::string shown;
        bool tooltip;
    } cases[] = {{w, full, false}, {w + 20.0f, full, false}, {w - 1.0f, cut, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto n = name(c.width, full);
        EXPECT_FALSE(n->hasMouseoverTooltip());  // nothing fitted before the first draw
        auto picture = drawAlone(*n, int(w) + 40, 20);
        EXPECT_EQ(std::string(n->getText()), c.shown);
        EXPECT_EQ(n->hasMouseoverTooltip(), c.tooltip);
        EXPECT_EQ(n->getTooltipTag(), 4);
        // No ink past the view's right edge.
        EXPECT_EQ(inkRows(*picture, CRect(c.width + 1.0f, 0, int(w) + 40, 20)).first, -1);
    }

    // A new value that fits withdraws the tooltip at the next draw.
    auto n = name(w - 1.0f, full);
    drawAlone(*n, int(w), 20);
    ASSERT_TRUE(n->hasMouseoverTooltip());
    n->setText("Osc");
    n->setValue(0.0f);
    drawAlone(*n, int(w), 20);
    EXPECT_FALSE(n->hasMouseoverTooltip());
    EXPECT_EQ(std::string(n->getText()), "Osc");
}

TEST_F(NameTextTest, ColourFollowsLearnAndLinkButNotDisabled) {
    const struct {
        bool linked, learn, disabled;
        std::uint32_t colour;
    } cases[] = {
        {false, false, false, 0xFF8BAFC6u}, {true, false, false, 0x858132u},
        {false, true, false, 0x489660u},    {true, true, false, 0x489660u},
        {false, false, true, 0xFF8BAFC6u},  {false, true, true, 0x489660u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.linked) + std::to_string(c.learn) +
                     std::to_string(c.disabled));
        auto n = name(120.0f, "HHHH");
        n->setLinked(c.linked);
        n->setMIDILearn(c.learn);
        n->setDisabled(c.disabled);
        auto picture = drawAlone(*n, 120, 20);
        EXPECT_TRUE(closeColour(strongestInk(*picture, CRect(0, 0, 120, 20)), c.colour))
            << std::hex << strongestInk(*picture, CRect(0, 0, 120, 20));
    }
}

TEST_F(NameTextTest, MultiLineNameWrapsIntoItsBands) {
    const float w = widthOf(font, "Filter Cutoff");
    auto n = std::make_unique<CMultiLineNameTTText>(CRect(0, 0, w, 40), nullptr, 4, nullptr, font,
                                                    nullptr, kSize, 2);
    n->setText("Filter Cutoff Frequency");
    n->setValue(0.0f);
    auto picture = drawAlone(*n, int(w) + 1, 40);
    EXPECT_EQ(n->getLines(), (std::vector<std::string>{"Filter Cutoff", "Frequency"}));
    EXPECT_FALSE(n->hasMouseoverTooltip());
    const auto top = inkRows(*picture, CRect(0, 0, w, 20));
    const auto bottom = inkRows(*picture, CRect(0, 20, w, 40));
    EXPECT_GE(top.first, 0);
    EXPECT_GE(bottom.first, 20);

    // Too many words: the last line ends with the ellipsis and the tooltip is offered.
    n->setText("Filter Cutoff Frequency Envelope Depth");
    n->setValue(0.0f);
    drawAlone(*n, int(w) + 1, 40);
    ASSERT_EQ(n->getLines().size(), 2u);
    const std::string& last = n->getLines()[1];
    EXPECT_EQ(last.substr(last.size() - kEllipsis.size()), kEllipsis);
    EXPECT_TRUE(n->hasMouseoverTooltip());
}

// A plain press on the one-line name is the parameter text's drag: the gesture opens at the
// press, the drag counts from the press point (no jump), and the release closes the gesture.
TEST(NameTextPress, OneLineNameDragsFromThePressWithOnePairedGesture) {
    WidgetRig rig;
    RecordingListener listener;
    CNameTTText* n = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        n = new CNameTTText(CRect(10, 10, 110, 30), &listener, qoredtest::kLevel, &ed,
                            getTrueTypeFont("Montserrat-Bold"), 0, kSize, 0xFF8BAFC6u, false, 1.0,
                            0.1, 0x2E6288u, 0.0f, 0, true);
        frame.addView(n);
    }));
    n->setValue(0.5f);
    rig.clearHost();
    CPoint press(40, 20);
    EXPECT_EQ(rig.frame().onMouseDown(press, kLButton), kMouseEventHandled);
    CPoint moved(40, 60);  // 40 pixels down: a tenth of the coarse scale
    EXPECT_EQ(rig.frame().onMouseMoved(moved, kLButton), kMouseEventHandled);
    EXPECT_EQ(rig.frame().onMouseUp(moved, kLButton), kMouseEventHandled);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_NEAR(listener.changes[0].value, 0.4f, 1e-6f);
    EXPECT_EQ(rig.gestures(), (std::vector<std::string>{"beginEdit 4", "endEdit 4"}));
    EXPECT_FALSE(n->isCursorHidden());
}

TEST(NameTextPress, MultiLineNameTakesClicksButNoDrag) {
    WidgetRig rig;
    RecordingListener listener;
    CMultiLineNameTTText* n = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor& ed, CFrame& frame) {
        n = new CMultiLineNameTTText(CRect(10, 10, 110, 50), &listener, qoredtest::kLevel, &ed,
                                     getTrueTypeFont("Montserrat-Bold"), nullptr, kSize, 2);
        frame.addView(n);
    }));
    const std::int32_t defaultClick = kLButton | defaultValueModifier.load();
    const struct {
        const char* name;
        std::int32_t buttons;
        bool disabled;
        CMouseEventResult result;
        std::vector<std::string> gestures;
        bool entryOpen;
        float value;
    } cases[] = {
        {"plain left", kLButton, false, kMouseEventNotHandled, {}, false, 0.25f},
        {"plain right", kRButton, false, kMouseEventNotHandled, {}, false, 0.25f},
        {"default click",
         defaultClick,
         false,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"beginEdit 4", "endEdit 4"},
         false,
         0.5f},
        {"double click",
         kLButton | kDoubleClick,
         false,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {"beginEdit 4"},
         true,
         0.25f},
        {"disabled",
         defaultClick,
         true,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {},
         false,
         0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        n->setDefaultValue(0.5f);
        n->setValue(0.25f);
        n->setDisabled(c.disabled);
        rig.frame().setFocusView(nullptr);  // an earlier gesture leaves the focus here
        rig.clearHost();
        CPoint at(40, 20);
        EXPECT_EQ(n->onMouseDown(at, c.buttons), c.result);
        EXPECT_EQ(rig.gestures(), c.gestures);
        EXPECT_EQ(n->isEntryFieldOpen(), c.entryOpen);
        EXPECT_FLOAT_EQ(n->getValue(), c.value);
        EXPECT_FALSE(n->isCursorHidden());
    }
}

}  // namespace

namespace {

// Holders of the cache's bitmap for this text (0 when it has none).
int cacheHolders(const std::string& text) {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::lock_guard guard(cache);
    int holders = 0;
    for (const auto& e : cache.entries())
        if (e.text == text) holders += e.refCount;
    return holders;
}

// Every line's label and the menu glyph's go back to the shared cache with their control.
TEST_F(NameTextTest, LabelsOfLinesAndGlyphAreGivenBackOnDestruction) {
    const float w = widthOf(font, "Quokka Wombat");
    auto lines = std::make_unique<CMultiLineNameTTText>(CRect(0, 0, w, 40), nullptr, 4, nullptr,
                                                        font, nullptr, kSize, 2);
    lines->setText("Quokka Wombat Numbat");
    lines->setValue(0.0f);
    auto menu = std::make_unique<DynamicMenu>(CRect(0, 0, 150, 20), nullptr, 5, 6, nullptr, font, 0,
                                              kSize, 0xFF8BAFC6u);
    menu->setShowTriangle(true);
    menu->setText("Bilby");
    menu->setValue(0.0f);
    drawAlone(*lines, int(w) + 1, 40);
    drawAlone(*menu, 150, 20);
    EXPECT_EQ(cacheHolders("Quokka Wombat"), 1);
    EXPECT_EQ(cacheHolders("Numbat"), 1);
    EXPECT_EQ(cacheHolders("Bilby"), 1);
    EXPECT_EQ(cacheHolders(DynamicMenu::kGlyph), 1);
    lines.reset();
    menu.reset();
    EXPECT_EQ(cacheHolders("Quokka Wombat"), 0);
    EXPECT_EQ(cacheHolders("Numbat"), 0);
    EXPECT_EQ(cacheHolders("Bilby"), 0);
    EXPECT_EQ(cacheHolders(DynamicMenu::kGlyph), 0);
}

}  // namespace
