// The waveform and drum-key menus: a name control opens its menu (or steps through the submenu
// it last chose from), a menu reports the entry chosen.
//
// A submenu of these menus is bound to a JSON node: a factory bank's sounds, a wave category's
// waves, or (for a user bank) an empty object whose key names the bank while the entries come
// from the bank list. Choices and steps give the value 0 or more for the entry chosen, -1 for
// the next entry and -2 for the previous one.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "device/DevicePlug.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "pages/MenuTitles.h"
#include "pages/PageEditor.h"
#include "tables/DrumKitTable.h"
#include "widgets/CJSONMenu.h"

namespace {

constexpr float kStepNext = -1.0f;
constexpr float kStepPrevious = -2.0f;

// The program a user bank's entry names: the number its title starts with ("012 : Name").
std::optional<std::int32_t> leadingNumber(const std::string& title) {
    if (title.empty() || !std::isdigit(static_cast<unsigned char>(title[0]))) return std::nullopt;
    return titleNumber(title);
}

const cJSON* nodeOf(const COptionMenu* menu) {
    const auto* json = dynamic_cast<const CJSONMenu*>(menu);
    const cJSON* node = json ? json->getJSONNode() : nullptr;
    return node && node->string ? node : nullptr;
}

// The programs of a factory bank's submenu in menu order, read as the menus were built: a
// member that is a number, or an object whose "progNum" is the number and whose second member
// is true for a drum kit; other members have no entry. The drum-key menus hold no kits.
std::vector<std::int32_t> factoryPrograms(const cJSON* bank, bool leaveOutKits) {
    std::vector<std::int32_t> programs;
    for (const cJSON* sound = bank ? bank->child : nullptr; sound; sound = sound->next) {
        if (cJSON_IsNumber(sound)) {
            programs.push_back(sound->valueint);
            continue;
        }
        if (!cJSON_IsObject(sound)) continue;
        const cJSON* number = cJSON_GetObjectItemCaseSensitive(sound, "progNum");
        if (!cJSON_IsNumber(number)) continue;
        const cJSON* second = sound->child ? sound->child->next : nullptr;
        if (leaveOutKits && cJSON_IsTrue(second)) continue;
        programs.push_back(number->valueint);
    }
    return programs;
}

// The wave code of a waves member (32 bits: low half waveLo, high half waveHi).
std::optional<std::uint32_t> waveCodeOf(const cJSON* wave) {
    if (!cJSON_IsNumber(wave)) return std::nullopt;
    const double code = wave->valuedouble;
    if (!(code >= 0.0 && code <= 4294967295.0)) return std::nullopt;
    return static_cast<std::uint32_t>(code);
}

// The entry after (-1) or before (-2) `index` among `count`, or nothing past either end.
std::optional<std::size_t> steppedIndex(std::size_t index, std::size_t count, float step) {
    if (step == kStepNext) {
        if (index + 1 < count) return index + 1;
    } else if (step == kStepPrevious) {
        if (index > 0) return index - 1;
    }
    return std::nullopt;
}

bool isStep(float value) {
    return value == kStepNext || value == kStepPrevious;
}

// A chosen entry's index (value 0 or more), kept far below the int range.
std::int32_t entryIndex(float value) {
    return static_cast<std::int32_t>(std::min(value, 1.0e6f));
}

}  // namespace

void PageEditor::popupMenuBelow(COptionMenu* menu, CControl* control) {
    CFrame* menuFrame = menu ? menu->getFrame() : nullptr;
    if (!menuFrame) return;
    CPoint corner;
    if (control && control->getFrame() == menuFrame) {
        const CRect& at = control->getViewSize();
        corner = CPoint(at.left, at.bottom);
        control->localToFrame(corner);
    } else {
        // A request that stands in for the control pressed (a table cell's name asks through a
        // tag update, which sits in no frame): the menu opens where the user clicked, not at the
        // corner the hidden menu keeps.
        menuFrame->getCurrentMouseLocation(corner);
    }
    menu->setViewSize(CRect(corner.x, corner.y, corner.x, corner.y));
    menu->popup();
}

void PageEditor::waveformMenuChosen(CControl* control, float value) {
    if (!devicePlug || waveformMenuLayer < 0 || waveformMenuLayer >= kLayers) return;
    const auto layer = static_cast<std::size_t>(waveformMenuLayer);
    if (value >= 0.0f) {
        auto* menu = dynamic_cast<CJSONMenu*>(control);
        const cJSON* category = nodeOf(menu);
        if (!category) return;
        const cJSON* wave = cJSON_GetArrayItem(category, entryIndex(value));
        const std::optional<std::uint32_t> code = waveCodeOf(wave);
        if (!code) return;
        lastWaveSubMenu[layer] = menu;
        devicePlug->setLayerWaveform(waveformMenuLayer, static_cast<std::int32_t>(*code & 0xFFFFu),
                                     static_cast<std::int32_t>(*code >> 16),
                                     wave->string ? wave->string : "");
        return;
    }
    if (!isStep(value)) return;
    const cJSON* category = nodeOf(lastWaveSubMenu[layer]);
    if (!category) return;
    const std::uint32_t current = devicePlug->getLayerWaveform(waveformMenuLayer).code();
    std::vector<const cJSON*> waves;
    for (const cJSON* wave = category->child; wave; wave = wave->next) waves.push_back(wave);
    const auto here = std::find_if(waves.begin(), waves.end(), [current](const cJSON* wave) {
        return waveCodeOf(wave) == current;
    });
    if (here == waves.end()) return;
    const auto next =
        steppedIndex(static_cast<std::size_t>(here - waves.begin()), waves.size(), value);
    if (!next) return;
    const cJSON* wave = waves[*next];
    const std::optional<std::uint32_t> code = waveCodeOf(wave);
    if (!code) return;
    devicePlug->setLayerWaveform(waveformMenuLayer, static_cast<std::int32_t>(*code & 0xFFFFu),
                                 static_cast<std::int32_t>(*code >> 16),
                                 wave->string ? wave->string : "");
}

