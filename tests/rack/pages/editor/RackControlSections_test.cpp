// The part, layer and insert-effect sections as the layout builds them: each part's and layer's
// page carries its own ids, the boxes and their rows sit where they should, the label lists, the
// envelope graphs and MIDI tables land in the editor's slots, every insert-effect algorithm gets
// its rows and row-kind flags, and the sound and waveform menus answer the press and the wheel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "SectionViews.h"
#include "device/InsertFX.h"
#include "faces/CGViewContainer.h"
#include "faces/CTagUpdate.h"
#include "framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "tables/MIDIEnableTable.h"
#include "tables/nTableRow.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/CTTText.h"
#include "widgets/CTextValueButton.h"
#include "widgets/DynamicMenu.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/QorSelectorButtonStrip.h"
#include "widgets/nKickButton.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nPage.h"
#include "widgets/nQorControlText.h"
#include "widgets/nQorDualControlText.h"
#include "widgets/roundEdgedFrame.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

// A null menu yields an empty list instead of a crash, because the loop condition tests the
// pointer first. The filter key tracking check depends on this: a failed cast to nOptionMenu then
// shows up as a size below 33, before entries 16 and 32 are read.
std::vector<std::string> entriesOf(const COptionMenu* menu) {
    std::vector<std::string> titles;
    for (std::int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
        titles.push_back(menu->getEntry(i)->getTitle());
    return titles;
}

// The rectangle of a view relative to an ancestor.
CRect rectIn(const CView* view, const CView* ancestor) {
    // A view's rectangle is relative to its parent, so the walk adds the origin of each container
    // between the view and the ancestor and leaves out the ancestor's own origin. A view at left
    // 10 in a container at left 40 that sits directly in the ancestor gives left 50; a direct
    // child comes back unchanged. If the ancestor is not on the parent chain, the walk runs to the
    // top and no error is reported.
    CRect r = view->getViewSize();
    for (const CView* up = view->getParentView(); up && up != ancestor; up = up->getParentView())
        r.offset(up->getViewSize().left, up->getViewSize().top);
    return r;
}

// ---- The sections in the opened editor ----------------------------------------------------------

class RackControlSections : public RackEditorTest {
protected:
    // The fixture's own set-up has to run before open(), and the page lookups below need the frame
    // of an opened editor. A fatal failure in SetUp makes gtest skip the test body, so the tests
    // need not check the editor again.
    void SetUp() override {
        RackEditorTest::SetUp();
        ASSERT_TRUE(open());
    }
    nPage* page(std::int32_t tag, int number) {
        return sectionPage(editor->getFrame(), tag, number);
    }
    std::vector<nPage*> sectionPages(std::int32_t tag) {
        return pagestest::sectionPages(editor->getFrame(), tag);
    }
    std::vector<roundEdgedFrame*> boxes(nPage* onPage) { return boxesOf(onPage); }
};

// Looks up a row by id on the page where it belongs, then on the 15 others where it must be
// missing. A section that forgot to shift its ids by the part number would pass the first check
// for part 0 alone, so the cases use mostly later parts.
TEST_F(RackControlSections, EachPartPageEditsItsOwnPart) {
    struct Case {
        std::int32_t part;
        std::int32_t tag;
        const char* caption;
    };
    // Parts count from 0 and their parameter ids lie 50 apart: 100 is part 2, 350 part 7, 450 part
    // 9 and 750 part 15. The sound name ids instead lie 1 apart, so part 15 is the first name id
    // plus 15. A new case needs the stride of its own id group.
    const Case cases[] = {
        {2, kPart1Vol + 100, "VOLUME"},  // 128
        {2, kPart3PatchName, "SOUND"},   // 3599: the name tags move on by one
        {0, kPart1PatchName, "SOUND"},
        {15, kPart1PatchName + 15, "SOUND"},
        {15, kPart1FXBus + 750, "FX BUS"},
        {7, kPart1PressureMode + 350, "PRESS MODE"},
        {9, kPart1LFONoiseSync + 450, "LFO/NSE SYNC"},
        {1, kPart1AEnvDec + 50, "AMP ENV DECAY"},
        {1, kPart1FEnvRel + 50, "FILT ENV RELEASE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + std::string(" of part ") + std::to_string(c.part));
        nPage* p = page(kGUISelectedPart, c.part);
        ASSERT_NE(p, nullptr);
        nQorControlText* row = rowWithTag(p, c.tag);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(captionOf(row), c.caption + std::string("  :"));
        // A caption press reaches the context menus as the value's own id.
        EXPECT_EQ(row->getGestureTag(), c.tag);
        // No other part's page has the id.
        for (int other = 0; other < 16; ++other)
            if (other != c.part) {
                // The builder shifts ids per part, and a wrong stride could put the same id on two
                // pages. Both rows would then edit one value, which the positive check above
                // cannot notice.
                EXPECT_EQ(rowWithTag(page(kGUISelectedPart, other), c.tag), nullptr);
            }
    }
    // Only the first part's page shows at first.
    for (int part = 0; part < 16; ++part)
        EXPECT_EQ(page(kGUISelectedPart, part)->isHidden(), part != 0) << part;
}

// Covers the two row types of a layer page: dual rows, whose low and high values are found through
// the first text's tag, and single rows, found through rowWithTag.
TEST_F(RackControlSections, EachLayerPageEditsItsOwnLayer) {
    // The dual rows under "LO" and "HI": the low and the high id of the layer.
    struct Dual {
        std::int32_t layer;
        const char* caption;
        std::int32_t low;
    };
    // Layer ids lie 112 apart, so 1847 for layer 5 is 1287 + 5 * 112, and its high value is 1848.
    // The literal number pins the id itself, where the other two cases follow the named constants.
    for (const Dual& d : {Dual{5, "KEY", 1847}, Dual{0, "VELOCITY", kLayer1KbdLoNoteOnVel},
                          Dual{15, "CTRL", kLayer1CtrlLoThresh + 15 * 112}}) {
        SCOPED_TRACE(d.caption);
        nPage* p = page(kGUISelectedLayer, d.layer);
        ASSERT_NE(p, nullptr);
        const nQorDualControlText* found = nullptr;
        // Rows without a first text are passed over, since the tag is read through that pointer.
        // If two rows had the same low id, the later one would be kept.
        for (auto* dual : allBelow<nQorDualControlText>(p))
            if (dual->getFirstText() && dual->getFirstText()->getTag() == d.low) found = dual;
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found->getSecondText(), nullptr);
        EXPECT_EQ(found->getSecondText()->getTag(), d.low + 1);
        EXPECT_EQ(found->getLinkButton(), nullptr);
        EXPECT_EQ(const_cast<nQorDualControlText*>(found)->getCaptionLabel()->getText(),
                  d.caption + std::string("  :"));

        // The headings stand over the two values, in a colour that shows.
        std::vector<CStaticTextLabel*> headings;
        for (auto* label : allBelow<CStaticTextLabel>(p))
            if (label->getText() == "LO" || label->getText() == "HI") headings.push_back(label);
        // The search covers the whole layer page, so exactly one LO and one HI may exist there. A
        // second pair fails here even if it is aligned with its values.
        ASSERT_EQ(headings.size(), 2u);
        for (auto* heading : headings) {
            EXPECT_EQ(heading->getColour(), 0xff3d4d59u);
            const CTTText* under =
                heading->getText() == "LO" ? found->getFirstText() : found->getSecondText();
            // Heading and value can have different parents, so both rectangles are brought to page
            // coordinates before they are compared. Left and right must match exactly. For the
            // height it is enough that the heading ends further up than the value, as y grows
            // downwards.
            const CRect h = rectIn(heading, p);
            const CRect v = rectIn(under, p);
            EXPECT_EQ(h.left, v.left) << heading->getText();
            EXPECT_EQ(h.right, v.right) << heading->getText();
            EXPECT_LT(h.bottom, v.bottom);
        }
    }
    struct Case {
        std::int32_t layer;
        std::int32_t tag;
        const char* caption;
    };
    // Most ids here move by 112 per layer, for example 3 * 112 = 336 for layer 3 and 1680 for
    // layer 15. The waveform ids move by 1, so layer 5 is the first waveform id plus 5.
    const Case cases[] = {
        {5, kLayer1Waveform + 5, "WAVEFORM"},
        {3, kLayer1Filt2Breakpoint + 3 * 112, "F2 TRK KEY"},
        {15, kLayer1VoiceMode + 15 * 112, "VOICE MODE"},
        {1, kLayer1NoiseSync + 112, "SYNC"},
        {2, kLayer1Env3RlsModAmt + 2 * 112, "E3 REL MOD"},
        {2, kLayer1Env2Dec1Lvl + 2 * 112, "ENV 2 DECAY 1 LVL"},
        {4, kLayer1Env3Sustain + 4 * 112, "ENV 3 SUSTAIN"},
        {4, kLayer1Env1RelTime + 4 * 112, "ENV 1 RELEASE TIME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        nQorControlText* row = rowWithTag(page(kGUISelectedLayer, c.layer), c.tag);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(captionOf(row), c.caption + std::string("  :"));
        EXPECT_EQ(row->getGestureTag(), c.tag);
    }
}

TEST_F(RackControlSections, BoxesTileThePagesWithTheirTitlesAndSectionMenus) {
    struct Section {
        std::int32_t pageTag;
        int columns;
        std::vector<std::pair<const char*, std::int32_t>> boxes;
    };
    // Each pair is a box title and the id of that box's section menu button, in the order the
    // boxes are found: down a column first, then on to the next column. The button ids are
    // consecutive in this order, and unlike the parameter ids they are the same on each page,
    // which is why pages 0 and 11 are checked against one table.
    const Section sections[] = {
        {kGUISelectedPart,
         3,
         {{"MAIN", 3550},
          {"PITCH", 3551},
          {"FILTER & LFO", 3552},
          {"CONTROL", 3553},
          {"ENVELOPE", 3554},
          {"MIDI", 3555}}},
        {kGUISelectedLayer,
         4,
         {{"WAVEFORM", 3758},
          {"PITCH", 3759},
          {"FILTER", 3760},
          {"CONTROL", 3761},
          {"LFO & NOISE", 3762},
          {"MODULATION", 3763},
          {"ENVELOPE", 3764},
          {"OUTPUT", 3765}}},
    };
    for (const Section& s : sections) {
        for (int number : {0, 11}) {
            SCOPED_TRACE(std::to_string(s.pageTag) + " page " + std::to_string(number));
            nPage* p = page(s.pageTag, number);
            ASSERT_NE(p, nullptr);
            const std::vector<roundEdgedFrame*> found = boxes(p);
            ASSERT_EQ(found.size(), s.boxes.size());
            const CRect area = p->getViewSize();
            for (std::size_t i = 0; i < found.size(); ++i) {
                SCOPED_TRACE(s.boxes[i].first);
                const CRect r = found[i]->getViewSize();
                // A share of the section; the last column and row reach its edges.
                const bool lastColumn = int(i) / 2 == s.columns - 1;
                // Inner columns have the rounded-down share as their width, and the last one takes
                // up what is left. With an area 645 wide and three columns from 0, the boxes span
                // 0 to 215, 214 to 429 and 428 to 645, so the last is 217 wide instead of 215.
                // Testing its width against the share would fail; its right edge is the fixed
                // quantity.
                if (lastColumn) {
                    EXPECT_EQ(r.right, area.getWidth());
                } else {
                    EXPECT_EQ(r.getWidth(), std::floor(area.getWidth() / float(s.columns)));
                }
                // Rows follow the same rule. In an area 414 high the upper box is 207 high, the
                // lower one starts at 206 because of the shared border pixel and reaches 414,
                // which makes it 208 high.
                if (i % 2 == 1) {
                    EXPECT_EQ(r.bottom, area.getHeight());
                } else {
                    EXPECT_EQ(r.getHeight(), std::floor(area.getHeight() / 2.0f));
                }
                // Column i / 2, row i % 2; neighbours share their border pixel.
                if (i % 2 == 1) {
                    EXPECT_EQ(r.top, found[i - 1]->getViewSize().bottom - 1);
                }
                // The left neighbour is two places back in the list, because each column
                // contributes two boxes. Box 5 is the lower box of column 2 and is compared with
                // box 3.
                if (i >= 2) {
                    EXPECT_EQ(r.left, found[i - 2]->getViewSize().right - 1);
                }
                EXPECT_EQ(found[i]->getStroke(), opaqueKitColour(0x402e16));
                // The header: title and the section-menu button at the right.
                std::vector<std::string> titles;
                for (auto* label : allBelow<CStaticTextLabel>(found[i]))
                    titles.push_back(label->getText());
                // The box also holds labels that are not its title, so the title is searched for
                // among them and not expected at a fixed position.
                EXPECT_NE(std::find(titles.begin(), titles.end(), s.boxes[i].first), titles.end());
                std::vector<nTTKickButton*> buttons = allBelow<nTTKickButton>(found[i]);
                ASSERT_EQ(buttons.size(), 1u);
                EXPECT_EQ(buttons[0]->getTag(), s.boxes[i].second);
                EXPECT_EQ(buttons[0]->getText(), "\xEF\x83\x8A");
                // The button's right edge is measured inside the box and must stay 5 pixels from
                // the box's right edge, so it follows the width of the wider last column too.
                EXPECT_EQ(rectIn(buttons[0], found[i]).right, r.getWidth() - 5);
            }
        }
    }
}

TEST_F(RackControlSections, TheFilterAndLfoBoxLeavesItsThirdRowEmpty) {
    for (int part : {0, 6}) {
        nPage* p = page(kGUISelectedPart, part);
        ASSERT_NE(p, nullptr);
        // Index 2 is the FILTER & LFO box, the upper box of the second column. at() throws when
        // the page has too few boxes, which fails the test where plain indexing would be
        // undefined.
        roundEdgedFrame* box = boxes(p).at(2);
        const std::int32_t offset = 50 * part;
        std::vector<float> tops;
        for (auto* row : allBelow<nQorControlText>(box)) tops.push_back(rectIn(row, box).top);
        std::sort(tops.begin(), tops.end());
        // Rows are 20 pixels apart from 35 on, so a third row would start at 75. The list steps
        // from 55 to 95, which is the gap. The tops are sorted first so that the order in which
        // the rows were added does not matter.
        EXPECT_EQ(tops, (std::vector<float>{35, 55, 95, 115, 135, 155})) << part;
        // These two lines name the rows on either side of the gap: velocity sensitivity closes the
        // upper group at 55 and LFO depth opens the lower one at 95. The tops alone would also fit
        // if rows had changed places.
        EXPECT_EQ(rectIn(rowWithTag(box, kPart1LFODepth + offset), box).top, 95);
        EXPECT_EQ(rectIn(rowWithTag(box, kPart1AmpFiltVelSens + offset), box).top, 55);
    }
}

// Every option menu and button of the two sections: its entries as the section gives them.
TEST_F(RackControlSections, MenusAndButtonsCarryTheirLabelLists) {
    struct Case {
        std::int32_t pageTag;
        std::int32_t tag;
        std::size_t count;
        const char* first;
        const char* last;
    };
    const std::int32_t part = kGUISelectedPart;
    const std::int32_t layer = kGUISelectedLayer;
    // Count, first and last entry together catch a list that is cut short, reversed or attached to
    // the wrong row. The two pitch bend lists have 27 entries each and differ in direction alone,
    // so their end entries are what tells them apart.
    const Case menus[] = {
        {part, kPart1FXBus, 6, "INSERT", "DRY"},
        {part, kPart1PBUpRange, 27, "12 UP", "12 DOWN"},
        {part, kPart1PBDownRange, 27, "12 DOWN", "12 UP"},
        {part, kPart1PitchTable, 48, "PROGRAM", "RAM"},
        {part, kPart1GlideMode, 3, "PROGRAM", "ON"},
        {part, kPart1LFONoiseSync, 13, "PROGRAM", "1/32"},
        {part, kPart1PressureMode, 4, "OFF", "KEY"},
        {layer, kLayer1WaveformShiftMode, 5, "OFF", "SHIFT VEL"},
        {layer, kLayer1KeyTrack, 34, "-2", "PITCH TABLE"},
        {layer, kLayer1FilterMode, 4, "2LP/2HP", "3LP/1LP"},
        {layer, kLayer1LFOWave, 7, "TRIANGLE", "SQUARE"},
        {layer, kLayer1LFOTimebase, 12, "NORMAL", "1/32"},
        {layer, kLayer1NoiseSync, 2, "OFF", "ON"},  // a two-state parameter
        {layer, kLayer1PitchModSrc, 23, "OFF", "SYS CTRL 4"},
        {layer, kLayer1AmpModSrc, 23, "OFF", "SYS CTRL 4"},
        {layer, kLayer1Env2Mode, 3, "NORMAL", "REPEAT"},
        {layer, kLayer1Env3VelCurve, 10, "QUICK RISE", "LATE RISE"},
        {layer, kLayer1RoloffMode, 3, "OFF", "ABOVE"},
    };
    for (const Case& c : menus) {
        SCOPED_TRACE(c.tag);
        nQorControlText* row = rowWithTag(page(c.pageTag, 0), c.tag);
        ASSERT_NE(row, nullptr);
        auto* menu = as<nOptionMenu>(row->getValueControl());
        ASSERT_NE(menu, nullptr);
        const std::vector<std::string> entries = entriesOf(menu);
        ASSERT_EQ(entries.size(), c.count);
        EXPECT_EQ(entries.front(), c.first);
        EXPECT_EQ(entries.back(), c.last);
    }
    // The filter key tracking lists stop at +2 (33 steps, OFF in the middle).
    for (std::int32_t tag : {kLayer1Filt1KbdTrack, kLayer1Filt2KbdTrack}) {
        const std::vector<std::string> entries =
            entriesOf(as<nOptionMenu>(rowWithTag(page(layer, 0), tag)->getValueControl()));
        // Must be a fatal check, since entries 16 and 32 are read next. KEY TRACK has 34 entries
        // ending in PITCH TABLE; the filter lists must not contain that extra entry, which the
        // count of 0 below confirms.
        ASSERT_GE(entries.size(), 33u);
        EXPECT_EQ(entries[16], "OFF");
        EXPECT_EQ(entries[32], "+2");
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "PITCH TABLE"), 0);
    }
    // For a button, the first text is the label of the off state and the last text the label of
    // the on state, so swapping them in the table would mean an inverted switch.
    const Case buttons[] = {
        {part, kPart1VolInvert, 2, "OFF", "ON"},
        {layer, kLayer1WaveformDir, 2, "FORWARD", "BACKWARD"},
        {layer, kLayer1GlideMode, 2, "OFF", "ON"},
        {layer, kLayer1TrigMode, 2, "KEY UP", "KEY DOWN"},
        {layer, kLayer1VoiceMode, 2, "POLY", "MONO"},
    };
    for (const Case& c : buttons) {
        SCOPED_TRACE(c.tag);
        auto* button =
            as<CTextValueButton>(rowWithTag(page(c.pageTag, 0), c.tag)->getValueControl());
        ASSERT_NE(button, nullptr);
        // The texts are compared as C strings, by content. EXPECT_EQ on character pointers would
        // compare addresses.
        EXPECT_STREQ(button->getText(), c.first);
        EXPECT_STREQ(button->getOnText(), c.last);
    }
}

