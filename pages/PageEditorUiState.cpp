// The editor's part of the project state (the pages and selections, the tables' scroll
// positions, the submenus last used), the setup page's port rows and "Save Links" rows, the about
// panel, the options read from the settings and the change of the SysEx ports.

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/GlobalPreferences.h"
#include "device/DeviceMidiPorts.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "framework/UiPrefsStore.h"
#include "kit/gui/CFrame.h"
#include "pages/PageEditor.h"
#include "platform/MidiPortNames.h"
#include "platform/MidiPorts.h"
#include "tables/DrumKitTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CStaticTextLabel.h"
#include "widgets/MidiPortSelectControl.h"
#include "widgets/MidiPortSelectMenu.h"
#include "widgets/nQorControlText.h"

namespace {

constexpr const char* kFontName = "Montserrat-Bold";
constexpr const char* kSysexIn = "Sysex In";
constexpr const char* kSysexOut = "Sysex Out";
constexpr const char* kSaveLinks = "Save Links";
// The marker of a remembered submenu that is none.
constexpr const char* kNone = "NULL";

// The settings rows are 22 high; the "Save Links" block holds three of them and the about block
// two lines of text with their margins.
constexpr float kSetupRowHeight = 22.0f;
constexpr std::int32_t kSaveLinksPage = 4;
constexpr float kSaveLinksPageHeight = 66.0f;
constexpr std::int32_t kAboutPage = 5;
constexpr float kAboutPageHeight = 93.5f;
// The Save buttons' rows reach this far past the caption's colon.
constexpr float kSaveButtonWidth = 80.0f;

constexpr std::uint32_t kAboutColour = 0xFF808080u;
constexpr float kAboutIndent = 32.0f;
constexpr float kAboutTopMargin = 6.0f;

// A value of the state, clamped; NaN (which no JSON text holds, but a built document may) leaves
// the value as it is.
bool clampedNumber(const cJSON* item, const PageEditor::UiStateNumber& number, std::int32_t& out) {
    if (!cJSON_IsNumber(item)) return false;
    const double v = item->valuedouble;
    if (std::isnan(v)) return false;
    if (v <= number.lowest) {
        out = number.lowest;
    } else if (v >= number.highest) {
        out = number.highest;
    } else {
        out = static_cast<std::int32_t>(v);
    }
    return true;
}

// The first key of a submenu's JSON node (its name in the menus' tree), null for none.
const char* submenuKey(const COptionMenu* menu) {
    const auto* json = dynamic_cast<const CJSONMenu*>(menu);
    const cJSON* node = json ? json->getJSONNode() : nullptr;
    return node ? node->string : nullptr;
}

// The first top-level entry's submenu of menu whose key is exactly name (null: none).
COptionMenu* submenuNamed(const COptionMenu* menu, const char* name) {
    if (!menu || !name) return nullptr;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const CMenuItem* entry = menu->getEntry(i);
        COptionMenu* sub = entry ? entry->getSubmenu() : nullptr;
        const char* key = submenuKey(sub);
        if (key && std::strcmp(key, name) == 0) return sub;
    }
    return nullptr;
}

// The name of the group (top-level submenu) of the waveform menu whose entries hold sub.
const char* waveGroupOf(const COptionMenu* waveformMenu, const COptionMenu* sub) {
    for (std::int32_t i = 0; i < waveformMenu->getNbEntries(); ++i) {
        const CMenuItem* entry = waveformMenu->getEntry(i);
        const COptionMenu* group = entry ? entry->getSubmenu() : nullptr;
        if (!group) continue;
        for (std::int32_t j = 0; j < group->getNbEntries(); ++j) {
            const CMenuItem* item = group->getEntry(j);
            if (item && item->getSubmenu() == sub) return submenuKey(group);
        }
    }
    return nullptr;
}

const char* orNone(const char* name) {
    return name ? name : kNone;
}

// The position of a setting in the schema, -1 when it is none.
std::int32_t settingPosition(const GlobalPreferences* prefs, const char* name) {
    if (!prefs) return -1;
    const std::int32_t count = prefs->getNumSettings();
    for (std::int32_t n = 0; n < count; ++n) {
        const char* setting = prefs->getSettingName(n);
        if (setting && strcasecmp(setting, name) == 0) return n;
    }
    return -1;
}

bool isSetting(const char* name, const char* wanted) {
    return name && strcasecmp(name, wanted) == 0;
}

}  // namespace

// ---- Page and selection numbers ---------------------------------------------------------------

