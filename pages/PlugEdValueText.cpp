// Value texts, typed entry and the setup page's save-default buttons.
//
// The bank manager's detail texts read the slots of the device's bank list only under the bank
// store's busy mark (the receiver writes slots under it); while another thread holds it the
// text stays as it was and the next draw asks again.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "core/Alerts.h"
#include "core/FileUtils.h"
#include "core/GlobalPreferences.h"
#include "core/ValueCurve.h"
#include "device/Plug.h"
#include "kit/gui/CControl.h"
#include "pages/NoteName.h"
#include "pages/PlugEd.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"

namespace tobrace {

namespace {

constexpr const char* kSysexInSetting = "Sysex In";
constexpr const char* kSysexOutSetting = "Sysex Out";
constexpr const char* kSaveLinksSetting = "Save Links";

// The icon font's tick, shown for a sound with an insert effect or one that is a drum kit.
constexpr const char* kTickGlyph = "\xEF\x83\x8D";

// The sound categories by number; larger numbers show the last.
constexpr const char* kSoundCategories[] = {
    "PIANO-A",  "PNOLYR-A", "PIANO-E",  "PNOLYR-E", "ORGAN-A",  "ORGAN-E",  "ORGANLYR", "KEYS",
    "SYN-LEAD", "SYN-PAD",  "SYN-COMP", "SYN-VINT", "SYNOTHER", "GUITAR-A", "GUITAR-E", "PLUCKED",
    "STRGSOLO", "STRGSECT", "BRASSOLO", "SAX-SOLO", "BRASSECT", "WINDREED", "ORCHSTRA", "VOCALS",
    "BASS",     "BASS-SYN", "DRUM-KIT", "DRMKITGM", "PERC-KIT", "PERCSOLO", "MALLET",   "BELL",
    "HITS",     "LOOPGRUV", "SOUND-FX", "LAYERS",   "SPLITS",   "*UTILITY", "*CUSTOM"};
static_assert(std::size(kSoundCategories) == 39);

// Part and layer parameter blocks: first id, ids per part or layer, last id.
constexpr std::int32_t kPartFirst = kPart1MIDIChan;
constexpr std::int32_t kPartStride = 50;
constexpr std::int32_t kPartLast = kPartFirst + 16 * kPartStride - 1;  // 824
constexpr std::int32_t kLayerFirst = 1281;
constexpr std::int32_t kLayerStride = 112;
constexpr std::int32_t kLayerLast = kLayerFirst + 16 * kLayerStride - 1;  // 3072
static_assert(kLayer1KbdLoThresh - kLayerFirst == 6);

constexpr std::int32_t partColumn(std::int32_t part1Id) {
    return part1Id - kPartFirst;
}
constexpr std::int32_t layerColumn(std::int32_t layer1Id) {
    return layer1Id - kLayerFirst;
}

// Tags whose text keeps the case the model gives it (names, note names, units with lower-case
// letters); every other text is shown in upper case.
bool keepsCase(std::int32_t tag) {
    if (tag >= kIFXAlgo1Param1 && tag <= kSIFXAlgo40Param32) return true;
    if (tag >= kPart1PatchName && tag < kPart1PatchName + 16) return true;
    if (tag >= kLayer1Name && tag < kLayer1Name + 16) return true;
    if (tag >= kDrumKey1PatchName && tag < kDrumKey1PatchName + 64) return true;
    if (tag >= kLayerFirst && tag <= kLayerLast) return true;
    if (tag >= kPartFirst && tag <= kPartLast) {
        const std::int32_t c = (tag - kPartFirst) % kPartStride;
        return c == partColumn(kPart1SemiShift) || c == partColumn(kPart1FineTune) ||
               c == partColumn(kPart1OctShift) || c == partColumn(kPart1PitchTable) ||
               c == partColumn(kPart1DelayOffset);
    }
    switch (tag) {
        case kFXModDestMin:
        case kFXModDestMax:
        case kFXChorusLFORate:
        case kFXChorusDepth:
        case kFXChorusCenter:
        case kFXReverbDecay:
        case kFXReverbHFDamp:
        case kFXReverbHFBW:
        case kSysFineTune:
        case kSysTempo:
        case kSFXModDestMin:
        case kSFXModDestMax:
        case kGUISelectedLayer:
        case kPerformanceName:
        case kSoundName:
        case kDrumKitName:
            return true;
        default:
            return false;
    }
}

void writeText(char* text, std::size_t size, const char* value) {
    if (text && size > 0) std::snprintf(text, size, "%s", value ? value : "");
}

bool isStak(const char* text) {
    return text && strcasecmp(text, "stak") == 0;
}

// The typed number as a finite value (anything else counts as 0).
double typedNumber(const char* text) {
    const double value = parseTypedNumber(text ? text : "");
    return std::isfinite(value) ? value : 0.0;
}

// A MIDI channel typed 1-16 (or "stak" for the base channel 16) as the plain value 0-16.
std::int32_t typedChannel(const char* text) {
    if (isStak(text)) return 16;
    return truncToInt32(typedNumber(text) - 1.0);
}

// A delay typed in milliseconds (0 - 2000) as the delay offset's plain value: 1 ms steps to 50,
// then 5, 25, 50 and 100 ms steps (2000 ms is 127).
std::int32_t delayOffsetFromMs(const char* text) {
    const std::int32_t t = truncToInt32(std::clamp(typedNumber(text), 0.0, 2000.0));
    const auto steps = [t](std::int32_t base, std::int32_t from, double width) {
        return base + static_cast<std::int32_t>(std::lround((t - from) / width));
    };
    if (t <= 50) return t;
    if (t <= 300) return steps(50, 50, 5.0);
    if (t <= 500) return steps(100, 300, 25.0);
    if (t <= 900) return steps(108, 500, 50.0);
    return steps(116, 900, 100.0);
}

std::int32_t typedNote(const char* text, std::int32_t low, std::int32_t high) {
    return std::clamp(parseNoteName(text), low, high);
}

// Whether "Save Links" asks for the links container behind a saved default dump: when the
// setting is missing, holds no text or is "On".
bool saveLinks(const GlobalPreferences* prefs) {
    if (!prefs) return true;
    const std::optional<std::string> value = prefs->getString(kSaveLinksSetting);
    return !value || strcasecmp(value->c_str(), "On") == 0;
}

}  // namespace

// ---- Note names ---------------------------------------------------------------------------------

std::int32_t parseNoteName(const char* text) {
    if (!text) return -1;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    // The digits from text[i] on as a number, kept small enough to clamp (no note is this big).
    const auto number = [&](std::size_t i) {
        std::int64_t value = 0;
        for (; digit(text[i]); ++i)
            value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), 1000000);
        return value;
    };
    if (digit(text[0])) return static_cast<std::int32_t>(number(0));
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return -1;

    static constexpr std::int32_t kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A .. G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (letter < 'A' || letter > 'G') return -1;
    std::int32_t note = kSemitones[letter - 'A'];
    std::size_t i = 1;
    if (text[i] != 0 && !digit(text[i])) {
        if (text[i] == '#')
            ++note;
        else if (text[i] == 'b')
            --note;
        else
            return -1;
        ++i;
    }
    if (!digit(text[i])) return -1;
    const auto octave = static_cast<std::int32_t>(std::min<std::int64_t>(number(i), 8));
    return note + 12 * octave + 24;
}