TEST_F(RackControlSections, SelectorStripsLeadToTheirSubPages) {
    struct Strip {
        std::int32_t pageTag;
        std::int32_t tag;
        std::vector<std::string> labels;
    };
    const Strip strips[] = {
        {kGUISelectedPart, kPartEnvPage, {"AMP", "FILT"}},
        {kGUISelectedLayer, kLayerLFONoisePage, {"LFO", "NOISE"}},
        {kGUISelectedLayer, kLayerModPage, {"WAV", "PIT", "FLT", "LFO", "ENV", "OUT"}},
        {kGUISelectedLayer, kLayerEnvPage, {"ENV 1", "ENV 2", "ENV 3"}},
    };
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.tag);
        nPage* p = page(s.pageTag, 3);
        const QorSelectorButtonStrip* strip = nullptr;
        for (auto* candidate : allBelow<QorSelectorButtonStrip>(p))
            if (candidate->getTag() == s.tag) strip = candidate;
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getLabels(), s.labels);
        EXPECT_EQ(strip->getOnTextColour(), 0xffccccccu);
        EXPECT_EQ(strip->getOffTextColour(), 0xff8bafc6u);
        EXPECT_EQ(strip->getOffFaceColour(), 0xff0b1720u);
        // One sub-page per button in the strip's box, numbered as the buttons.
        std::vector<int> numbers;
        // The strip and its sub-pages have the same tag and the same parent. The search also goes
        // into nested pages, so the parent test keeps just the strip's direct siblings.
        for (auto* sub : allBelow<nPage>(static_cast<CViewContainer*>(strip->getParentView())))
            if (sub->getTag() == s.tag && sub->getParentView() == strip->getParentView())
                numbers.push_back(sub->getPageNumber());
        std::vector<int> expected(s.labels.size());
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = int(i);
        // Comparing the whole list checks three things at once: there is one page per label, no
        // number is missing or doubled, and the pages stand in button order. For the modulation
        // strip that is 0 to 5.
        EXPECT_EQ(numbers, expected);
    }
    // The modulation box's ENV sub-page follows the envelope chosen in the envelope box.
    nPage* layer = page(kGUISelectedLayer, 6);
    // Envelope ids lie 15 apart inside a layer. For layer 6 and the third envelope the offset is 2
    // * 15 + 6 * 112 = 702.
    for (std::int32_t e = 0; e < 3; ++e) {
        nQorControlText* row = rowWithTag(layer, kLayer1Env1LvlVel + 15 * e + 6 * 112);
        ASSERT_NE(row, nullptr);
        auto* nested = dynamic_cast<nPage*>(row->getParentView());
        ASSERT_NE(nested, nullptr);
        // The row's direct parent has the tag of the envelope box's strip, not one of its own.
        // This shared tag is the link between the two boxes: giving the nested pages another tag
        // would break the following.
        EXPECT_EQ(nested->getTag(), kLayerEnvPage);
        EXPECT_EQ(nested->getPageNumber(), e);
        auto* sub = dynamic_cast<nPage*>(nested->getParentView());
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->getTag(), kLayerModPage);
        // ENV is the fifth label of the modulation strip, so its sub-page has number 4.
        EXPECT_EQ(sub->getPageNumber(), 4);
        EXPECT_EQ(captionOf(row), "ENV " + std::to_string(e + 1) + " LVL VEL  :");
    }
}

