// The keyboard's layer-edit and insert-effect sections as its layout builds them: each layer's page
// carries the keyboard's own ids and tags, the boxes open the keyboard's section menus, the
// envelope graphs land in the editor's slots under the keyboard's graph tag, both insert sections
// have an empty page for "none" before the algorithms' pages, and the row-kind list grows by one
// flag per row.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KeyboardEditorFixture.h"
#include "PlugEdAccess.h"
#include "SectionViews.h"
#include "device/InsertFX.h"
#include "faces/CGViewContainer.h"
#include "framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/DynamicMenu.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nKickButton.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"
#include "widgets/roundEdgedFrame.h"

namespace pagestest {
namespace {

using namespace parlune;
using Access = PlugEdTestAccess;

// The direct child pages of a container, in order.
std::vector<nPage*> childPages(CViewContainer* container) {
    std::vector<nPage*> pages;
    for (int i = 0; container && i < container->getNbViews(); ++i)
        if (auto* page = dynamic_cast<nPage*>(container->getView(i))) pages.push_back(page);
    return pages;
}

class KeyboardSections : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        ASSERT_TRUE(open());
    }
    std::vector<nPage*> sectionPages(std::int32_t tag) {
        return pagestest::sectionPages(editor->getFrame(), tag);
    }
    nPage* page(std::int32_t tag, int number) {
        return sectionPage(editor->getFrame(), tag, number);
    }
};

TEST_F(KeyboardSections, EachLayerPageEditsItsOwnLayer) {
    const std::vector<nPage*> pages = sectionPages(kGUISelectedLayer);
    ASSERT_EQ(pages.size(), 16u);
    for (int layer = 0; layer < 16; ++layer) {
        EXPECT_EQ(pages[std::size_t(layer)]->getPageNumber(), layer);
        EXPECT_EQ(pages[std::size_t(layer)]->isHidden(), layer != 0) << layer;
    }
    // Layer 6's "KEY" row: its low and high key thresholds under one caption.
    const nQorDualControlText* key = nullptr;
    for (auto* dual : allBelow<nQorDualControlText>(page(kGUISelectedLayer, 5)))
        if (dual->getFirstText() && dual->getFirstText()->getTag() == 1032) key = dual;
    ASSERT_NE(key, nullptr);
    ASSERT_NE(key->getSecondText(), nullptr);
    EXPECT_EQ(key->getSecondText()->getTag(), 1033);
    EXPECT_EQ(const_cast<nQorDualControlText*>(key)->getCaptionLabel()->getText(), "KEY  :");

    struct Case {
        std::int32_t layer;
        std::int32_t tag;
        const char* caption;
    };
    const Case cases[] = {
        {1, 3619, "WAVEFORM"},  // the waveform menu moves on by one per layer
        {0, kLayer1Waveform, "WAVEFORM"},
        {0, kLayer1Semi, "SEMI"},
        {3, keyboardLayerId(3, kLayer1Filt2Breakpoint), "F2 TRK KEY"},
        {15, keyboardLayerId(15, kLayer1VoiceMode), "VOICE MODE"},
        {1, keyboardLayerId(1, kLayer1NoiseSync), "SYNC"},
        {2, keyboardLayerId(2, kLayer1Env3RlsModAmt), "E3 REL MOD"},
        {2, keyboardLayerId(2, kLayer1Env2Dec1Lvl), "ENV 2 DECAY 1 LVL"},
        {4, keyboardLayerId(4, kLayer1Env1RelTime), "ENV 1 RELEASE TIME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" of layer ") + std::to_string(c.layer));
        nQorControlText* row = rowWithTag(page(kGUISelectedLayer, c.layer), c.tag);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(captionOf(row), c.caption + std::string("  :"));
        // A caption press reaches the context menus as the value's own id.
        EXPECT_EQ(row->getGestureTag(), c.tag);
        for (int other = 0; other < 16; ++other)
            if (other != c.layer) {
                EXPECT_EQ(rowWithTag(page(kGUISelectedLayer, other), c.tag), nullptr) << other;
            }
    }
}

TEST_F(KeyboardSections, BoxesOpenTheKeyboardsSectionMenusAndStripsItsSubPages) {
    const std::vector<std::pair<const char*, std::int32_t>> boxes = {
        {"WAVEFORM", 3647},    {"PITCH", 3648},      {"FILTER", 3649},   {"CONTROL", 3650},
        {"LFO & NOISE", 3651}, {"MODULATION", 3652}, {"ENVELOPE", 3653}, {"OUTPUT", 3654}};
    nPage* layer = page(kGUISelectedLayer, 9);
    ASSERT_NE(layer, nullptr);
    const std::vector<roundEdgedFrame*> found = boxesOf(layer);
    ASSERT_EQ(found.size(), boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(boxes[i].first);
        std::vector<std::string> titles;
        for (auto* label : allBelow<CStaticTextLabel>(found[i])) titles.push_back(label->getText());
        EXPECT_NE(std::find(titles.begin(), titles.end(), boxes[i].first), titles.end());
        const std::vector<nTTKickButton*> buttons = allBelow<nTTKickButton>(found[i]);
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0]->getTag(), boxes[i].second);
    }

    struct Strip {
        std::size_t box;
        std::int32_t tag;
        std::size_t buttons;
    };
    for (const Strip& s : {Strip{4, kLayerLFONoisePage, 2}, Strip{5, kLayerModPage, 6},
                           Strip{6, kLayerEnvPage, 3}}) {
        SCOPED_TRACE(s.tag);
        const std::vector<QorSelectorButtonStrip*> strips =
            allBelow<QorSelectorButtonStrip>(found[s.box]);
        ASSERT_EQ(strips.size(), 1u);
        EXPECT_EQ(strips[0]->getTag(), s.tag);
        EXPECT_EQ(strips[0]->getLabels().size(), s.buttons);
        std::vector<int> numbers;
        for (nPage* sub : childPages(found[s.box]))
            if (sub->getTag() == s.tag) numbers.push_back(sub->getPageNumber());
        EXPECT_EQ(numbers.size(), s.buttons);
    }
    // The modulation box's ENV sub-page follows the envelope chosen in the envelope box.
    for (std::int32_t e = 0; e < 3; ++e) {
        nQorControlText* row = rowWithTag(layer, keyboardLayerId(9, kLayer1Env1LvlVel + 15 * e));
        ASSERT_NE(row, nullptr);
        auto* nested = dynamic_cast<nPage*>(row->getParentView());
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->getTag(), kLayerEnvPage);
        EXPECT_EQ(nested->getPageNumber(), e);
        auto* sub = dynamic_cast<nPage*>(nested->getParentView());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->getTag(), kLayerModPage);
        EXPECT_EQ(sub->getPageNumber(), 4);
    }
}

