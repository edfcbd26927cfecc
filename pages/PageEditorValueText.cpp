// Value texts, typed entry and the setup page's Save buttons of both products' editors.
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
#include <iterator>
#include <string>

#include "core/FileUtils.h"
#include "core/ValueCurve.h"
#include "device/DevicePlug.h"
#include "kit/gui/CControl.h"
#include "pages/PageEditor.h"
#include "pages/TypedEntry.h"
#include "tables/nTable.h"

namespace {

// The icon font's tick, shown for a sound with an insert effect or one that is a drum kit.
constexpr const char* kTickGlyph = "\xEF\x83\x8D";

// The sound categories by number; numbers outside show the nearest.
constexpr const char* kSoundCategories[] = {
    "PIANO-A",  "PNOLYR-A", "PIANO-E",  "PNOLYR-E", "ORGAN-A",  "ORGAN-E",  "ORGANLYR", "KEYS",
    "SYN-LEAD", "SYN-PAD",  "SYN-COMP", "SYN-VINT", "SYNOTHER", "GUITAR-A", "GUITAR-E", "PLUCKED",
    "STRGSOLO", "STRGSECT", "BRASSOLO", "SAX-SOLO", "BRASSECT", "WINDREED", "ORCHSTRA", "VOCALS",
    "BASS",     "BASS-SYN", "DRUM-KIT", "DRMKITGM", "PERC-KIT", "PERCSOLO", "MALLET",   "BELL",
    "HITS",     "LOOPGRUV", "SOUND-FX", "LAYERS",   "SPLITS",   "*UTILITY", "*CUSTOM"};
static_assert(std::size(kSoundCategories) == 39);

// Layer columns typed as note names, with their ranges (the layer columns are laid out alike in
// both products): the filter breakpoints and the roll-off key, then the keyboard thresholds.
struct NoteColumn {
    std::int32_t column;
    std::int32_t low;
    std::int32_t high;
};
constexpr NoteColumn kLayerNoteColumns[] = {
    {32, 0, 129}, {38, 0, 129}, {50, 0, 129}, {6, 21, 108}, {7, 21, 108},
};

constexpr const char* kSoundFailure = "Couldn't write default sound file";

void writeText(char* text, std::size_t size, const char* value) {
    if (text && size > 0) std::snprintf(text, size, "%s", value ? value : "");
}

bool keepsCase(const PageProfile& profile, std::int32_t tag) {
    return std::any_of(profile.keepCaseTags.begin(), profile.keepCaseTags.end(),
                       [tag](const PageProfile::TagRun& run) {
                           if (!run.ids.contains(tag)) return false;
                           return run.columns.empty() ||
                                  std::find(run.columns.begin(), run.columns.end(),
                                            run.ids.column(tag)) != run.columns.end();
                       });
}

}  // namespace

// ---- Note names and typed numbers ---------------------------------------------------------------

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

std::optional<double> typedNumber(const char* text) {
    return readTypedNumber(text);
}

std::optional<std::int32_t> typedNote(const char* text, std::int32_t low, std::int32_t high) {
    const std::int32_t note = parseNoteName(text);
    if (note < 0) return std::nullopt;
    return std::clamp(note, low, high);
}

std::optional<std::int32_t> typedChannel(const char* text, const char* baseWord) {
    if (text && baseWord && strcasecmp(text, baseWord) == 0) return 16;
    const std::optional<double> number = typedNumber(text);
    if (!number) return std::nullopt;
    return truncToInt32(*number - 1.0);
}

// ---- Value texts --------------------------------------------------------------------------------

bool PageEditor::bankDetailText(const BankDetailSource& source, char* text, std::size_t size) {
    Banks* store = bankStore();
    if (!source.table || !store) return false;
    const std::int32_t row = source.table->getActiveRow();
    if (row < 0) return false;
    const BankListPtr list = bankListCopy();
    if (!list) return false;
    if (!store->tryLock()) {
        // The slots are being written: the text stays, and the idle shows the rows again once
        // the store is free.
        bankListsChanged.testAndSet();
        return false;
    }
    std::string shown;
    bool found = false;
    const auto index = static_cast<std::size_t>(row);
    if (source.detail == BankDetail::BankName) {
        if (index < list->size()) {
            shown = (*list)[index].name;
            found = true;
        }
    } else if (source.bank >= 0 && static_cast<std::size_t>(source.bank) < list->size()) {
        const Bank& bank = (*list)[static_cast<std::size_t>(source.bank)];
        if (source.detail == BankDetail::PerformanceName) {
            if (index < bank.performances.size()) {
                const BankPerformance& entry = bank.performances[index];
                shown = entry.data.empty() ? "-" : entry.name;
                found = true;
            }
        } else if (index < bank.sounds.size()) {
            const BankSound& entry = bank.sounds[index];
            const bool filled = !entry.data.empty();
            found = true;
            switch (source.detail) {
                case BankDetail::SoundCategory:
                    if (filled)
                        shown = kSoundCategories[std::clamp(
                            entry.category, 0, std::int32_t(std::size(kSoundCategories)) - 1)];
                    break;
                case BankDetail::SoundLayers:
                    if (filled) shown = std::to_string(entry.layers);
                    break;
                case BankDetail::SoundHasFX:
                    if (filled && entry.hasFX) shown = kTickGlyph;
                    break;
                case BankDetail::SoundIsDrumKit:
                    if (filled && entry.isDrumKit) shown = kTickGlyph;
                    break;
                default:  // the name
                    shown = filled ? entry.name : "-";
                    break;
            }
        }
    }
    store->unlock();
    if (found) writeText(text, size, shown.c_str());
    return found;
}