TEST_F(RackControlSections, GraphsAndTablesLandInTheEditorsSlots) {
    // Part p's envelopes: three time-only breakpoints of its own ids, levels 1, 1/3 and 0.
    for (int part : {0, 9, 15}) {
        SCOPED_TRACE(part);
        // Slot 0 holds the amplifier envelopes and slot 1 the filter envelopes, and the same
        // number is the page on which the graph sits. The graph's own tag differs from that page's
        // tag, so the two must not be exchanged.
        for (int which = 0; which < 2; ++which) {
            EnvelopeGraph* graph = Access::partEnvGraphs(*editor)[which][part];
            ASSERT_NE(graph, nullptr);
            EXPECT_EQ(graph->getTag(), kPartEnvParamPage);
            const auto& points = graph->getPoints();
            ASSERT_EQ(points.size(), 4u);  // the origin and three
            const std::int32_t first = (which == 0 ? kPart1AEnvAtk : kPart1FEnvAtk) + 50 * part;
            for (int b = 0; b < 3; ++b) {
                // The three time ids follow each other from the attack id. For the filter envelope
                // of part 9 they are the first part's attack id plus 450, 451 and 452. A level id
                // of -1 with a span of 0 means that the point's height is fixed and a parameter
                // moves it sideways only.
                EXPECT_EQ(points[b + 1].timeParam, first + b);
                EXPECT_EQ(points[b + 1].levelParam, -1);
                EXPECT_EQ(points[b + 1].levelSpan, 0.0f);
            }
            // Level bases are in pixels of the graph's drawing area, so the expected values come
            // from its height and the test holds for other layout sizes. At a height of 90 they
            // would be 90, 30 and 0.
            const float h = graph->getGraphRect().getHeight();
            EXPECT_FLOAT_EQ(points[1].levelBase, h);
            EXPECT_FLOAT_EQ(points[2].levelBase, h / 3.0f);
            EXPECT_FLOAT_EQ(points[3].levelBase, 0.0f);
            // The graph's page is the envelope's.
            auto* envPage = dynamic_cast<nPage*>(graph->getParentView());
            ASSERT_NE(envPage, nullptr);
            EXPECT_EQ(envPage->getTag(), kPartEnvPage);
            EXPECT_EQ(envPage->getPageNumber(), which);
        }
    }
    // Layer l's envelope e: four time/level breakpoints and the release, b = 1338 + 15e + 112l.
    for (int layer : {0, 5, 15}) {
        // The layer slots are vectors filled by the builder, so their size must be checked before
        // indexing, and the check has to be fatal.
        ASSERT_EQ(Access::layerEnvGraphs(*editor)[layer].size(), 3u);
        for (int e = 0; e < 3; ++e) {
            SCOPED_TRACE(std::to_string(layer) + "/" + std::to_string(e));
            EnvelopeGraph* graph = Access::layerEnvGraphs(*editor)[layer][e];
            ASSERT_NE(graph, nullptr);
            EXPECT_EQ(graph->getTag(), kLayerEnvParamPage);
            // For layer 5 and the third envelope b is 1338 + 30 + 560 = 1928. Times are then 1928,
            // 1930, 1932 and 1934, levels are the odd ids 1929 to 1935, and the release time is
            // 1936.
            const std::int32_t b = 1338 + 15 * e + 112 * layer;
            const auto& points = graph->getPoints();
            ASSERT_EQ(points.size(), 6u);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(points[i + 1].timeParam, b + 2 * i);
                EXPECT_EQ(points[i + 1].levelParam, b + 2 * i + 1);
                // Unlike the part graphs, a layer level is a parameter that moves the point over
                // the full height of the graph, so its span equals that height.
                EXPECT_FLOAT_EQ(points[i + 1].levelSpan, graph->getGraphRect().getHeight());
            }
            EXPECT_EQ(points[5].timeParam, b + 8);
            EXPECT_EQ(points[5].levelParam, -1);
        }
    }
    // The MIDI tables: 14 named switches of the part's own ids.
    for (int part : {0, 4, 15}) {
        SCOPED_TRACE(part);
        // The part edit page with the part shown, drawn: the rows take their names.
        editor->perfPage.store(1);
        // The new page number alone is not enough here: the relayout is requested, and the idle
        // cycle after it gives the editor its turn to act. The part is selected after that, and
        // the table is fetched from its slot last.
        PlugEdTestAccess::requestRelayout(*editor);
        idleCycle();
        // The qualified name calls the VGEditor version directly and bypasses an override in a
        // derived editor class.
        editor->VGEditor::setParameter(kGUISelectedPart, float(part));
        MIDIEnableTable* table = Access::midiEnableTables(*editor)[part];
        ASSERT_NE(table, nullptr);
        picture("sections-tables.png");
        // The box shows the first rows; scrolled down, the last ones are drawn too.
        table->scrollToRow(13);
        picture("sections-tables.png");
        // The table has no parameter id of its own; the ids belong to the switches in its rows.
        EXPECT_EQ(table->getTag(), -1);
        ASSERT_EQ(table->getRowObjectCount(), 14);
        const struct {
            int row;
            const char* name;
        } names[] = {{0, "PROG CHANGE"}, {3, "PITCH BEND"}, {9, "SUSTAIN"}, {13, "SYS CTRL 4"}};
        for (const auto& n : names) {
            const std::vector<CView*>& cells = table->getRowObject(n.row)->getCells();
            ASSERT_EQ(cells.size(), 2u);
            auto* label = dynamic_cast<CStaticTextLabel*>(cells[0]);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getText(), n.name);
            // The first cell is the name and the second the switch. Switch ids follow the row
            // number within the part's block of 50, so row 9 of part 4 has the first receive id
            // plus 209.
            EXPECT_EQ(tagOf(cells[1]), kPart1ProgRcv + 50 * part + n.row);
        }
    }
}