// ---- Value texts --------------------------------------------------------------------------------

bool PlugEd::bankManagerText(std::int32_t tag, char* text, std::size_t size) {
    if (!rackPlug) return false;
    nTable* table = tag == kBankMgrBankName   ? static_cast<nTable*>(bankTable)
                    : tag == kBankMgrPerfName ? static_cast<nTable*>(perfTable)
                                              : static_cast<nTable*>(soundTable);
    if (!table) return false;
    const std::int32_t row = table->getActiveRow();
    if (row < 0) return false;
    BankListPtr list;
    {
        std::lock_guard hold(*this);
        list = editorBankList;
    }
    if (!list) return false;

    Banks& store = rackPlug->bankStore();
    if (!store.tryLock()) {
        // The slots are being written: the text stays, and the idle shows the rows again once
        // the store is free.
        bankListsChanged.testAndSet();
        return false;
    }
    std::string shown;
    bool found = false;
    const auto index = static_cast<std::size_t>(row);
    if (tag == kBankMgrBankName) {
        if (index < list->size()) {
            shown = (*list)[index].name;
            found = true;
        }
    } else if (selectedBankIndex >= 0 &&
               static_cast<std::size_t>(selectedBankIndex) < list->size()) {
        const Bank& bank = (*list)[static_cast<std::size_t>(selectedBankIndex)];
        if (tag == kBankMgrPerfName) {
            if (index < bank.performances.size()) {
                const BankPerformance& entry = bank.performances[index];
                shown = entry.data.empty() ? "-" : entry.name;
                found = true;
            }
        } else if (index < bank.sounds.size()) {
            const BankSound& entry = bank.sounds[index];
            const bool empty = entry.data.empty();
            found = true;
            switch (tag) {
                case kBankMgrSoundName:
                    shown = empty ? "-" : entry.name;
                    break;
                case kBankMgrSoundCat:
                    if (!empty)
                        shown = kSoundCategories[std::clamp(
                            entry.category, 0, std::int32_t(std::size(kSoundCategories)) - 1)];
                    break;
                case kBankMgrSoundLayers:
                    if (!empty) shown = std::to_string(entry.layers);
                    break;
                case kBankMgrSoundHasFX:
                    if (!empty && entry.hasFX) shown = kTickGlyph;
                    break;
                default:  // kBankMgrSoundIsDrumKit
                    if (!empty && entry.isDrumKit) shown = kTickGlyph;
                    break;
            }
        }
    }
    store.unlock();
    if (found) writeText(text, size, shown.c_str());
    return found;
}