void PageEditor::getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                         std::int32_t context, std::int32_t precision) {
    if (!text || size == 0) return;
    BankDetailSource source;
    if (bankDetailSource(tag, source)) {
        bankDetailText(source, text, size);
        return;
    }
    if (preferenceIndex(tag) >= 0) {
        if (const std::optional<bool> input = portSettingOf(tag))
            writeText(text, size, midiPortName(*input).c_str());
        else
            QorEd::getParameterDisplayText(tag, text, size, context, precision);
        return;
    }
    QorEd::getParameterDisplayText(tag, text, size, context, precision);
    if (!keepsCase(profile, tag)) toUpperInPlace(text);
}

// ---- Typed entry --------------------------------------------------------------------------------

void PageEditor::setNameFromText(std::int32_t nameTag, const char* text, bool send) {
    if (text) {
        // Cut to the device's length; what cannot be shown becomes a space.
        char name[DevicePlug::kNameLength + 1] = {};
        for (std::size_t i = 0; i < DevicePlug::kNameLength && text[i] != 0; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            name[i] = std::isprint(c) ? static_cast<char>(c) : ' ';
        }
        devicePlug->setName(nameTag, name);
        // The model sends nothing while received data or a saved state is being applied.
        if (send) devicePlug->markNameChanged(nameTag);
    }
    devicePlug->setParameterAutomated(nameTag, 0.0f);
}

void PageEditor::setParameterFromText(std::int32_t tag, const char* text) {
    if (!devicePlug) {
        QorEd::setParameterFromText(tag, text);
        return;
    }
    if (productValueFromText(tag, text)) return;
    // A text that stands for nothing leaves the value as it is.
    const auto setTyped = [&](const auto& typed) {
        if (typed) setPlain(tag, static_cast<float>(*typed));
    };
    const PageIdRun& layers = profile.layers;
    if (layers.contains(tag)) {
        const std::int32_t column = layers.column(tag);
        for (const NoteColumn& note : kLayerNoteColumns)
            if (note.column == column) return setTyped(typedNote(text, note.low, note.high));
    } else if (tag == profile.baseChannelParam) {
        const std::optional<double> typed = typedNumber(text);
        if (typed) setPlain(tag, static_cast<float>(std::clamp(truncToInt32(*typed - 1.0), 0, 15)));
        return;
    } else if (tag == profile.keyboardChanId) {
        return setTyped(typedChannel(text, profile.baseChannelWord));
    } else if (tag >= profile.layerName1 && tag < profile.layerName1 + kLayers) {
        return setNameFromText(tag, text, true);
    } else if (std::find(profile.objectNames.begin(), profile.objectNames.end(), tag) !=
               profile.objectNames.end()) {
        return setNameFromText(tag, text, tag != profile.drumKitNameTag);
    }
    QorEd::setParameterFromText(tag, text);
}

// ---- Save-default buttons -----------------------------------------------------------------------

void PageEditor::saveDefaultFile(std::int32_t tag, bool& saved, DumpObject object,
                                 const char* failure) {
    if (!saved) {
        saved = true;
        Bytes bytes;
        buildDump(object, bytes);
        // A failed write leaves the old file whole (the bytes go to a temporary file that
        // replaces it only once complete).
        if (!bytes.empty() &&
            !writeFileReplacing(defaultFilePath(object).c_str(), bytes.data(), bytes.size()))
            alert(failure);
    }
    devicePlug->setParameterAutomated(tag, 1.0f);
}

bool PageEditor::saveDefaultButtonPressed(CControl* control) {
    if (!control) return false;
    const std::int32_t tag = control->getTag();
    if (tag != profile.saveDefaultFirstTag && tag != profile.saveDefaultSoundTag) return false;
    if (!devicePlug) return true;
    if (tag == profile.saveDefaultFirstTag)
        saveDefaultFile(tag, defaultFirstSaved, profile.saveDefaultFirstObject,
                        profile.saveDefaultFirstFailure);
    else
        saveDefaultFile(tag, defaultSoundSaved, DumpObject::Sound, kSoundFailure);
    return true;
}