// ---- The insert-effect sections
// ------------------------------------------------------------------

TEST_F(RackControlSections, EveryAlgorithmGetsOneRowPerParameter) {
    struct Side {
        std::int32_t tag;
        std::int32_t firstId;
        int firstPage;
    };
    // The last number is the page that holds algorithm 0: page 0 in one section, and page 1 in the
    // sound's section, where page 0 is kept empty. The helper gets it as a yes or no.
    for (const Side& side :
         {Side{kFXInsertFXAlgo, kIFXAlgo1Param1, 0}, Side{kSFXInsertFXAlgo, kSIFXAlgo1Param1, 1}}) {
        SCOPED_TRACE(side.tag);
        expectInsertFXPages(sectionPages(side.tag), side.firstPage == 1, side.firstId, *plug);
    }
    EXPECT_EQ(getInsertFXParamCount(0), 12);
    EXPECT_EQ(sectionPages(kFXInsertFXAlgo)[0]->getNbViews(), 12);
}

// Walks through the parameters of the 40 algorithms in order and compares three things for each:
// its display code, the type of control built for it, and the flag stored for the row.
TEST_F(RackControlSections, RowKindsFollowTheParameterKinds) {
    // One flag per row of each section built (both sections of the layout so far).
    ASSERT_EQ(editor->insertFXRowKinds.size(), 2u * 801u);
    ASSERT_EQ(editor->insertFXTags.size(), 2u * 801u);
    EXPECT_EQ(editor->insertFXTags[0], kIFXAlgo1Param1);
    EXPECT_EQ(editor->insertFXTags[801], kSIFXAlgo1Param1);

    const std::vector<std::int32_t> buttonKinds = {14, 23, 24, 28, 29, 33};
    const std::vector<std::int32_t> menuKinds = {18, 19, 20, 21, 27};
    const std::vector<std::int32_t> greyKinds = {8, 13, 15, 30, 34};
    const auto in = [](const std::vector<std::int32_t>& list, std::int32_t k) {
        return std::find(list.begin(), list.end(), k) != list.end();
    };
    std::vector<nPage*> pages = sectionPages(kFXInsertFXAlgo);
    ASSERT_EQ(pages.size(), 40u);
    // Runs on across algorithms and is never reset, because it is the index into the flat list.
    // With 12 parameters in algorithm 0, the first row of algorithm 1 is entry 12.
    std::size_t position = 0;
    std::vector<bool> kindsSeen(40, false);
    for (std::int32_t a = 0; a < 40; ++a) {
        for (std::int32_t i = 0; i < getInsertFXParamCount(a); ++i, ++position) {
            const std::int32_t k = getInsertFXDisplayCode(a, i);
            if (k >= 0 && k < 40) kindsSeen[std::size_t(k)] = true;
            SCOPED_TRACE(std::to_string(a) + "/" + std::to_string(i) + " kind " +
                         std::to_string(k));
            // View i of a page is taken as the row of parameter i without a type check. This holds
            // as long as a page contains nothing but its rows, in parameter order; an added label
            // or frame would break the cast.
            CView* value =
                static_cast<nQorControlText*>(pages[std::size_t(a)]->getView(i))->getValueControl();
            // The flag is true just for plain rows, meaning kinds in none of the three lists. Grey
            // rows also use a text control, so the control type alone cannot tell them from plain
            // ones; the unit colour below does.
            const bool plain = !in(buttonKinds, k) && !in(menuKinds, k) && !in(greyKinds, k);
            EXPECT_EQ(editor->insertFXRowKinds[position], plain);
            EXPECT_EQ(editor->insertFXRowKinds[position + 801], plain);
            if (in(buttonKinds, k)) {
                EXPECT_NE(dynamic_cast<CTextValueButton*>(value), nullptr);
            } else if (in(menuKinds, k)) {
                auto* menu = dynamic_cast<nOptionMenu*>(value);
                ASSERT_NE(menu, nullptr);
                const std::size_t expected = k == 18   ? 8
                                             : k == 19 ? 6
                                             : k == 20 ? 7
                                             : k == 21 ? 5
                                                       : 30;
                EXPECT_EQ(entriesOf(menu).size(), expected);
            } else {
                auto* text = dynamic_cast<CTTText*>(value);
                ASSERT_NE(text, nullptr);
                EXPECT_TRUE(text->isTextEntryDisabled());
                // Grey texts draw the unit like the number; plain ones in the accent colour.
                EXPECT_EQ(text->getUnitColour(), plain ? 0xFF4CA0DFu : 0xFF8BAFC6u);
            }
        }
    }
    // Ties the constant to the parameter table: the counts of the 40 algorithms must add up to the
    // 801 used as the offset between the sections.
    EXPECT_EQ(position, 801u);
    // The factory algorithms use buttons, menus, grey and plain rows alike.
    for (std::int32_t k : {14, 18, 27}) EXPECT_TRUE(kindsSeen[std::size_t(k)]) << k;

    // A further section adds its 801 flags after the others.
    CRect size(0, 0, 284, 658);
    // The list starts with three entries, so a builder that cleared or overwrote it would give 801
    // instead of 804. The new flags are then compared from entry 3 on with the first section's
    // flags, which works because both section types have the same rows.
    std::vector<bool> kinds(3, true);
    std::unique_ptr<CView> extra(PlugEd::buildInsertFXSection(
        size, editor, elementFont(), editor, editor->getFrame(), plug.get(), kinds, true));
    ASSERT_EQ(kinds.size(), 3u + 801u);
    EXPECT_TRUE(std::equal(kinds.begin() + 3, kinds.end(), editor->insertFXRowKinds.begin()));
}