// Layer l's envelope e: four time/level breakpoints and the release, from 523 + 15e + 112l,
// reported under the keyboard's graph tag; the stage sub-pages carry the same tag.
TEST_F(KeyboardSections, EnvelopeGraphsLandInTheEditorsSlots) {
    EXPECT_EQ(kLayer1Env1AtkTime, 523);
    for (int layer : {0, 7, 15}) {
        ASSERT_EQ(Access::layerEnvGraphs(*editor)[std::size_t(layer)].size(), 3u);
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(std::to_string(layer) + "/" + std::to_string(e));
            EnvelopeGraph* graph = Access::layerEnvGraphs(*editor)[std::size_t(layer)][e];
            ASSERT_NE(graph, nullptr);
            EXPECT_EQ(graph->getTag(), 3637);
            const std::int32_t b = 523 + 15 * e + 112 * layer;
            const auto& points = graph->getPoints();
            ASSERT_EQ(points.size(), 6u);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(points[i + 1].timeParam, b + 2 * i);
                EXPECT_EQ(points[i + 1].levelParam, b + 2 * i + 1);
            }
            EXPECT_EQ(points[5].timeParam, b + 8);
            EXPECT_EQ(points[5].levelParam, -1);
            auto* envPage = dynamic_cast<nPage*>(graph->getParentView());
            ASSERT_NE(envPage, nullptr);
            EXPECT_EQ(envPage->getTag(), kLayerEnvPage);
            EXPECT_EQ(envPage->getPageNumber(), e);
            std::vector<int> stages;
            for (nPage* sub : childPages(envPage))
                if (sub->getTag() == kLayerEnvParamPage) stages.push_back(sub->getPageNumber());
            EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        }
    }
    EXPECT_EQ(Access::layerEnvGraphs(*editor)[0][1]->getPoints()[1].timeParam, 538);
}