const PageEditor::UiStateNumber& PageEditor::layerLFONoisePageNumber() {
    static const UiStateNumber number{
        "layerLFONoisePage", 0, 1, [](const PageEditor& e) { return e.layerLFONoisePage; },
        [](PageEditor& e, std::int32_t v) { e.layerLFONoisePage = v; }};
    return number;
}

const PageEditor::UiStateNumber& PageEditor::layerEnvPageNumber() {
    static const UiStateNumber number{"layerEnvPage", 0, 2,
                                      [](const PageEditor& e) { return e.layerEnvPage; },
                                      [](PageEditor& e, std::int32_t v) { e.layerEnvPage = v; }};
    return number;
}

const PageEditor::UiStateNumber& PageEditor::layerModPageNumber() {
    static const UiStateNumber number{"layerModPage", 0, 5,
                                      [](const PageEditor& e) { return e.layerModPage; },
                                      [](PageEditor& e, std::int32_t v) { e.layerModPage = v; }};
    return number;
}

const PageEditor::UiStateNumber& PageEditor::selectedLayerNumber() {
    static const UiStateNumber number{"selectedLayer", 0, kLayers - 1,
                                      [](const PageEditor& e) { return e.selectedLayer(); },
                                      [](PageEditor& e, std::int32_t v) { e.setSelectedLayer(v); }};
    return number;
}

// ---- State document ---------------------------------------------------------------------------

void PageEditor::writeUiState(cJSON* document, bool /*isPreset*/) {
    QorEd::writeUiState(document);
    if (!document) return;
    cJSON* settings = cJSON_GetObjectItemCaseSensitive(document, "settings");
    if (cJSON_IsObject(settings)) {
        for (const UiStateNumber& number : uiStateNumbers())
            cJSON_AddNumberToObject(settings, number.key, number.get(*this));
        if (getFrame()) saveSubMenuState();
        if (uiState)
            cJSON_AddItemToObject(settings, "uiState", cJSON_Duplicate(uiState.get(), true));
    }
    if (uiSettings)
        cJSON_AddItemToObject(document, "uiprefs", cJSON_Duplicate(uiSettings.get(), true));
}

void PageEditor::readUiState(const cJSON* document, bool /*isPreset*/) {
    if (!document) return;
    if (const cJSON* settings = jsonObjectMember(document, "settings")) {
        for (const UiStateNumber& number : uiStateNumbers()) {
            std::int32_t value = 0;
            if (clampedNumber(jsonMember(settings, number.key), number, value))
                number.set(*this, value);
        }
        if (const cJSON* state = jsonObjectMember(settings, "uiState")) {
            uiState.reset(cJSON_Duplicate(state, true));
            auto lock = lockViews(frame);
            for (nTable* table :
                 {static_cast<nTable*>(layerTable), static_cast<nTable*>(drumKitTable)}) {
                if (!table) continue;
                table->readStateJSON(uiState.get());
                table->invalidateRows(true, false);
            }
            if (waveformMenu) restoreWaveSubMenus(uiState.get());
            restoreProductSubMenus(uiState.get());
            if (soundDrumKeyMenu) restoreDrumKeySoundSubMenus(uiState.get());
            bankListsChanged.testAndSet();
        }
    }
    QorEd::readUiState(document);
    // Only what the UI settings know is taken over.
    if (const cJSON* prefs = jsonObjectMember(document, "uiprefs"); prefs && uiSettings)
        mergeJsonObject(prefs, uiSettings.get());
}

void PageEditor::saveSubMenuState() {
    auto lock = lockViews(frame);
    if (!drumKitTable || !layerTable || !waveformMenu || !productSubMenusExist()) return;
    uiState.reset(cJSON_CreateObject());
    if (!uiState) return;
    drumKitTable->writeStateJSON(uiState.get());
    layerTable->writeStateJSON(uiState.get());

    cJSON* waves = cJSON_CreateObject();
    for (const COptionMenu* sub : lastWaveSubMenu) {
        if (!sub) {
            cJSON_AddStringToObject(waves, kNone, kNone);
            continue;
        }
        cJSON_AddStringToObject(waves, orNone(waveGroupOf(waveformMenu, sub)),
                                orNone(submenuKey(sub)));
    }
    cJSON_AddItemToObject(uiState.get(), "lastWaveSubMenus", waves);

    writeProductSubMenus(uiState.get());
    writeBankSubMenus(uiState.get(), "lastSoundDrumKeySubMenus", lastSoundDrumKeySubMenu.data(),
                      lastSoundDrumKeySubMenu.size());
}

