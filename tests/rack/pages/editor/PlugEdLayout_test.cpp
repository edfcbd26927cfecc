// The rack editor's layout as built: the product elements where the window expects them, the
// controls every part of the editor looks up by tag, a control for every parameter the layout
// places (and a way to reach it on screen), and the pages with their numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "ControlClasses.h"
#include "KeyboardStripChecks.h"
#include "LayoutViews.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CViewContainer.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "tables/DrumKitTable.h"
#include "tables/MIDIEnableTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "tables/nTableHeading.h"
#include "widgets/CTTText.h"
#include "widgets/DrawingServices.h"
#include "widgets/LineFader.h"
#include "widgets/nDarken.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nPage.h"
#include "widgets/nResizeBox.h"

namespace pagestest {
namespace {

using namespace tobrace;

class PlugEdLayout : public RackEditorTest {
protected:
    void SetUp() override {
        RackEditorTest::SetUp();
        ASSERT_TRUE(open());
        ASSERT_NE(editor->getFrame(), nullptr);
    }
    std::vector<CView*> views() {
        std::vector<CView*> all;
        collect(editor->getFrame(), all);
        return all;
    }
};

TEST_F(PlugEdLayout, FixedPiecesSitWhereTheWindowExpectsThem) {
    // The dump overlay covers the pages below the header.
    CControl* overlay = firstControl(kDumpInProgress);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(describe(frameRect(overlay)), describe(CRect(0, 32, 1184, 828)));
    EXPECT_NE(dynamic_cast<nBypassOverlay*>(overlay), nullptr);

    // The resize grip in the lower right corner of the design size.
    CControl* grip = firstControl(kGUIResize);
    ASSERT_NE(grip, nullptr);
    EXPECT_NE(dynamic_cast<nResizeBox*>(grip), nullptr);
    EXPECT_EQ(grip->getViewSize().getWidth(), 18);
    EXPECT_EQ(grip->getViewSize().getHeight(), 18);

    // The six performance controllers.
    struct Fader {
        std::int32_t tag;
        float height;
    };
    for (const Fader& f : {Fader{kPitchBend, 80}, Fader{kModWheel, 80}, Fader{kCtrl1, 64},
                           Fader{kCtrl2, 64}, Fader{kCtrl3, 64}, Fader{kCtrl4, 64}}) {
        SCOPED_TRACE(f.tag);
        auto* fader = firstControlAs<SLineFader>(f.tag);
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->getViewSize().getWidth(), 16);
        EXPECT_EQ(fader->getViewSize().getHeight(), f.height);
    }
}

TEST_F(PlugEdLayout, ThePartEditSectionEndsAtTheColumnsRightEdge) {
    // The section follows the part-edit table's container (one pixel into it) on the same top
    // and ends where the left column ends.
    auto* container = unwrapped<nTableContainer>(firstControl(kGUIPartEditTableContainer));
    ASSERT_NE(container, nullptr);
    const CRect box = container->getViewSize();
    const auto* parent = dynamic_cast<CViewContainer*>(container->getParentView());
    ASSERT_NE(parent, nullptr);
    const CView* section = nullptr;
    for (int i = 0; i + 1 < parent->getNbViews(); ++i)
        if (parent->getView(i) == container) section = parent->getView(i + 1);
    ASSERT_NE(section, nullptr);
    const CRect r = section->getViewSize();
    EXPECT_EQ(describe(r), describe(CRect(box.right - 1, box.top, 852, box.top + 414)));
}

// The part-edit page menu's icon stands in the table's header band beside the headings: no
// heading's title (with its mark glyph) lies under it, whichever headings the table shows.
TEST_F(PlugEdLayout, ThePartEditPageMenuLeavesTheHeadingsUncovered) {
    auto* container = unwrapped<nTableContainer>(firstControl(kGUIPartEditTableContainer));
    ASSERT_NE(container, nullptr);
    CControl* icon = firstControl(kGUIPartEditPageMenu);
    ASSERT_NE(icon, nullptr);
    const CRect iconBox = frameRect(icon);
    std::vector<nTableHeading*> headings;
    std::vector<CView*> below;
    collect(container, below);
    for (CView* view : below)
        if (auto* heading = dynamic_cast<nTableHeading*>(view)) headings.push_back(heading);
    ASSERT_EQ(headings.size(), 3u);  // PART, PARAM, LINK
    for (nTableHeading* heading : headings) {
        SCOPED_TRACE(heading->getText());
        const CRect box = frameRect(heading);
        float width = 0.0f;
        measureText(heading->getFont(), heading->getFontSize(), heading->getText().c_str(), &width,
                    nullptr);
        ASSERT_GT(width, 0.0f);
        float left = box.left;
        if (heading->getAlignment() == kTextCentre) left = box.left + (box.getWidth() - width) / 2;
        if (heading->getAlignment() == kTextRight) left = box.right - width;
        float right = left + width;
        if (heading->isMarkShown()) {
            // The gap and the mark glyph, which is narrower than a capital M.
            float mark = 0.0f;
            measureText(heading->getFont(), heading->getFontSize(), "M", &mark, nullptr);
            right += 5.0f + mark;
        }
        const bool apart = iconBox.right <= left || right <= iconBox.left ||
                           iconBox.bottom <= box.top || box.bottom <= iconBox.top;
        EXPECT_TRUE(apart) << "the icon " << describe(iconBox) << " covers the title from " << left
                           << " to " << right;
    }
}

TEST_F(PlugEdLayout, EveryTagTheEditorLooksUpFindsTheClassItExpects) {
    expectFirstControlClasses(
        *editor,
        {
            {kGUIPartTableContainer, "table container", controlclass::tableContainer},
            {kGUIPartEditTableContainer, "table container", controlclass::tableContainer},
            {kGUIPerfEditKitTableContainer, "table container", controlclass::tableContainer},
            {kGUILayerTableContainer, "table container", controlclass::tableContainer},
            {kGUIBankTableContainer, "table container", controlclass::tableContainer},
            {kGUIPerfTableContainer, "table container", controlclass::tableContainer},
            {kGUISoundTableContainer, "table container", controlclass::tableContainer},
            {kGUIFrame, "page", controlclass::page},
            {kGUIResize, "resize box", controlclass::resizeBox},
            {kFXModDestMin, "value text", controlclass::valueText},
            {kFXModDestMax, "value text", controlclass::valueText},
            {kSFXModDestMin, "value text", controlclass::valueText},
            {kSFXModDestMax, "value text", controlclass::valueText},
            {kSFXModSource, "option menu", controlclass::optionMenu},
            {kSoundGMAlias, "option menu", controlclass::optionMenu},
            {kPitchBend, "line fader", controlclass::lineFader},
            {kModWheel, "line fader", controlclass::lineFader},
            {kCtrl1, "line fader", controlclass::lineFader},
            {kCtrl2, "line fader", controlclass::lineFader},
            {kCtrl3, "line fader", controlclass::lineFader},
            {kCtrl4, "line fader", controlclass::lineFader},
        });
}

// The ids the layout itself places a control for: the System, the performance's effects, the
// sound's common parameters and effects, the performance and drum kit parameters.
std::set<std::int32_t> layoutParameterIds() {
    std::set<std::int32_t> ids;
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{
             {0, 24}, {1209, 1229}, {1262, 1280}, {3073, 3083}, {3116, 3125}})
        for (int id = first; id <= last; ++id) ids.insert(id);
    return ids;
}

