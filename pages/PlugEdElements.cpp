// The rack's own layout elements and the popup menus made after the build.
//
// The layout builder hands every element name the framework does not know to createControl; the
// rack answers its tables, the on-screen keyboard, the control sections, the layer-count display
// and the dump overlay, and passes the rest on. afterBuild then adds the hidden popup menus that
// other code pops up at the mouse: the focus-parameter menus, the menus the right-click handling
// fills later, the waveform, sound and drum-key sound menus built from the model's JSON trees,
// and the kit request menu. Everything here runs on the GUI thread inside open.

#include <cjson/cJSON.h>
#include <strings.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "editor/framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"
#include "pages/PlugEd.h"
#include "pages/RackFocusParams.h"
#include "tables/BankTable.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/Keyboard.h"
#include "widgets/nDarken.h"
#include "widgets/nToolTips.h"

namespace tobrace {

namespace {

// ---- The product elements ----------------------------------------------------------------------

enum class RackElement {
    PartTable,
    PartEditTable,
    PerfEditKitTable,
    LayerTable,
    PartEditControlSection,
    LayerEditControlSection,
    InsertFXControlSection,
    Keyboard,
    BankTable,
    PerfTable,
    SoundTable,
    LayerCount,
    DumpOverlay,
};

struct RackElementName {
    const char* name;
    RackElement element;
};

constexpr RackElementName kRackElements[] = {
    {"PartTable", RackElement::PartTable},
    {"PartEditTable", RackElement::PartEditTable},
    {"PerfEditKitTable", RackElement::PerfEditKitTable},
    {"LayerTable", RackElement::LayerTable},
    {"PartEditControlSection", RackElement::PartEditControlSection},
    {"LayerEditControlSection", RackElement::LayerEditControlSection},
    {"InsertFXControlSection", RackElement::InsertFXControlSection},
    {"Keyboard", RackElement::Keyboard},
    {"BankTable", RackElement::BankTable},
    {"PerfTable", RackElement::PerfTable},
    {"SoundTable", RackElement::SoundTable},
    {"LayerCount", RackElement::LayerCount},
    {"DumpOverlay", RackElement::DumpOverlay},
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
constexpr std::int32_t kLayerRows = PlugEd::kLayers;
constexpr std::int32_t kPartStride = kPartParams.stride;
constexpr std::int32_t kLayerStride = kLayerParams.stride;
constexpr std::int32_t kPerformanceSlots = 32;
constexpr std::int32_t kSoundSlots = 128;
// Selection modes of the parameter tables: the part mixer follows the selection only; the part
// edit and layer tables select one row that the edit pages follow.
constexpr std::int32_t kSelectFollow = 0;
constexpr std::int32_t kSelectOne = 2;

constexpr std::uint32_t kDumpOverlayColour = 0xff4ca0dfu;
constexpr const char* kDumpOverlayText = "DUMP IN PROGRESS...";

// ---- The menus made after the build ------------------------------------------------------------

// The user banks the sound menus offer besides the factory banks: the RAM bank 1 and the card
// banks 96 to 127, in that order (slot 0 RAM001, slot n - 95 for card bank n).
constexpr std::int32_t kFirstCardBank = 96;
static_assert(1 + 127 - kFirstCardBank + 1 == PlugEd::kUserBanks);

std::string userBankName(std::int32_t slot) {
    char name[16];
    if (slot == 0)
        std::snprintf(name, sizeof name, "%s%.3d", "RAM", 1);
    else
        std::snprintf(name, sizeof name, "%s%.3d", "CRD", slot + kFirstCardBank - 1);
    return name;
}

// The program number below which a factory sound becomes the default drum-key submenu.
constexpr std::int32_t kDefaultDrumKeySound = 11;
// The factory bank whose only kit is the performance edit kit (the fixed entry covers it).
constexpr const char* kPerfEditKitBank = "prf010";

// The entry of one sound: three-digit program number, " : ", name.
std::string programEntry(std::int32_t program, const char* name) {
    char text[256];
    std::snprintf(text, sizeof text, "%03d : %s", program, name ? name : "");
    return text;
}

// One sound of a factory bank: a plain program number, or an object whose "progNum" is the
// number and whose second member is true for a drum kit. False for anything else (the entry
// is left out).
bool readFactorySound(const cJSON* sound, std::int32_t& program, bool& isKit) {
    if (cJSON_IsNumber(sound)) {
        program = sound->valueint;
        isKit = false;
        return true;
    }
    if (!cJSON_IsObject(sound)) return false;
    const cJSON* number = cJSON_GetObjectItemCaseSensitive(sound, "progNum");
    if (!cJSON_IsNumber(number)) return false;
    program = number->valueint;
    const cJSON* second = sound->child ? sound->child->next : nullptr;
    isKit = cJSON_IsTrue(second);
    return true;
}

CControlListener* listenerOf(PlugEd& editor) {
    return static_cast<CControlListener*>(&editor);
}

// An empty, invisible option menu in the frame.
COptionMenu* hideInFrame(CFrame* frame, COptionMenu* menu) {
    menu->setVisible(false);
    frame->addView(menu);
    return menu;
}

// Adds submenu under title and lets the creator's own reference go (the entry holds it).
void addSubmenu(COptionMenu& menu, COptionMenu* submenu, const char* title) {
    menu.addEntry(submenu, title ? title : "");
    submenu->forget();
}

}  // namespace

CView* PlugEd::createControl(const char* name, const CRect& rect, CControlListener* listener,
                             std::int32_t tag, CFrame* frame, const CPoint& offset,
                             const CPoint& handleOffset, char** attributes) {
    const RackElementName* element = findRackElement(name);
    if (!element)
        return QorEd::createControl(name, rect, listener, tag, frame, offset, handleOffset,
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
        case RackElement::PerfEditKitTable:
            drumKitTable =
                new DrumKitTable(rect, frame, tag, listener, this, font, 0, 0, rackPlug);
            return drumKitTable;
        case RackElement::LayerTable:
            layerTable = new TobraceTable(rect, frame, tag, listener, this, font, kLayerRows,
                                          kSelectOne, kLayerStride, kGUISelectedLayer, rackPlug);
            // The layer table keeps its scroll position (and selection) across rebuilds.
            layerTable->invalidateRows(true, false);
            return layerTable;
        case RackElement::PartEditControlSection:
            return buildPartEditSection(rect, listener, font, this, frame, rackPlug,
                                        midiEnableTables, partEnvGraphs[0], partEnvGraphs[1]);
        case RackElement::LayerEditControlSection:
            return buildLayerEditSection(rect, listener, font, this, frame, rackPlug,
                                         layerEnvGraphs);
        case RackElement::InsertFXControlSection:
            return buildInsertFXSection(rect, listener, font, this, frame, rackPlug,
                                        insertFXRowKinds, getBoolAttribute(attributes, "sound"),
                                        &insertFXTags);
        case RackElement::Keyboard:
            keyboard = new Keyboard(rect, frame, tag, listener, font, rackPlug);
            return keyboard;
        case RackElement::BankTable:
            bankTable = new BankTable(rect, frame, tag, listener, this, font);
            return bankTable;
        case RackElement::PerfTable:
            perfTable =
                new PatchTable(rect, frame, tag, listener, this, font, kPerformanceSlots, rackPlug);
            return perfTable;
        case RackElement::SoundTable:
            soundTable =
                new PatchTable(rect, frame, tag, listener, this, font, kSoundSlots, rackPlug);
            return soundTable;
        case RackElement::LayerCount:
            layerCountDisplay = new nToolTips(rect, tag, font);
            layerCountDisplay->setShowIcon(false);
            layerCountDisplay->setBoxed(false);
            return layerCountDisplay;
        case RackElement::DumpOverlay:
            // Takes the clicks while shown: nothing below may be edited during a dump.
            return new nBypassOverlay(rect, tag, font, kDumpOverlayColour, kDumpOverlayText, false);
    }
    return nullptr;
}

void PlugEd::afterBuild() {
    QorEd::afterBuild();
    if (!frame) return;
    CControlListener* self = listenerOf(*this);
    const CRect none(0, 0, 0, 0);

    // Focus menus: the parameters' names; a name "-" makes a separator.
    const auto focusMenu = [&](std::int32_t tag, const std::int32_t* ids, std::size_t count) {
        auto* menu = new COptionMenu(none, self, tag);
        for (std::size_t i = 0; i < count; ++i) {
            char name[64] = "";
            if (rackPlug) rackPlug->getParameterName(ids[i], name, sizeof name);
            menu->addEntry(name);
        }
        return hideInFrame(frame, menu);
    };
    focusPartParamMenu =
        focusMenu(kFocusPartParamMenu, kFocusPartParams, std::size(kFocusPartParams));
    focusLayerParamMenu =
        focusMenu(kFocusLayerParamMenu, kFocusLayerParams, std::size(kFocusLayerParams));

    // Menus the handlers fill before they pop them up.
    const struct {
        COptionMenu** menu;
        std::int32_t tag;
    } emptyMenus[] = {
        {&partParamMenu, kPartParamMenu},
        {&partSectionParamMenu, kPartSectionParamMenu},
        {&partEditPageMenu, kPartEditPageMenu},
        {&layerParamMenu, kLayerParamMenu},
        {&layerSectionParamMenu, kLayerSectionParamMenu},
        {&layerMenu, kLayerMenu},
        {&fxModDestMenu, kFXModDest},
        {&sfxModDestMenu, kSFXModDest},
        {&selectedLayerMenu, kGUISelectedLayer},
    };
    for (const auto& entry : emptyMenus)
        *entry.menu = hideInFrame(frame, new COptionMenu(none, self, entry.tag));

    const cJSON* waves = rackPlug ? rackPlug->wavesTree() : nullptr;
    const cJSON* factoryBanks = rackPlug ? rackPlug->factoryBanksTree() : nullptr;

    // Waveform menu: wave groups, their categories, the categories' wave names. The model owns
    // its trees for its whole life, so the menus need not share them.
    COptionMenu* firstCategory = nullptr;
    if (cJSON_IsObject(waves)) {
        waveformMenu = new CJSONMenu(none, self, kWaveformMenu, waves);
        for (const cJSON* group = waves->child; group; group = group->next) {
            if (!cJSON_IsObject(group)) continue;
            auto* groupMenu = new CJSONMenu(none, self, kWaveformMenu, group);
            for (const cJSON* category = group->child; category; category = category->next) {
                if (!cJSON_IsObject(category)) continue;
                auto* categoryMenu = new CJSONMenu(none, self, kWaveformMenu, category);
                for (const cJSON* wave = category->child; wave; wave = wave->next)
                    categoryMenu->addEntry(wave->string ? wave->string : "");
                if (!firstCategory) firstCategory = categoryMenu;
                addSubmenu(*groupMenu, categoryMenu, category->string);
            }
            addSubmenu(*waveformMenu, groupMenu, group->string);
        }
        hideInFrame(frame, waveformMenu);
    }
    lastWaveSubMenu.fill(firstCategory);

    // Sound menu: one submenu per factory bank; the user banks' submenus are kept aside and
    // filled and titled when the menu opens.
    const bool haveBanks = cJSON_IsObject(factoryBanks);
    soundMenu = new CJSONMenu(none, self, kSoundMenu, haveBanks ? factoryBanks : nullptr);
    for (std::int32_t slot = 0; slot < kUserBanks; ++slot) {
        const std::string name = userBankName(slot);
        const auto bankDocument = [&name]() {
            cJSON* holder = cJSON_CreateObject();
            cJSON_AddItemToObject(holder, name.c_str(), cJSON_CreateObject());
            return std::shared_ptr<const cJSON>(
                holder, [](const cJSON* json) { cJSON_Delete(const_cast<cJSON*>(json)); });
        };
        // A second build without a close in between gives the earlier ones back first.
        for (CJSONMenu* earlier : {userBankSoundMenus[slot], userBankDrumKeyMenus[slot]})
            if (earlier) earlier->forget();
        const std::shared_ptr<const cJSON> sounds = bankDocument();
        const std::shared_ptr<const cJSON> drumKeys = bankDocument();
        userBankSoundMenus[slot] = new CJSONMenu(none, self, kSoundMenu, sounds->child, sounds);
        userBankDrumKeyMenus[slot] =
            new CJSONMenu(none, self, kSoundDrumKeyMenu, drumKeys->child, drumKeys);
    }
    COptionMenu* firstBank = nullptr;
    if (haveBanks) {
        for (const cJSON* bank = factoryBanks->child; bank; bank = bank->next) {
            if (!cJSON_IsObject(bank)) continue;
            auto* bankMenu = new CJSONMenu(none, self, kSoundMenu, bank);
            for (const cJSON* sound = bank->child; sound; sound = sound->next) {
                std::int32_t program = 0;
                bool isKit = false;
                if (readFactorySound(sound, program, isKit))
                    bankMenu->addEntry(programEntry(program, sound->string));
            }
            if (!firstBank) firstBank = bankMenu;
            addSubmenu(*soundMenu, bankMenu, bank->string);
        }
    }
    lastSoundSubMenu.fill(firstBank);
    hideInFrame(frame, soundMenu);

    // Kit request menu: the performance edit kit, the bank/program choice, then one submenu
    // per factory bank holding drum kits.
    kitRequestMenu = new COptionMenu(none, self, kKitRequestMenu);
    kitRequestMenu->addEntry("PerfEditKit");
    kitRequestMenu->addEntry("Use Bank/Prog");
    kitRequestMenu->addEntry("-");

    // Drum-key sound menu: per factory bank its sounds that are not kits; the bank's kits go to
    // the kit request menu.
    soundDrumKeyMenu =
        new CJSONMenu(none, self, kSoundDrumKeyMenu, haveBanks ? factoryBanks : nullptr);
    COptionMenu* defaultDrumKeyMenu = nullptr;
    if (haveBanks) {
        for (const cJSON* bank = factoryBanks->child; bank; bank = bank->next) {
            if (!cJSON_IsObject(bank)) continue;
            auto* drumKeyMenu = new CJSONMenu(none, self, kSoundDrumKeyMenu, bank);
            auto* kitMenu = new COptionMenu(none, self, kKitRequestSubMenu);
            for (const cJSON* sound = bank->child; sound; sound = sound->next) {
                std::int32_t program = 0;
                bool isKit = false;
                if (!readFactorySound(sound, program, isKit)) continue;
                if (isKit) {
                    kitMenu->addEntry(programEntry(program, sound->string));
                    continue;
                }
                drumKeyMenu->addEntry(programEntry(program, sound->string));
                if (program == kDefaultDrumKeySound && !defaultDrumKeyMenu)
                    defaultDrumKeyMenu = drumKeyMenu;
            }
            if (drumKeyMenu->getNbEntries() > 0)
                addSubmenu(*soundDrumKeyMenu, drumKeyMenu, bank->string);
            else
                drumKeyMenu->forget();
            const bool perfEditKitBank =
                bank->string && strcasecmp(bank->string, kPerfEditKitBank) == 0;
            if (kitMenu->getNbEntries() > 0 && !perfEditKitBank)
                addSubmenu(*kitRequestMenu, kitMenu, bank->string);
            else
                kitMenu->forget();
        }
    }
    hideInFrame(frame, soundDrumKeyMenu);
    lastSoundDrumKeySubMenu.fill(defaultDrumKeyMenu);
    hideInFrame(frame, kitRequestMenu);
    kitRequestMenuBuilt();
}

}  // namespace tobrace