void PageEditor::writeBankSubMenus(cJSON* state, const char* listName,
                                   COptionMenu* const* remembered, std::size_t count) {
    cJSON* list = cJSON_CreateObject();
    for (std::size_t i = 0; i < count; ++i)
        cJSON_AddNumberToObject(list, remembered[i] ? orNone(submenuKey(remembered[i])) : kNone,
                                static_cast<double>(i));
    cJSON_AddItemToObject(state, listName, list);
}

// ---- Remembered submenus ----------------------------------------------------------------------

void PageEditor::restoreBankSubMenus(const cJSON* state, const char* listName,
                                     const COptionMenu* menu, COptionMenu** remembered,
                                     std::size_t count) {
    if (!state) return;
    const cJSON* list = jsonObjectMember(state, listName);
    if (!list) {
        std::fill(remembered, remembered + count, nullptr);
        return;
    }
    std::size_t i = 0;
    for (const cJSON* member = list->child; member; member = member->next, ++i)
        if (i < count) remembered[i] = submenuNamed(menu, member->string);
}

void PageEditor::restoreDrumKeySoundSubMenus(const cJSON* state) {
    restoreBankSubMenus(state, "lastSoundDrumKeySubMenus", soundDrumKeyMenu,
                        lastSoundDrumKeySubMenu.data(), lastSoundDrumKeySubMenu.size());
}

void PageEditor::restoreWaveSubMenus(const cJSON* state) {
    if (!state) return;
    const cJSON* list = jsonObjectMember(state, "lastWaveSubMenus");
    if (!list) {
        lastWaveSubMenu.fill(nullptr);
        return;
    }
    std::size_t i = 0;
    for (const cJSON* member = list->child; member; member = member->next, ++i) {
        COptionMenu* found = nullptr;
        const char* wanted = cJSON_IsString(member) ? member->valuestring : nullptr;
        for (std::int32_t e = 0;
             wanted && waveformMenu && e < waveformMenu->getNbEntries() && !found; ++e) {
            const CMenuItem* entry = waveformMenu->getEntry(e);
            const COptionMenu* group = entry ? entry->getSubmenu() : nullptr;
            const char* key = submenuKey(group);
            if (!key || !member->string || std::strcmp(key, member->string) != 0) continue;
            found = submenuNamed(group, wanted);
        }
        if (i < lastWaveSubMenu.size()) lastWaveSubMenu[i] = found;
    }
}

// ---- Settings ---------------------------------------------------------------------------------

bool PageEditor::settingIsOn(const char* name, bool missing) const {
    const GlobalPreferences* prefs = preferences();
    const std::optional<std::string> text = prefs ? prefs->getString(name) : std::nullopt;
    if (!text) return missing;
    return strcasecmp(text->c_str(), "On") == 0;
}

void PageEditor::makePortMenus() {
    if (sysexInMenu && sysexOutMenu) return;
    const GlobalPreferences* prefs = preferences();
    const auto tagOf = [prefs](const char* name) {
        const std::int32_t n = settingPosition(prefs, name);
        return n >= 0 ? kPreferenceTagBase + n : -1;
    };
    TrueTypeFont* font = getTrueTypeFont(kFontName);
    // The ports are listed when a menu is shown or chooses a port: an instance whose ports stay
    // on "HOST" makes no port of the MIDI system.
    if (!sysexInMenu)
        sysexInMenu = new MidiPortSelectMenu(
            CRect(), &preferenceListener, tagOf(kSysexIn), font, deviceMidiIn(),
            [this] { return getSysexInPortName(); }, DeviceMidiPorts::kHostPortName, false);
    if (!sysexOutMenu)
        sysexOutMenu = new MidiPortSelectMenu(
            CRect(), &preferenceListener, tagOf(kSysexOut), font, deviceMidiOut(),
            [this] { return getSysexOutPortName(); }, DeviceMidiPorts::kHostPortName, false);
}

PageEditor::PortMenuRelease::~PortMenuRelease() {
    // The window (and every row that showed a menu) is gone by now; the rows never delete them.
    for (MidiPortSelectMenu** menu : {&editor->sysexInMenu, &editor->sysexOutMenu}) {
        if (*menu) (*menu)->forget();
        *menu = nullptr;
    }
}

void PageEditor::showPortInMenu(MidiPortSelectMenu* menu) {
    // The rebuild chooses the entry of the port in use, the direction's port name.
    if (menu) menu->rebuildPortList();
}