// The sound's insert section starts on its empty page 0, the page of "no insert effect"
// (algorithm -1, shown as 0); algorithm a is on page a + 1.
TEST_F(RackControlSections, TheSoundSectionShowsNothingWithoutAnAlgorithm) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        std::vector<bool> kinds;
        // The view is built but never added to a frame, so the smart pointer owns it and deletes
        // it with its pages after each pass.
        std::unique_ptr<CView> built(
            PlugEd::buildInsertFXSection(CRect(0, 138, 284, 796), editor, elementFont(), editor,
                                         editor->getFrame(), plug.get(), kinds, sound));
        auto* section = as<CGViewContainer>(built.get());
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->getViewSize(), CRect(0, 138, 284, 796));
        std::vector<nPage*> pages;
        // Casts that fail are stored as null, so the size check counts each child and the loop
        // below reports a child that is not a page.
        for (int i = 0; i < section->getNbViews(); ++i)
            pages.push_back(dynamic_cast<nPage*>(section->getView(i)));
        ASSERT_EQ(pages.size(), sound ? 41u : 40u);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            ASSERT_NE(pages[i], nullptr);
            EXPECT_EQ(pages[i]->getTag(), sound ? kSFXInsertFXAlgo : kFXInsertFXAlgo);
            EXPECT_EQ(pages[i]->isHidden(), i != 0) << i;
            // Pages start at the section's top-left.
            EXPECT_EQ(pages[i]->getViewSize(), CRect(0, 0, 284, 658));
        }
        if (!sound) continue;
        EXPECT_EQ(pages[0]->getNbViews(), 0);
        const std::int32_t algorithm = 12;
        // The value goes to each page separately, since a page decides for itself whether it shows
        // by comparing the value with its number. Algorithm 12 is sent as 13: page 13 appears and
        // page 0 hides. Setting just the target page would leave the old one visible.
        for (nPage* p : pages) p->setValue(float(algorithm + 1));
        EXPECT_TRUE(pages[0]->isHidden());
        EXPECT_FALSE(pages[algorithm + 1]->isHidden());
        EXPECT_EQ(
            tagOf(
                static_cast<nQorControlText*>(pages[algorithm + 1]->getView(0))->getValueControl()),
            kSIFXAlgo1Param1 + getInsertFXAlgorithmStart(algorithm));
        for (nPage* p : pages) p->setValue(0.0f);
        EXPECT_FALSE(pages[0]->isHidden());
        EXPECT_TRUE(pages[algorithm + 1]->isHidden());
    }
}