void PageEditor::soundMenuChosen(CControl* control, float value, std::int32_t bankId,
                                 std::int32_t programId, COptionMenu*& remembered,
                                 bool leaveOutKits) {
    if (!devicePlug) return;
    if (value >= 0.0f) {
        auto* menu = dynamic_cast<CJSONMenu*>(control);
        const cJSON* bankNode = nodeOf(menu);
        if (!bankNode) return;
        const std::int32_t bank = titleNumber(bankNode->string ? bankNode->string : "");
        if (bank < 0) return;
        const std::int32_t index = entryIndex(value);
        std::optional<std::int32_t> program;
        if (isUserBankMenuKey(bankNode->string)) {
            if (const CMenuItem* entry = menu->getEntry(index))
                program = leadingNumber(entry->getTitle());
        } else {
            const std::vector<std::int32_t> programs = factoryPrograms(bankNode, leaveOutKits);
            if (static_cast<std::size_t>(index) < programs.size())
                program = programs[static_cast<std::size_t>(index)];
        }
        if (!program) return;
        remembered = menu;
        devicePlug->beginUndoGroup();
        devicePlug->setParameterPlain(bankId, static_cast<float>(bank), false);
        devicePlug->setParameterPlain(programId, static_cast<float>(*program), false);
        devicePlug->endUndoGroup();
        return;
    }

    if (!isStep(value)) return;
    const cJSON* bankNode = nodeOf(remembered);
    if (!bankNode) return;
    const auto bank = static_cast<std::int32_t>(std::lround(devicePlug->getParameterPlain(bankId)));
    const auto program =
        static_cast<std::int32_t>(std::lround(devicePlug->getParameterPlain(programId)));
    if (titleNumber(bankNode->string ? bankNode->string : "") != bank) return;

    if (!isUserBankMenuKey(bankNode->string)) {
        const std::vector<std::int32_t> programs = factoryPrograms(bankNode, leaveOutKits);
        const auto here = std::find(programs.begin(), programs.end(), program);
        if (here == programs.end()) return;
        const auto next =
            steppedIndex(static_cast<std::size_t>(here - programs.begin()), programs.size(), value);
        if (next)
            devicePlug->setParameterPlain(programId, static_cast<float>(programs[*next]), false);
        return;
    }

    // A user bank: the nearest filled slot of the bank in the list (a drum key passes over
    // kits), read under the bank store's busy mark.
    BankListPtr list;
    {
        std::lock_guard hold(*this);
        list = editorBankList;
    }
    if (!list) return;
    Banks& store = devicePlug->bankStore();
    if (!store.tryLock()) return;
    std::int32_t found = -1;
    const auto it = std::find_if(list->begin(), list->end(),
                                 [bank](const Bank& b) { return b.number == bank; });
    if (it != list->end()) {
        const auto slots =
            static_cast<std::int32_t>(std::min<std::size_t>(it->sounds.size(), Bank::kSoundSlots));
        const auto usable = [&](std::int32_t j) {
            const BankSound& sound = it->sounds[static_cast<std::size_t>(j)];
            return !sound.data.empty() && !(leaveOutKits && sound.isDrumKit);
        };
        if (program >= 0 && program < slots &&
            !it->sounds[static_cast<std::size_t>(program)].data.empty()) {
            const std::int32_t step = value == kStepNext ? 1 : -1;
            for (std::int32_t j = program + step; j >= 0 && j < slots; j += step) {
                if (usable(j)) {
                    found = j;
                    break;
                }
            }
        }
    }
    store.unlock();
    if (found >= 0) devicePlug->setParameterPlain(programId, static_cast<float>(found), false);
}

void PageEditor::drumKeySoundMenuChosen(CControl* control, float value) {
    if (selectedDrumKey < 0 || selectedDrumKey >= profile.drumKeys.count ||
        selectedDrumKey >= kDrumKeys)
        return;
    soundMenuChosen(control, value, profile.drumKeys.id(selectedDrumKey, 0),
                    profile.drumKeys.id(selectedDrumKey, 1),
                    lastSoundDrumKeySubMenu[static_cast<std::size_t>(selectedDrumKey)], true);
}

bool PageEditor::waveformOrDrumKeyMenuCommand(CControl* control, std::int32_t tag, float value) {
    if (tag >= profile.layerWaveform1 && tag < profile.layerWaveform1 + kLayers) {
        waveformMenuLayer = tag - profile.layerWaveform1;
        if (value < 0.0f)
            waveformMenuChosen(control, value);
        else
            popupMenuBelow(waveformMenu, control);
        return true;
    }
    if (tag >= profile.drumKeyNameTag1 && tag < profile.drumKeyNameTag1 + kDrumKeys) {
        selectedDrumKey = tag - profile.drumKeyNameTag1;
        // Through the table base: the drum-key row follows the key whose menu opened.
        if (nTable* table = drumKitTable) table->selectRow(selectedDrumKey);
        if (value < 0.0f) {
            drumKeySoundMenuChosen(control, value);
        } else {
            fillDrumKeySoundMenuUserBanks();
            popupMenuBelow(soundDrumKeyMenu, control);
        }
        return true;
    }
    if (tag == profile.waveformMenuTag) {
        waveformMenuChosen(control, value);
        return true;
    }
    if (tag == profile.soundDrumKeyMenuTag) {
        drumKeySoundMenuChosen(control, value);
        return true;
    }
    return false;
}
