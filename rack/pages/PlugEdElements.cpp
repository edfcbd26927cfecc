// The rack's own layout elements and the rack's popup menus made after the build.
//
// The layout builder hands every element name the framework does not know to createControl; the
// rack answers its part, bank, performance and sound tables, the part-edit section and the
// layer-count display, and passes the rest to the shared elements (PageEditorElements.cpp). The
// shared afterBuild calls the rack back for the part focus menu, the part menus the right-click
// handling fills and the sound menu. Everything here runs on the GUI thread inside open.

#include <cjson/cJSON.h>
#include <strings.h>

#include <cstdio>
#include <iterator>
#include <string>

#include "framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"
#include "rack/pages/RackFocusParams.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/nToolTips.h"

namespace tobrace {

namespace {

// ---- The product elements ----------------------------------------------------------------------

enum class RackElement {
    PartTable,
    PartEditTable,
    PartEditControlSection,
    BankTable,
    PerfTable,
    SoundTable,
    LayerCount,
};

struct RackElementName {
    const char* name;
    RackElement element;
};

constexpr RackElementName kRackElements[] = {
    {"PartTable", RackElement::PartTable},
    {"PartEditTable", RackElement::PartEditTable},
    {"PartEditControlSection", RackElement::PartEditControlSection},
    {"BankTable", RackElement::BankTable},
    {"PerfTable", RackElement::PerfTable},
    {"SoundTable", RackElement::SoundTable},
    {"LayerCount", RackElement::LayerCount},
};

// Layout element names compare without regard to case.
const RackElementName* findRackElement(const char* name) {
    if (!name) return nullptr;
    for (const RackElementName& entry : kRackElements)
        if (strcasecmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

// Rows of the tables and the id distance from one row's parameters to the next.
constexpr std::int32_t kPartRows = PlugEd::kParts;
constexpr std::int32_t kPartStride = kPartParams.stride;
constexpr std::int32_t kPerformanceSlots = 32;
constexpr std::int32_t kSoundSlots = 128;
// Selection modes of the part tables: the part mixer follows the selection only; the part edit
// table selects one row that the edit pages follow.
constexpr std::int32_t kSelectFollow = 0;
constexpr std::int32_t kSelectOne = 2;

}  // namespace

CView* PlugEd::createControl(const char* name, const CRect& rect, CControlListener* listener,
                             std::int32_t tag, CFrame* frame, const CPoint& offset,
                             const CPoint& handleOffset, char** attributes) {
    const RackElementName* element = findRackElement(name);
    if (!element)
        return PageEditor::createControl(name, rect, listener, tag, frame, offset, handleOffset,
                                         attributes);
    TrueTypeFont* font = elementFont();
    switch (element->element) {
        case RackElement::PartTable:
            partTable = new TobraceTable(rect, frame, tag, listener, this, font, kPartRows,
                                         kSelectFollow, kPartStride, kGUISelectedPart, rackPlug);
            return partTable;
        case RackElement::PartEditTable:
            partEditTable = new TobraceTable(rect, frame, tag, listener, this, font, kPartRows,
                                             kSelectOne, kPartStride, kGUISelectedPart, rackPlug);
            return partEditTable;
        case RackElement::PartEditControlSection:
            return buildPartEditSection(rect, listener, font, this, frame, rackPlug,
                                        midiEnableTables, partEnvGraphs[0], partEnvGraphs[1]);
        case RackElement::BankTable:
            bankTable = new BankTable(rect, frame, tag, listener, this, font);
            return bankTable;
        case RackElement::PerfTable:
            perfTable = makeSoundTable(rect, frame, tag, listener, kPerformanceSlots);
            return perfTable;
        case RackElement::SoundTable:
            soundTable = makeSoundTable(rect, frame, tag, listener, kSoundSlots);
            return soundTable;
        case RackElement::LayerCount:
            layerCountDisplay = makeLayerCountDisplay(rect, tag, font);
            return layerCountDisplay;
    }
    return nullptr;
}

void PlugEd::buildProductFocusMenus() {
    focusPartParamMenu =
        makeFocusMenu(kFocusPartParamMenu, kFocusPartParams, std::size(kFocusPartParams));
}

void PlugEd::buildProductEmptyMenus() {
    partParamMenu = makeHiddenMenu(kPartParamMenu);
    partSectionParamMenu = makeHiddenMenu(kPartSectionParamMenu);
    partEditPageMenu = makeHiddenMenu(kPartEditPageMenu);
}

void PlugEd::buildProductBankMenus(const cJSON* factoryBanks) {
    // Sound menu: one submenu per factory bank; the user banks' submenus are the shared ones.
    const CRect none(0, 0, 0, 0);
    CControlListener* self = this;
    soundMenu = new CJSONMenu(none, self, kSoundMenu, factoryBanks);
    COptionMenu* firstBank = nullptr;
    for (const cJSON* bank = factoryBanks ? factoryBanks->child : nullptr; bank;
         bank = bank->next) {
        if (!cJSON_IsObject(bank)) continue;
        auto* bankMenu = new CJSONMenu(none, self, kSoundMenu, bank);
        for (const cJSON* sound = bank->child; sound; sound = sound->next) {
            std::int32_t program = 0;
            bool isKit = false;
            if (readFactorySound(sound, program, isKit))
                bankMenu->addEntry(programEntry(program, sound->string));
        }
        if (!firstBank) firstBank = bankMenu;
        addOwnedSubmenu(*soundMenu, bankMenu, bank->string);
    }
    lastSoundSubMenu.fill(firstBank);
    hideInFrame(soundMenu);
}

}  // namespace tobrace