TEST_F(KeyboardSections, WaveformMenusAskOnPressAndStepOnTheWheel) {
    ChangeRecorder recorder;
    std::array<std::vector<EnvelopeGraph*>, PlugEd::kLayers> graphs{};
    std::unique_ptr<CView> built(
        PlugEd::buildLayerEditSection(CRect(0, 0, 852, 414), &recorder, elementFont(), editor,
                                      editor->getFrame(), plug.get(), graphs));
    auto* section = static_cast<CViewContainer*>(built.get());
    for (std::int32_t tag : {3618, 3619, 3633})
        expectMenuSteppingOnTheWheel(section, tag, recorder);
    // The 16 waveform menus, and no other row, step on the wheel.
    EXPECT_EQ(wheelMenusBelow(section), 16u);
    EXPECT_EQ(graphs[15].size(), 3u);
}

// Both insert sections: page 0 for "no insert effect" stays empty, algorithm a is on page a + 1
// with one row per parameter from the top, 20 px apart, captioned by the model's names.
TEST_F(KeyboardSections, BothInsertSectionsHaveAnEmptyPageBeforeTheAlgorithms) {
    struct Side {
        std::int32_t tag;
        std::int32_t firstId;
    };
    for (const Side& side : {Side{kKFXInsertFXAlgo, 3728}, Side{kSFXInsertFXAlgo, 4529}}) {
        SCOPED_TRACE(side.tag);
        const std::vector<nPage*> pages = sectionPages(side.tag);
        expectInsertFXPages(pages, true, side.firstId, *plug);
        ASSERT_EQ(pages.size(), 41u);
        // "Parametric EQ" has 12 rows; the second algorithm starts on page 2 right after them.
        EXPECT_EQ(pages[1]->getNbViews(), 12);
        EXPECT_EQ(tagOf(static_cast<nQorControlText*>(pages[2]->getView(0))->getValueControl()),
                  side.firstId + 12);
        // The algorithm menu's value (the algorithm plus one) shows its page: none shows page 0.
        for (nPage* p : pages) p->setValue(0.0f);
        EXPECT_FALSE(pages[0]->isHidden());
        EXPECT_TRUE(pages[1]->isHidden());
        for (nPage* p : pages) p->setValue(1.0f);
        EXPECT_TRUE(pages[0]->isHidden());
        EXPECT_FALSE(pages[1]->isHidden());
    }
    EXPECT_EQ(tagOf(static_cast<nQorControlText*>(sectionPages(kKFXInsertFXAlgo)[2]->getView(0))
                        ->getValueControl()),
              3740);
}

TEST_F(KeyboardSections, EachInsertSectionAddsOneRowKindFlagPerRow) {
    // The layout's two sections, the kit's first.
    ASSERT_EQ(editor->insertFXRowKinds.size(), 2u * 801u);
    ASSERT_EQ(editor->insertFXTags.size(), 2u * 801u);
    EXPECT_EQ(editor->insertFXTags[0], 3728);
    EXPECT_EQ(editor->insertFXTags[801], 4529);
    EXPECT_TRUE(std::equal(editor->insertFXRowKinds.begin(), editor->insertFXRowKinds.begin() + 801,
                           editor->insertFXRowKinds.begin() + 801));
    const auto plain =
        std::count(editor->insertFXRowKinds.begin(), editor->insertFXRowKinds.begin() + 801, true);
    EXPECT_GT(plain, 0);
    EXPECT_LT(plain, 801);

    // A further section adds its 801 flags after the others, alike.
    std::vector<bool> kinds(3, false);
    std::vector<std::int32_t> tags;
    std::unique_ptr<CView> extra(
        PlugEd::buildInsertFXSection(CRect(0, 0, 284, 658), editor, elementFont(), editor,
                                     editor->getFrame(), plug.get(), kinds, false, &tags));
    ASSERT_EQ(kinds.size(), 3u + 801u);
    EXPECT_TRUE(std::equal(kinds.begin() + 3, kinds.end(), editor->insertFXRowKinds.begin()));
    ASSERT_EQ(tags.size(), 801u);
    EXPECT_EQ(tags.back(), kKIFXAlgo40Param32);
}

}  // namespace
}  // namespace pagestest