// Device parameters no control edits, each for its reason: a layer's "Use Layer" is the layer's
// own number as the sound dumps carry it (its default is the layer number); nothing on screen
// edits it.
bool hasNoControl(std::int32_t id) {
    return id >= kLayer1UseLayer && id < kLayer1UseLayer + 16 * kLayerParams.stride &&
           (id - kLayer1UseLayer) % kLayerParams.stride == 0;
}

const std::set<std::int32_t> kLayoutGuiTags = {
    3500, 3506, 3508, 3509, 3525, 3526, 3527, 3528, 3530, 3559, 3748, 3749, 3750,
    3753, 3769, 3779, 3780, 3781, 3782, 3783, 3784, 3786, 3787, 3788, 3789, 3790,
    3793, 3794, 3795, 3796, 3797, 3798, 3799, 3800, 3801, 3802, 3803, 3804, 3808,
    3809, 3810, 3811, 3812, 3813, 3822, 3833, 3834, 3835, 3836, 3837, 3838, 3844};

TEST_F(PlugEdLayout, EveryParameterAndGuiTagTheLayoutPlacesHasAControl) {
    std::set<std::int32_t> wanted = layoutParameterIds();
    wanted.insert(kLayoutGuiTags.begin(), kLayoutGuiTags.end());
    for (std::int32_t tag : wanted) EXPECT_NE(firstControl(tag), nullptr) << tag;
}