void PlugEd::getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                     std::int32_t context, std::int32_t precision) {
    if (!text || size == 0) return;
    if (tag >= kBankMgrBankName && tag <= kBankMgrSoundIsDrumKit) {
        bankManagerText(tag, text, size);
        return;
    }
    const std::int32_t n = preferenceIndex(tag);
    if (n >= 0) {
        const GlobalPreferences* prefs = preferences();
        const char* name = prefs ? prefs->getSettingName(n) : nullptr;
        const bool input = name && strcasecmp(name, kSysexInSetting) == 0;
        if (input || (name && strcasecmp(name, kSysexOutSetting) == 0)) {
            writeText(text, size, midiPortName(input).c_str());
            return;
        }
        QorEd::getParameterDisplayText(tag, text, size, context, precision);
        return;
    }
    QorEd::getParameterDisplayText(tag, text, size, context, precision);
    if (!keepsCase(tag)) toUpperInPlace(text);
}

// ---- Typed entry --------------------------------------------------------------------------------

void PlugEd::setNameFromText(std::int32_t nameTag, const char* text, bool sendName) {
    if (!rackPlug) return;
    if (text) {
        // Cut to the device's length; what cannot be shown becomes a space.
        char name[DevicePlug::kNameLength + 1] = {};
        for (std::size_t i = 0; i < DevicePlug::kNameLength && text[i] != 0; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            name[i] = std::isprint(c) ? static_cast<char>(c) : ' ';
        }
        rackPlug->setName(nameTag, name);
        // The model sends nothing while received data or a saved state is being applied.
        if (sendName) rackPlug->markNameChanged(nameTag);
    }
    rackPlug->setParameterAutomated(nameTag, 0.0f);
}

void PlugEd::setParameterFromText(std::int32_t tag, const char* text) {
    if (!rackPlug) {
        QorEd::setParameterFromText(tag, text);
        return;
    }
    const auto setPlain = [this, tag](std::int32_t plain) {
        rackPlug->setParameterAutomated(
            tag, rackPlug->plainToNormalized(tag, static_cast<float>(plain)));
    };

    if (tag >= kPartFirst && tag <= kPartLast) {
        const std::int32_t c = (tag - kPartFirst) % kPartStride;
        if (c == partColumn(kPart1MIDIChan)) return setPlain(typedChannel(text));
        if (c == partColumn(kPart1KeyRangeLo) || c == partColumn(kPart1KeyRangeHi))
            return setPlain(typedNote(text, 21, 108));
        if (c == partColumn(kPart1DelayOffset)) return setPlain(delayOffsetFromMs(text));
    } else if (tag >= kLayerFirst && tag <= kLayerLast) {
        const std::int32_t c = (tag - kLayerFirst) % kLayerStride;
        if (c == layerColumn(kLayer1Filt1Breakpoint) || c == layerColumn(kLayer1Filt2Breakpoint) ||
            c == layerColumn(kLayer1RoloffKey))
            return setPlain(typedNote(text, 0, 129));
        if (c == layerColumn(kLayer1KbdLoThresh) || c == layerColumn(kLayer1KbdHiThresh))
            return setPlain(typedNote(text, 21, 108));
    } else if (tag == kSysStakChan) {
        return setPlain(std::clamp(truncToInt32(typedNumber(text) - 1.0), 0, 15));
    } else if (tag == kKeyboardChan) {
        return setPlain(typedChannel(text));
    } else if (tag >= kLayer1Name && tag < kLayer1Name + 16) {
        return setNameFromText(tag, text, true);
    } else if (tag == kPerformanceName || tag == kSoundName) {
        return setNameFromText(tag, text, true);
    } else if (tag == kDrumKitName) {
        return setNameFromText(tag, text, false);
    }
    QorEd::setParameterFromText(tag, text);
}

// ---- Save-default buttons -----------------------------------------------------------------------

void PlugEd::saveDefaultFile(std::int32_t tag, bool& saved, bool performance) {
    if (!saved) {
        saved = true;
        SysexBytes bytes;
        if (performance)
            rackPlug->buildPerformanceDump(bytes);
        else
            rackPlug->buildSoundDump(bytes);
        if (saveLinks(preferences())) {
            if (performance)
                rackPlug->buildPerformanceLinksMessage(bytes);
            else
                rackPlug->buildSoundLinksMessage(bytes);
        }
        if (!bytes.empty()) {
            // A failed write leaves the old file whole (the bytes go to a temporary file that
            // replaces it only once complete).
            const char* path = performance ? rackPlug->getDefaultPerformancePath()
                                           : rackPlug->getDefaultSoundPath();
            if (!writeFileReplacing(path, bytes.data(), bytes.size()))
                Alerts::instance().add(Plug::kProductName,
                                       performance ? "Couldn't write default performance file"
                                                   : "Couldn't write default sound file");
        }
    }
    rackPlug->setParameterAutomated(tag, 1.0f);
}

bool PlugEd::saveDefaultFileButton(CControl* control) {
    if (!control) return false;
    const std::int32_t tag = control->getTag();
    if (tag != kGUISaveDefaultPerf && tag != kGUISaveDefaultSound) return false;
    if (!rackPlug) return true;
    if (tag == kGUISaveDefaultPerf)
        saveDefaultFile(tag, defaultPerfSaved, true);
    else
        saveDefaultFile(tag, defaultSoundSaved, false);
    return true;
}

}  // namespace tobrace