void PageEditor::followPortNames() {
    // The setup page came up since the last idle: its rows show the ports as they are now.
    const bool setupCameUp = setupShown && !portsListedForSetup;
    portsListedForSetup = setupShown;
    for (const bool input : {true, false}) {
        MidiPortSelectMenu* menu = input ? sysexInMenu : sysexOutMenu;
        if (!menu) continue;
        const CMenuItem* current = menu->getCurrent();
        if (!setupCameUp && current && current->isChecked() &&
            current->getTitle() == midiPortName(input))
            continue;
        showPortInMenu(menu);
    }
}

void PageEditor::applyUiPreferences() {
    QorEd::applyUiPreferences();
    makePortMenus();
    GlobalPreferences* prefs = preferences();

    for (const bool input : {true, false}) {
        const std::optional<std::string> saved =
            prefs ? prefs->getString(input ? kSysexIn : kSysexOut) : std::nullopt;
        if (!saved) continue;
        platform::MidiPort* ports = input ? static_cast<platform::MidiPort*>(deviceMidiIn())
                                          : static_cast<platform::MidiPort*>(deviceMidiOut());
        // The saved port as listed now: on the multimedia API it may have moved to another
        // position, which is part of its name. "HOST" names no port: nothing to look up. The
        // ports this process holds itself are not in the menus, and a saved one is not there.
        std::string listed;
        std::vector<std::string> names;
        std::int32_t at = -1;
        if (ports && *saved != DeviceMidiPorts::kHostPortName) {
            names = ports->getPortNames();
            names.erase(
                std::remove_if(names.begin(), names.end(),
                               [ports](const std::string& name) { return ports->isOwnPort(name); }),
                names.end());
            at = platform::findMidiPort(names, *saved);
            if (at >= 0) listed = names[static_cast<std::size_t>(at)];
        }
        const bool found = !listed.empty();
        const std::string wanted = found ? listed : DeviceMidiPorts::kHostPortName;
        const std::string current = midiPortName(input);
        if (wanted == current) continue;
        // The port this editor holds has moved in the list and is that same port: the port watch
        // follows it there without closing it; selecting it here would reopen it.
        if (found && current != DeviceMidiPorts::kHostPortName &&
            std::find(names.begin(), names.end(), current) == names.end() &&
            platform::findMidiPort(names, current) == at)
            continue;
        std::string& refused = refusedPortSetting[input ? 0 : 1];
        if (found && refused == *saved) continue;  // refused before: the user was told once
        // A saved port that is not here now: the host's MIDI is used, the setting stays for the
        // day the port is back. One found at another position keeps its setting as written too.
        keepPortSetting = wanted != *saved;
        if (MidiPortSelectMenu* menu = input ? sysexInMenu : sysexOutMenu) menu->selectPort(wanted);
        keepPortSetting = false;
        if (found && midiPortName(input) != wanted) refused = *saved;
    }

    autoSelectFocusParam = settingIsOn("Auto Select Focus Param", true);
    autoSelectModPage = settingIsOn("Auto Select Mod Page", true);
}

CView* PageEditor::buildSetupPage(std::int32_t n, const CRect& rowRect, CControlListener* listener,
                                  std::int32_t tag, CViewContainer* container, float valueWidth) {
    const GlobalPreferences* prefs = preferences();
    const char* name =
        prefs && n >= 0 && n < prefs->getNumSettings() ? prefs->getSettingName(n) : nullptr;
    const bool input = isSetting(name, kSysexIn);
    if (input || isSetting(name, kSysexOut)) {
        makePortMenus();
        MidiPortSelectMenu* menu = input ? sysexInMenu : sysexOutMenu;
        auto* row =
            new MidiPortSelectControl(rowRect, nullptr, tag, container, this,
                                      getTrueTypeFont(kFontName), name, valueWidth, nullptr);
        // The layout builds the setup page whichever page shows: a hidden one lists the ports
        // when it comes up (followPortNames), so that an editor on "HOST" opened on another
        // page makes no port of the MIDI system.
        if (setupShown) showPortInMenu(menu);
        row->setMenu(menu);
        return row;
    }
    if (isSetting(name, kSaveLinks)) {
        CRect first = rowRect;
        first.offset(0, -kSetupRowHeight);
        CView* links = QorEd::buildSetupPage(n, first, listener, tag, container, valueWidth);
        TrueTypeFont* font = getTrueTypeFont(kFontName);
        const auto textSize = static_cast<std::int32_t>(standardTextSize.load());
        const auto saveRow = [&](std::int32_t buttonTag, const char* caption, float top) {
            const CRect rect(rowRect.left, top, rowRect.left + valueWidth + kSaveButtonWidth,
                             top + kSetupRowHeight);
            auto* row = new nQorControlText(rect, listener, buttonTag, getFrame(), this, font,
                                            caption, kControlTextButton, "Save\\nSaved", false,
                                            0.0f, 0, valueWidth, -1, -1, textSize);
            auto* button = dynamic_cast<CControl*>(row->getValueControl());
            if (button) {
                button->setValue(0.0f);
                button->setDefaultValue(0.0f);
            }
            if (container) container->addView(row);
            return button;
        };
        recordSaveDefaultButton(
            saveRow(profile.saveDefaultFirstTag, profile.saveDefaultFirstCaption, rowRect.top));
        saveDefaultSoundButton = saveRow(profile.saveDefaultSoundTag, "Save Default Sound",
                                         rowRect.top + kSetupRowHeight);
        return links;
    }
    return QorEd::buildSetupPage(n, rowRect, listener, tag, container, valueWidth);
}