// Every device parameter is edited somewhere: by a control of its own (the layout's and the
// control sections'), by a table column of its part, layer or drum key, or, for the device's
// generic insert-effect slots, by the rows of the algorithms' own parameters.
TEST_F(PlugEdLayout, EveryDeviceParameterHasAControl) {
    std::set<std::int32_t> covered;
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (firstControl(id)) covered.insert(id);
    const std::size_t ownControls = covered.size();

    const auto columns = [&](nTable* table, std::int32_t rows, std::int32_t stride) {
        ASSERT_NE(table, nullptr);
        for (const nTableColumn& column : table->getColumns())
            if (column.tag >= 0 && column.tag < kNumParams)
                for (std::int32_t r = 0; r < rows; ++r) covered.insert(column.tag + stride * r);
    };
    for (TobraceTable* table :
         {PlugEdTestAccess::partTable(*editor), PlugEdTestAccess::partEditTable(*editor),
          PlugEdTestAccess::layerTable(*editor)})
        columns(table, table->getMaxRowCount(), table->getParamStride());
    columns(PlugEdTestAccess::drumKitTable(*editor), kDrumKeyParams.count, kDrumKeyParams.stride);
    for (MIDIEnableTable* table : PlugEdTestAccess::midiEnableTables(*editor))
        columns(table, table ? table->getMaxRowCount() : 0, 1);

    // The generic slots follow the rows of the selected algorithm.
    ASSERT_FALSE(editor->insertFXTags.empty());
    for (std::int32_t tag : editor->insertFXTags) {
        const std::int32_t slot = PlugEd::mapInsertFXTagToParam(tag);
        EXPECT_TRUE((slot >= kFXInsertFXParam1 && slot <= kFXInsertFXParam32) ||
                    (slot >= kSFXInsertFXParam1 && slot <= kSFXInsertFXParam32))
            << tag << " -> " << slot;
        covered.insert(slot);
    }

    std::vector<std::int32_t> missing;
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (!covered.count(id) && !hasNoControl(id)) missing.push_back(id);
    EXPECT_TRUE(missing.empty()) << missing.size() << " without a control, first "
                                 << (missing.empty() ? -1 : missing.front()) << " ("
                                 << (missing.empty() ? "" : rackParamIdentifier(missing.front()))
                                 << ")";
    // The ones listed as without a control really have none.
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (hasNoControl(id)) {
            EXPECT_EQ(covered.count(id), 0u) << id;
        }
    // Most of them are controls of their own, the sections' included.
    EXPECT_GT(ownControls, std::size_t(kNumParams) / 2);
}

TEST_F(PlugEdLayout, PagesCarryTheirTagsAndNumbers) {
    std::map<std::int32_t, std::set<int>> pages;
    for (CView* view : views())
        if (auto* page = dynamic_cast<nPage*>(view); page && page->getTag() >= 0)
            pages[page->getTag()].insert(page->getPageNumber());
    const std::map<std::int32_t, std::set<int>> expected = {
        {kGUIFrame, {0}},
        {kGUIMode, {0, 1, 2}},
        {kGUISetup, {1}},
        {kGUIPerfPage, {0, 1, 2}},
        {kGUIFXParamsPage, {0, 1, 2}},
        {kPerfDumpUseBankProg, {1}},
        {kDrumKitDumpUseBankProg, {1}},
    };
    for (const auto& [tag, numbers] : expected) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(pages.count(tag)) << "no page of the tag";
        for (int n : numbers) EXPECT_TRUE(pages[tag].count(n)) << "no page " << n;
    }
}

