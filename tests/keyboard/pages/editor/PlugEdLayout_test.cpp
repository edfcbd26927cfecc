// The keyboard editor's layout as built: the product elements, the controls the editor looks up
// by tag, the command controls, and a view that edits every device parameter.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "ControlClasses.h"
#include "KeyboardEditorFixture.h"
#include "KeyboardStripChecks.h"
#include "LayoutViews.h"
#include "faces/iControl.h"
#include "keyboard/ParluneParams.h"
#include "keyboard/pages/KeyboardFocusParams.h"
#include "kit/gui/CFrame.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "tables/nTableColumn.h"
#include "tables/nTableContainer.h"
#include "widgets/CTTText.h"
#include "widgets/Keyboard.h"
#include "widgets/LineFader.h"
#include "widgets/nDarken.h"
#include "widgets/nOptionMenu.h"
#include "widgets/nPage.h"
#include "widgets/nResizeBox.h"
#include "widgets/nToolTips.h"

namespace pagestest {
namespace {

using namespace parlune;

class KeyboardLayout : public KeyboardEditorTest {
protected:
    void SetUp() override {
        KeyboardEditorTest::SetUp();
        ASSERT_TRUE(open());
        ASSERT_NE(editor->getFrame(), nullptr);
    }
    std::vector<CView*> views() {
        std::vector<CView*> all;
        collect(editor->getFrame(), all);
        return all;
    }
    // The views of class T (and, when given, tag) in the frame.
    template <typename T>
    std::vector<T*> viewsOf(std::int32_t tag = -1) {
        std::vector<T*> found;
        for (CView* view : views())
            if (auto* typed = dynamic_cast<T*>(view))
                if (tag < 0 || tagOf(view) == tag) found.push_back(typed);
        return found;
    }
};

TEST_F(KeyboardLayout, TheProductElementsHaveTheirSizesAndTags) {
    struct Element {
        const char* what;
        std::function<std::vector<CView*>()> find;
        float width, height;
        std::size_t count;
    };
    const auto all = [&](auto typed) {
        std::vector<CView*> out(typed.begin(), typed.end());
        return out;
    };
    const std::vector<Element> elements = {
        {"drum-kit table", [&] { return all(viewsOf<DrumKitTable>(kGUIDrumKitTable)); }, 852, 584,
         1},
        {"layer table",
         [&] {
             std::vector<CView*> out;
             for (TobraceTable* t : viewsOf<TobraceTable>(kGUILayerTable))
                 if (!dynamic_cast<DrumKitTable*>(t)) out.push_back(t);
             return out;
         },
         418, 221, 1},
        {"keyboard", [&] { return all(viewsOf<Keyboard>()); }, 950, 96, 1},
        {"flash sound table", [&] { return all(viewsOf<PatchTable>(kGUIFLSSoundTable)); }, 418, 710,
         1},
        {"RAM sound table", [&] { return all(viewsOf<PatchTable>(kGUIRAMSoundTable)); }, 418, 710,
         1},
        {"flash layer count", [&] { return all(viewsOf<nToolTips>(kGUIFLSLayerCount)); }, 100, 26,
         1},
        {"RAM layer count", [&] { return all(viewsOf<nToolTips>(kGUIRAMLayerCount)); }, 100, 26, 1},
        {"dump overlay", [&] { return all(viewsOf<nBypassOverlay>(kDumpInProgress)); }, 1184, 796,
         1},
    };
    for (const Element& e : elements) {
        SCOPED_TRACE(e.what);
        const std::vector<CView*> found = e.find();
        ASSERT_EQ(found.size(), e.count);
        EXPECT_EQ(found[0]->getViewSize().getWidth(), e.width);
        EXPECT_EQ(found[0]->getViewSize().getHeight(), e.height);
    }
    // The overlay covers the pages below the header.
    EXPECT_EQ(describe(frameRect(firstControl(kDumpInProgress))),
              describe(CRect(0, 32, 1184, 828)));
}

TEST_F(KeyboardLayout, EveryTagTheEditorLooksUpFindsTheClassItExpects) {
    expectFirstControlClasses(*editor, {
        {kGUIDrumKitTableContainer, "table container", controlclass::tableContainer},
        {kGUILayerTableContainer, "table container", controlclass::tableContainer},
        {kGUIFLSSoundTableContainer, "table container", controlclass::tableContainer},
        {kGUIRAMSoundTableContainer, "table container", controlclass::tableContainer},
        {kGUIFrame, "page", controlclass::page},
        {kGUIResize, "resize box", controlclass::resizeBox},
        {kKFXModDestMin, "value text", controlclass::valueText},
        {kKFXModDestMax, "value text", controlclass::valueText},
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

// Every tag of the handler's command tables names a view of the opened editor: a control of the
// layout, a hidden menu the editor made after the build, or a table's cell or menu.
TEST_F(KeyboardLayout, EveryCommandTheHandlerServesHasAView) {
    std::set<std::int32_t> tags;
    for (CView* view : views()) tags.insert(tagOf(view));
    std::vector<std::int32_t> wanted;
    for (auto list :
         {PlugEd::pageCommandTags(), PlugEd::copyLinkCommandTags(), PlugEd::fileCommandTags()})
        wanted.insert(wanted.end(), list.begin(), list.end());
    for (const PlugEd::BankCommandTag& command : PlugEd::bankCommandTable())
        wanted.push_back(command.tag);
    // The table containers the full refresh lays its tables into.
    for (std::int32_t tag : {kGUIDrumKitTableContainer, kGUILayerTableContainer,
                             kGUIFLSSoundTableContainer, kGUIRAMSoundTableContainer})
        wanted.push_back(tag);
    // Command tags no lasting view carries, each for its reason.
    const std::map<std::int32_t, const char*> noView = {
        // Menus the handler builds when it pops them up.
        {kLayerParamCopyMenu, "copy targets"},
        {kLayerParamCopySingleMenu, "copy targets"},
        {kLayerParamLinkMenu, "link targets"},
        {kLayerSectionParamLinkMenu, "section link targets"},
        {kLayerSectionParamUnlinkMenu, "section unlink targets"},
        {kLayerCopyMenu, "layer copy targets"},
        {kLayerCopySingleMenu, "layer copy targets"},
        {kLayerLinkMenu, "layer link targets"},
        {kLayerUnlinkMenu, "layer unlink targets"},
        {kKitRequestSubMenu, "the kit request menu's bank submenus"},
        // The tables' own row menus.
        {kFLSSoundTableMenu, "the flash table's row menu"},
        {kRAMSoundTableMenu, "the RAM table's row menu"},
        {kDrumKitTableRightClickMenu, "the drum-kit table's row menu"},
        // Option menus ask for their entries under these (a build attribute of the menu).
        {kBuildKitInsertFXModDestMenu, "the kit modulation destination's entries"},
        {kBuildSoundInsertFXModDestMenu, "the sound modulation destination's entries"},
        {kGUILayerSelectMenu, "the layer menu's entries"},
        // Reported by the layer table's focus column.
        {kFocusLayerParam, "the layer table's focus cells"},
    };
    for (std::int32_t tag : wanted) {
        const bool found = tags.count(tag) || firstControl(tag);
        if (noView.count(tag))
            EXPECT_FALSE(found) << tag << " is listed as " << noView.at(tag) << " but has a view";
        else
            EXPECT_TRUE(found) << tag;
    }
}

// Every device parameter is edited somewhere: by a control of the layout or of the control
// sections, by a table column of its layer or drum key (the layer table's focus column shows any
// of the focus list's parameters), for the generic insert-effect slots by the rows of the
// algorithms' own parameters, or is listed here with its reason.
TEST_F(KeyboardLayout, EveryDeviceParameterIsEditedByAView) {
    std::set<std::int32_t> covered;
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (firstControl(id)) covered.insert(id);
    for (nTable* table : viewsOf<nTable>()) {
        const std::int32_t tag = tagOf(table);
        const bool drumKeys = tag == kGUIDrumKitTable, layers = tag == kGUILayerTable;
        if (!drumKeys && !layers) continue;
        const std::int32_t rows = drumKeys ? kDrumKeyParams.count : kLayerParams.count;
        const std::int32_t stride = drumKeys ? kDrumKeyParams.stride : kLayerParams.stride;
        for (const nTableColumn& column : table->getColumns())
            if (column.tag >= 0 && column.tag < kNumParams)
                for (std::int32_t r = 0; r < rows; ++r) covered.insert(column.tag + stride * r);
        if (layers)
            for (std::int32_t id : kFocusLayerParams)
                if (id < kNumParams)
                    for (std::int32_t r = 0; r < rows; ++r) covered.insert(id + stride * r);
    }
    // The generic insert-effect slots follow the rows of the selected algorithm.
    ASSERT_EQ(editor->insertFXTags.size(), 2u * 801u);
    for (std::int32_t tag : editor->insertFXTags) {
        const std::int32_t slot = PlugEd::mapInsertFXTagToParam(tag);
        EXPECT_TRUE((slot >= kKFXInsertFXParam1 && slot <= kKFXInsertFXParam32) ||
                    (slot >= kSFXInsertFXParam1 && slot <= kSFXInsertFXParam32))
            << tag << " -> " << slot;
        covered.insert(slot);
    }
    // Device parameters without a view of their own, each for its reason.
    const auto reason = [](std::int32_t id) -> const char* {
        if (kLayerParams.contains(id) && kLayerParams.columnOf(id) == 0)
            return "a layer's own number in the sound dumps";
        return nullptr;
    };
    std::vector<std::int32_t> missing;
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (!covered.count(id) && !reason(id)) missing.push_back(id);
    EXPECT_TRUE(missing.empty()) << missing.size() << " without a view, first "
                                 << (missing.empty() ? -1 : missing.front());
    // The ones listed really have no view of their own.
    for (std::int32_t id = 0; id < kNumParams; ++id)
        if (reason(id)) {
            EXPECT_EQ(covered.count(id), 0u) << id;
        }
}

TEST_F(KeyboardLayout, PagesCarryTheirTagsAndNumbers) {
    std::map<std::int32_t, std::set<int>> pages;
    for (CView* view : views())
        if (auto* page = dynamic_cast<nPage*>(view); page && page->getTag() >= 0)
            pages[page->getTag()].insert(page->getPageNumber());
    const std::map<std::int32_t, std::set<int>> expected = {
        {kGUIFrame, {0}}, {kGUIMode, {0, 1, 2}}, {kGUISetup, {1}}};
    for (const auto& [tag, numbers] : expected) {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(pages.count(tag)) << "no page of the tag";
        for (int n : numbers) EXPECT_TRUE(pages[tag].count(n)) << "no page " << n;
    }
}

// The keyboard strip's short names stand on one line below their strips, clear of the channel
// menu; the drawing is left as parlune-keyboard-strip.png.
TEST_F(KeyboardLayout, TheStripsNamesShareOneLineClearOfTheChannelMenu) {
    ASSERT_TRUE(editor->keyboardShown);
    const std::unique_ptr<CDIB> drawing = picture("parlune-keyboard-strip.png");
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