float PageEditor::getSetupPageHeight(std::int32_t page) {
    // "Save Links" is one setting but three rows; the about block holds its lines.
    if (page == kSaveLinksPage) return kSaveLinksPageHeight;
    if (page == kAboutPage) return kAboutPageHeight;
    return QorEd::getSetupPageHeight(page);
}

void PageEditor::buildAboutPanel(CViewContainer* panel, const CRect& rowRect) {
    if (!panel) return;
    const std::string title = std::string(profile.productName ? profile.productName : "") + " " +
                              (profile.version ? profile.version : "");
    const char* lines[2] = {title.c_str(), profile.aboutQuote};
    TrueTypeFont* font = getTrueTypeFont(kFontName);
    float top = rowRect.top + kAboutTopMargin;
    for (const char* line : lines) {
        if (!line) continue;
        const CRect rect(rowRect.left + kAboutIndent, top, rowRect.right, top + kSetupRowHeight);
        auto* text =
            new nTextDisplay(rect, -1, line, font, standardTextSize.load(), 0, 0, kAboutColour);
        text->setTransparency(true);
        text->setMouseEnabled(false);
        panel->addView(text);
        top += kSetupRowHeight;
    }
}

std::optional<bool> PageEditor::portSettingOf(std::int32_t tag) const {
    const GlobalPreferences* prefs = preferences();
    const std::int32_t n = preferenceIndex(tag);
    const char* name = n >= 0 && prefs ? prefs->getSettingName(n) : nullptr;
    if (isSetting(name, kSysexIn)) return true;
    if (isSetting(name, kSysexOut)) return false;
    return std::nullopt;
}

void PageEditor::preferenceControlChanged(CControl* control) {
    if (!control || saveDefaultButtonPressed(control)) return;
    if (const std::optional<bool> input = portSettingOf(control->getTag())) {
        portSettingChanged(control, preferenceIndex(control->getTag()), *input);
        return;
    }
    QorEd::preferenceControlChanged(control);
}

void PageEditor::portSettingChanged(CControl* control, std::int32_t n, bool input) {
    MidiPortSelectMenu* menu = input ? sysexInMenu : sysexOutMenu;
    if (!menu) return;
    const CMenuItem* current = menu->getCurrent();
    const std::string chosen = current ? current->getTitle() : DeviceMidiPorts::kHostPortName;
    const std::string before = midiPortName(input);
    setMidiPortName(input, chosen);
    // The host and the separator stand for no port.
    const std::int32_t index = menu->portIndexOf(static_cast<std::int32_t>(control->getValue()));
    if (chosen != before || (index >= 0 && !holdsDevicePort(input)))
        openDevicePort(index < 0 ? -1 : index, index < 0 ? "" : chosen.c_str(), input);
    if (index >= 0 && !holdsDevicePort(input)) {
        // Refused (the port layer has told the user why): the page shows what this instance
        // holds, and the setting keeps what worked before.
        setMidiPortName(input, DeviceMidiPorts::kHostPortName);
        showPortInMenu(menu);
        setPreferenceValue(n, menu->getValue());
        return;
    }
    if (index >= 0) refusedPortSetting[input ? 0 : 1].clear();
    if (!keepPortSetting)
        if (GlobalPreferences* prefs = preferences())
            prefs->setString(prefs->getSettingName(n), chosen.c_str());
    showPortInMenu(menu);  // the tick follows the choice
    setPreferenceValue(n, menu->getValue());
}