// For each control the layout and the control sections place: show the pages its ancestors
// need, run the idle, and the editor finds the control's tag at the control's centre.
TEST_F(PlugEdLayout, EveryPlacedControlCanBeReachedOnScreen) {
    std::set<std::int32_t> wanted = layoutParameterIds();
    wanted.insert(kLayoutGuiTags.begin(), kLayoutGuiTags.end());
    // Every device parameter with a control of its own, and the insert-effect rows.
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (firstControl(id)) wanted.insert(id);
    wanted.insert(editor->insertFXTags.begin(), editor->insertFXTags.end());
    // Not pointed at: the overlay covers everything while shown, the faders' strip and the
    // header's page buttons are checked like the rest.
    wanted.erase(kDumpInProgress);
    wanted.erase(kGUISetup);  // the setup page's own tag is also its button's
    // Each control with the pages above it (tag and number).
    struct Placed {
        std::vector<std::pair<std::int32_t, int>> pages;
        std::int32_t tag;
        CControl* control;
    };
    std::vector<Placed> remaining;
    for (std::int32_t tag : wanted) {
        CControl* control = firstControl(tag);
        if (!control) continue;  // reported by the coverage test
        // A table takes the presses on its cells itself (the MIDI switches of the part
        // section): the editor finds the table there.
        bool inTable = false;
        for (CView* up = control->getParentView(); up; up = up->getParentView())
            inTable = inTable || dynamic_cast<nTable*>(up) != nullptr;
        if (inTable) continue;
        Placed entry{{}, tag, control};
        for (CView* up = control->getParentView(); up; up = up->getParentView())
            if (auto* page = dynamic_cast<nPage*>(up); page && page->getTag() >= 0)
                entry.pages.emplace_back(page->getTag(), page->getPageNumber());
        remaining.push_back(std::move(entry));
    }
    // In rounds: each round shows one number per page tag, taken by the first control that
    // needs the tag, and checks every control whose pages agree with it; the idle runs once a
    // round (it draws the whole editor when the pages change).
    while (!remaining.empty()) {
        std::map<std::int32_t, int> shown;
        std::vector<Placed> now, later;
        for (Placed& entry : remaining) {
            const bool agrees = std::all_of(entry.pages.begin(), entry.pages.end(), [&](auto p) {
                const auto at = shown.find(p.first);
                return at == shown.end() || at->second == p.second;
            });
            if (!agrees) {
                later.push_back(std::move(entry));
                continue;
            }
            shown.insert(entry.pages.begin(), entry.pages.end());
            now.push_back(std::move(entry));
        }
        for (const auto& [pageTag, number] : shown)
            editor->VGEditor::setParameter(pageTag, float(number));
        idleCycle();
        for (const Placed& entry : now) {
            SCOPED_TRACE(entry.tag);
            const CRect r = frameRect(entry.control);
            const int x = int((r.left + r.right) / 2);
            const int y = int((r.top + r.bottom) / 2);
            EXPECT_EQ(tagAt(x, y), entry.tag) << "at " << x << ", " << y << " in " << describe(r);
        }
        remaining = std::move(later);
    }
}

// The keyboard strip's short names stand on one line below their strips, clear of the channel
// menu; the drawing is left as tobrace-keyboard-strip.png.
TEST_F(PlugEdLayout, TheStripsNamesShareOneLineClearOfTheChannelMenu) {
    ASSERT_TRUE(editor->keyboardShown);
    const std::unique_ptr<CDIB> drawing = picture("tobrace-keyboard-strip.png");
    ASSERT_NE(drawing, nullptr);
    checkKeyboardStripLabels(editor->getFrame(), *drawing,
                             {{"PB", kPitchBend},
                              {"MOD", kModWheel},
                              {"C1", kCtrl1},
                              {"C2", kCtrl2},
                              {"C3", kCtrl3},
                              {"C4", kCtrl4}},
                             0xFF090B0Du);
}

}  // namespace
}  // namespace pagestest