// ---- The sound and waveform menus
// -----------------------------------------------------------------

TEST_F(RackControlSections, SoundAndWaveformMenusAskOnPressAndStepOnTheWheel) {
    // The sections built for a recorder in place of the editor.
    ChangeRecorder recorder;
    // The slots start as null and the builders fill them. The recorder above is declared before
    // the sections, so it is destroyed after them and stays valid as their listener for their
    // whole life.
    std::array<MIDIEnableTable*, PlugEd::kParts> tables{};
    std::array<EnvelopeGraph*, PlugEd::kParts> amp{}, filter{};
    std::array<std::vector<EnvelopeGraph*>, PlugEd::kLayers> graphs{};
    std::unique_ptr<CView> parts(
        PlugEd::buildPartEditSection(CRect(0, 0, 645, 414), &recorder, elementFont(), editor,
                                     editor->getFrame(), plug.get(), tables, amp, filter));
    std::unique_ptr<CView> layers(
        PlugEd::buildLayerEditSection(CRect(0, 0, 852, 414), &recorder, elementFont(), editor,
                                      editor->getFrame(), plug.get(), graphs));
    auto* partSection = static_cast<CViewContainer*>(parts.get());
    auto* layerSection = static_cast<CViewContainer*>(layers.get());
    struct Case {
        CViewContainer* section;
        std::int32_t tag;
    };
    // Name and waveform ids both move by 1 per page, so +12 and +9 reach menus on hidden pages,
    // which must react just like those on page 0.
    for (const Case& c :
         {Case{partSection, kPart1PatchName}, Case{partSection, kPart1PatchName + 12},
          Case{layerSection, kLayer1Waveform}, Case{layerSection, kLayer1Waveform + 9}})
        expectMenuSteppingOnTheWheel(c.section, c.tag, recorder);
    // The 16 sound and 16 waveform menus, and no other row, step on the wheel.
    EXPECT_EQ(wheelMenusBelow(partSection) + wheelMenusBelow(layerSection), 32u);
}

