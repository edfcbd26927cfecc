// The layout elements both products use and the popup menus made after the build.
//
// The layout builder hands every element name the framework does not know to createControl; a
// product answers its own elements and passes the rest here: the drum-kit and layer tables, the
// control sections, the on-screen keyboard and the dump overlay; any other name goes on to the
// framework. afterBuild then adds the hidden popup menus that other code pops up at the mouse:
// the focus-parameter menu, the menus the right-click handling fills later, the waveform menu,
// the user banks' submenus, the kit request and drum-key sound menus built from the model's JSON
// trees; the product's own menus come in through hooks at fixed places. Everything here runs on
// the GUI thread inside open.

#include <cjson/cJSON.h>
#include <strings.h>

#include <cstdio>
#include <memory>
#include <string>

#include "device/DevicePlug.h"
#include "framework/Elements.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PageEditor.h"
#include "tables/DrumKitTable.h"
#include "tables/PatchTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/Keyboard.h"
#include "widgets/nDarken.h"
#include "widgets/nToolTips.h"

namespace {

enum class SharedElement {
    DrumKitTable,
    LayerTable,
    LayerEditControlSection,
    InsertFXControlSection,
    Keyboard,
    DumpOverlay,
};

// Layout element names compare without regard to case.
bool isElement(const char* name, const char* element) {
    return name && element && strcasecmp(name, element) == 0;
}

bool findSharedElement(const char* name, const PageProfile& profile, SharedElement& found) {
    const struct {
        const char* name;
        SharedElement element;
    } elements[] = {
        {profile.drumKitTableElement, SharedElement::DrumKitTable},
        {"LayerTable", SharedElement::LayerTable},
        {"LayerEditControlSection", SharedElement::LayerEditControlSection},
        {"InsertFXControlSection", SharedElement::InsertFXControlSection},
        {"Keyboard", SharedElement::Keyboard},
        {"DumpOverlay", SharedElement::DumpOverlay},
    };
    for (const auto& entry : elements) {
        if (isElement(name, entry.name)) {
            found = entry.element;
            return true;
        }
    }
    return false;
}

// The layer table selects one row that the edit pages follow.
constexpr std::int32_t kSelectOne = 2;

constexpr std::uint32_t kDumpOverlayColour = 0xff4ca0dfu;
constexpr const char* kDumpOverlayText = "DUMP IN PROGRESS...";

// The program number whose bank becomes the default drum-key submenu.
constexpr std::int32_t kDefaultDrumKeySound = 11;
// The factory bank whose only kit is the edit kit the fixed entries already offer.
constexpr const char* kEditKitBank = "prf010";

// A user bank's JSON document: one empty object named after the bank, shared by its menu.
std::shared_ptr<const cJSON> userBankDocument(const std::string& name) {
    cJSON* holder = cJSON_CreateObject();
    cJSON_AddItemToObject(holder, name.c_str(), cJSON_CreateObject());
    return std::shared_ptr<const cJSON>(
        holder, [](const cJSON* json) { cJSON_Delete(const_cast<cJSON*>(json)); });
}

}  // namespace

// ---- Elements -------------------------------------------------------------------------------

CView* PageEditor::createControl(const char* name, const CRect& rect, CControlListener* listener,
                                 std::int32_t tag, CFrame* frame, const CPoint& offset,
                                 const CPoint& handleOffset, char** attributes) {
    SharedElement element{};
    if (!findSharedElement(name, profile, element))
        return QorEd::createControl(name, rect, listener, tag, frame, offset, handleOffset,
                                    attributes);
    TrueTypeFont* font = elementFont();
    switch (element) {
        case SharedElement::DrumKitTable:
            drumKitTable =
                new DrumKitTable(rect, frame, tag, listener, this, font, 0, 0, devicePlug);
            return drumKitTable;
        case SharedElement::LayerTable:
            layerTable = makeLayerTable(rect, frame, tag, listener, profile.layers.count,
                                        profile.layers.stride, profile.selectedLayerTag);
            // The layer table keeps its scroll position (and selection) across rebuilds.
            layerTable->invalidateRows(true, false);
            return layerTable;
        case SharedElement::LayerEditControlSection:
            return buildLayerEditSection(profile, rect, listener, font, this, frame, devicePlug,
                                         layerEnvGraphs);
        case SharedElement::InsertFXControlSection:
            return buildInsertFXSection(profile, rect, listener, font, this, frame, devicePlug,
                                        insertFXRowKinds, getBoolAttribute(attributes, "sound"),
                                        &insertFXTags);
        case SharedElement::Keyboard:
            // Its keys carry the model's key tags (note n: the tag of note 0 + n).
            keyboard = new Keyboard(rect, frame, tag, listener, font, devicePlug,
                                    devicePlug && devicePlug->modelProduct().guiKey0Tag >= 0
                                        ? devicePlug->modelProduct().guiKey0Tag
                                        : kKeyboardFirstKeyTag);
            return keyboard;
        case SharedElement::DumpOverlay:
            // Takes the clicks while shown: nothing below may be edited during a dump.
            return new nBypassOverlay(rect, tag, font, kDumpOverlayColour, kDumpOverlayText, false);
    }
    return nullptr;
}