// Without a device model the sections still build (no steps, empty insert captions).
TEST_F(RackControlSections, BuildWithoutAModel) {
    std::array<MIDIEnableTable*, PlugEd::kParts> tables{};
    std::array<EnvelopeGraph*, PlugEd::kParts> amp{}, filter{};
    std::array<std::vector<EnvelopeGraph*>, PlugEd::kLayers> layers{};
    std::vector<bool> kinds;
    CFrame* frame = editor->getFrame();
    std::unique_ptr<CView> part(PlugEd::buildPartEditSection(
        CRect(0, 0, 645, 414), editor, elementFont(), editor, frame, nullptr, tables, amp, filter));
    std::unique_ptr<CView> layer(PlugEd::buildLayerEditSection(
        CRect(0, 0, 852, 414), editor, elementFont(), editor, frame, nullptr, layers));
    std::unique_ptr<CView> fx(PlugEd::buildInsertFXSection(
        CRect(0, 0, 284, 658), editor, elementFont(), editor, frame, nullptr, kinds, false));
    // The arrays began as null, so a filled slot 15 shows that the builder reached the last of the
    // 16 parts instead of stopping early when it found no model.
    EXPECT_NE(tables[15], nullptr);
    EXPECT_NE(filter[15], nullptr);
    EXPECT_EQ(layers[15].size(), 3u);
    // The flags come from the parameter kinds and not from the device, so their number is the same
    // as with a model.
    EXPECT_EQ(kinds.size(), 801u);
}

}  // namespace
}  // namespace pagestest