TobraceTable* PageEditor::makeLayerTable(const CRect& rect, CFrame* frame, std::int32_t tag,
                                         CControlListener* listener, std::int32_t rows,
                                         std::int32_t stride, std::int32_t selectionTag) {
    return new TobraceTable(rect, frame, tag, listener, this, elementFont(), rows, kSelectOne,
                            stride, selectionTag, devicePlug);
}

PatchTable* PageEditor::makeSoundTable(const CRect& rect, CFrame* frame, std::int32_t tag,
                                       CControlListener* listener, std::int32_t rows) {
    return new PatchTable(rect, frame, tag, listener, this, elementFont(), rows, devicePlug);
}

nToolTips* PageEditor::makeLayerCountDisplay(const CRect& rect, std::int32_t tag,
                                             TrueTypeFont* font) {
    auto* display = new nToolTips(rect, tag, font);
    display->setShowIcon(false);
    display->setBoxed(false);
    return display;
}

// ---- Menus made after the build -------------------------------------------------------------

bool PageEditor::readFactorySound(const cJSON* sound, std::int32_t& program, bool& isKit) {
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

std::string PageEditor::programEntry(std::int32_t program, const char* name) {
    char text[256];
    std::snprintf(text, sizeof text, "%03d : %s", program, name ? name : "");
    return text;
}

COptionMenu* PageEditor::hideInFrame(COptionMenu* menu) {
    menu->setVisible(false);
    frame->addView(menu);
    return menu;
}

void PageEditor::addOwnedSubmenu(COptionMenu& menu, COptionMenu* submenu, const char* title) {
    menu.addEntry(submenu, title ? title : "");
    submenu->forget();
}

COptionMenu* PageEditor::makeHiddenMenu(std::int32_t tag) {
    return hideInFrame(new COptionMenu(CRect(0, 0, 0, 0), this, tag));
}

COptionMenu* PageEditor::makeFocusMenu(std::int32_t tag, const std::int32_t* ids,
                                       std::size_t count) {
    auto* menu = new COptionMenu(CRect(0, 0, 0, 0), this, tag);
    for (std::size_t i = 0; ids && i < count; ++i) {
        char name[64] = "";
        if (devicePlug) devicePlug->getParameterName(ids[i], name, sizeof name);
        menu->addEntry(name);
    }
    return hideInFrame(menu);
}

void PageEditor::afterBuild() {
    QorEd::afterBuild();
    if (!frame) return;
    CControlListener* self = this;
    const CRect none(0, 0, 0, 0);

    // Focus menus: the parameters' names; a name "-" makes a separator.
    buildProductFocusMenus();
    focusLayerParamMenu = makeFocusMenu(profile.focusLayerParamMenuTag, profile.focusLayerParams,
                                        profile.focusLayerParamCount);

    // Menus the handlers fill before they pop them up.
    buildProductEmptyMenus();
    layerParamMenu = makeHiddenMenu(profile.layerParamMenuTag);
    layerSectionParamMenu = makeHiddenMenu(profile.layerSectionParamMenuTag);
    layerMenu = makeHiddenMenu(profile.layerMenuTag);
    fxModDestMenu = makeHiddenMenu(profile.fxModDestMenuTag);
    sfxModDestMenu = makeHiddenMenu(profile.sfxModDestMenuTag);
    selectedLayerMenu = makeHiddenMenu(profile.selectedLayerTag);

    const cJSON* waves = devicePlug ? devicePlug->wavesTree() : nullptr;
    const cJSON* factoryBanks = devicePlug ? devicePlug->factoryBanksTree() : nullptr;

    // Waveform menu: wave groups, their categories, the categories' wave names. The model owns
    // its trees for its whole life, so the menus need not share them.
    COptionMenu* firstCategory = nullptr;
    if (cJSON_IsObject(waves)) {
        waveformMenu = new CJSONMenu(none, self, profile.waveformMenuTag, waves);
        for (const cJSON* group = waves->child; group; group = group->next) {
            if (!cJSON_IsObject(group)) continue;
            auto* groupMenu = new CJSONMenu(none, self, profile.waveformMenuTag, group);
            for (const cJSON* category = group->child; category; category = category->next) {
                if (!cJSON_IsObject(category)) continue;
                auto* categoryMenu = new CJSONMenu(none, self, profile.waveformMenuTag, category);
                for (const cJSON* wave = category->child; wave; wave = wave->next)
                    categoryMenu->addEntry(wave->string ? wave->string : "");
                if (!firstCategory) firstCategory = categoryMenu;
                addOwnedSubmenu(*groupMenu, categoryMenu, category->string);
            }
            addOwnedSubmenu(*waveformMenu, groupMenu, group->string);
        }
        hideInFrame(waveformMenu);
    }
    lastWaveSubMenu.fill(firstCategory);

    // The user banks' submenus of the sound and drum-key sound menus: kept aside, filled and
    // titled when a menu opens.
    for (std::size_t slot = 0; slot < userBankSoundMenus.size(); ++slot) {
        const std::string name = profile.userBankName
                                     ? profile.userBankName(static_cast<std::int32_t>(slot))
                                     : std::string();
        // A second build without a close in between gives the earlier ones back first.
        for (CJSONMenu* earlier : {userBankSoundMenus[slot], userBankDrumKeyMenus[slot]})
            if (earlier) earlier->forget();
        const std::shared_ptr<const cJSON> sounds = userBankDocument(name);
        const std::shared_ptr<const cJSON> drumKeys = userBankDocument(name);
        userBankSoundMenus[slot] =
            new CJSONMenu(none, self, profile.soundMenuTag, sounds->child, sounds);
        userBankDrumKeyMenus[slot] =
            new CJSONMenu(none, self, profile.soundDrumKeyMenuTag, drumKeys->child, drumKeys);
    }

    const bool haveBanks = cJSON_IsObject(factoryBanks);
    buildProductBankMenus(haveBanks ? factoryBanks : nullptr);

    // Kit request menu: the fixed entries, then one submenu per factory bank holding kits.
    kitRequestMenu = new COptionMenu(none, self, profile.kitRequestMenuTag);
    for (std::size_t i = 0; profile.kitRequestEntries && i < profile.kitRequestEntryCount; ++i)
        kitRequestMenu->addEntry(profile.kitRequestEntries[i]);
    kitRequestMenu->addEntry("-");

    // Drum-key sound menu: per factory bank its sounds that are not kits; the bank's kits go to
    // the kit request menu.
    soundDrumKeyMenu =
        new CJSONMenu(none, self, profile.soundDrumKeyMenuTag, haveBanks ? factoryBanks : nullptr);
    COptionMenu* defaultDrumKeyMenu = nullptr;
    if (haveBanks) {
        for (const cJSON* bank = factoryBanks->child; bank; bank = bank->next) {
            if (!cJSON_IsObject(bank)) continue;
            auto* drumKeyMenu = new CJSONMenu(none, self, profile.soundDrumKeyMenuTag, bank);
            auto* kitMenu = new COptionMenu(none, self, profile.kitRequestSubMenuTag);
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
                addOwnedSubmenu(*soundDrumKeyMenu, drumKeyMenu, bank->string);
            else
                drumKeyMenu->forget();
            const bool editKitBank = bank->string && strcasecmp(bank->string, kEditKitBank) == 0;
            if (kitMenu->getNbEntries() > 0 && !editKitBank)
                addOwnedSubmenu(*kitRequestMenu, kitMenu, bank->string);
            else
                kitMenu->forget();
        }
    }
    hideInFrame(soundDrumKeyMenu);
    lastSoundDrumKeySubMenu.fill(defaultDrumKeyMenu);
    hideInFrame(kitRequestMenu);
    kitRequestMenuBuilt();
    productMenusBuilt();
}
