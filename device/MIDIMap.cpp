/*
 * Routes incoming Control Change messages to plug-in parameters and keeps the assignments in the
 * registry. instance() hands out one loaded map per key, setLearnTarget arms a parameter, and
 * processMidiLearn offers each Control Change to learn() before it looks up the controller and
 * automates its parameter. Assignments travel between the atomic table and the stored JSON text
 * through formatTable and parseTable. One mutex guards the collection of maps, and another in each
 * map serialises its saves.
 */
#include "device/MIDIMap.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "core/GlobalPreferences.h"
#include "core/JsonText.h"
#include "core/ProcessStores.h"
#include "device/MidiMessages.h"
#include "kit/vst2/AudioEffect.h"

namespace {

std::string foldedKey(const char* keyPath) {
    std::string key = keyPath ? keyPath : "";
    // std::tolower is undefined for negative values other than EOF, so the cast to unsigned char
    // is needed for bytes above 127.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The status and data bytes of a MIDI record or a value record; false for other kinds.
bool midiBytesOf(const VstEvent* event, std::uint8_t (&bytes)[3]) {
    const unsigned char* record = reinterpret_cast<const unsigned char*>(event);
    std::size_t at = 0;
    if (event->type == kVstMidiType)
        at = offsetof(VstMidiEvent, midiData);
    else if (event->type == 7)
        at = offsetof(VstMidiEvent, midiData) - 4;
    else
        return false;
    for (std::size_t i = 0; i < 3; ++i) bytes[i] = record[at + i];
    return true;
}

}  // namespace

MIDIMap::MIDIMap(std::string keyPath, std::int32_t numParams)
    : keyPath_(std::move(keyPath)), numParams_(numParams) {
    // Zero is a valid parameter id, so the entries must start at -1 or every controller would
    // appear to drive parameter 0.
    for (auto& entry : table_) entry.store(-1);
}

namespace {

// Maps are never destroyed at process exit: process and host threads may still read them while
// the process exits. A module's exit frees them (core/ProcessStores.h).
std::mutex mapsMutex;
std::map<std::string, std::unique_ptr<MIDIMap>>* maps = nullptr;  // guarded by mapsMutex

void releaseMaps() {
    std::lock_guard lock(mapsMutex);
    delete maps;
    maps = nullptr;
}

}  // namespace

MIDIMap& MIDIMap::instance(const char* keyPath, std::int32_t numParams) {
    // Held through load(), so a second caller cannot receive a map whose entries are still unread.
    std::lock_guard lock(mapsMutex);
    if (maps == nullptr) {
        maps = new std::map<std::string, std::unique_ptr<MIDIMap>>();
        registerProcessStore(&releaseMaps);
    }
    std::unique_ptr<MIDIMap>& map = (*maps)[foldedKey(keyPath)];
    if (!map) {
        // The folded key serves only the lookup; the map keeps the first caller's spelling for its
        // registry path.
        map = std::make_unique<MIDIMap>(keyPath ? keyPath : "", numParams);
        map->load();
    }
    return *map;
}

void MIDIMap::load() {
    learnTarget_.store(-1);
    active_.store(true);
    char text[kMaxValueBytes];
    Table table;
    table.fill(-1);
    if (GlobalPreferences::readRegistryStringAt(keyPath_.c_str(), kValueName, text, sizeof text))
        table = parseTable(text, numParams_);
    for (std::size_t i = 0; i < table.size(); ++i) table_[i].store(table[i]);
}

void MIDIMap::save() const {
    std::lock_guard hold(saveLock_);
    GlobalPreferences::writeRegistryStringAt(keyPath_.c_str(), kValueName,
                                             formatTable(table()).c_str());
}

std::string MIDIMap::formatTable(const Table& table) {
    std::string text = "[";
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) text += ',';
        char number[16];
        // to_chars writes no terminating zero, so the returned end marks the length; the longest
        // value, -2147483648, needs 11 characters.
        const auto end = std::to_chars(number, number + sizeof number, table[i]).ptr;
        text.append(number, end);
    }
    text += ']';
    return text;
}

MIDIMap::Table MIDIMap::parseTable(std::string_view text, std::int32_t numParams) {
    Table table;
    table.fill(-1);
    std::size_t start = 0;
    while (start < text.size() && text[start] >= 1 && text[start] <= 32) ++start;
    const JsonPtr root = parseJson(text.substr(start));
    if (!root || !cJSON_IsArray(root.get())) return table;
    std::size_t i = 0;
    // The index advances for skipped elements too, which keeps position equal to controller
    // number: [5,"x",7] gives 5, -1 and 7 for controllers 0 to 2.
    for (const cJSON* item = root->child; item && i < table.size(); item = item->next, ++i) {
        if (!cJSON_IsNumber(item)) continue;
        const double value = item->valuedouble;
        // The negated form also rejects NaN, and the range test comes before the cast, which is
        // undefined for values an int32 cannot hold.
        if (!(value >= 0.0 && value < static_cast<double>(numParams)) || std::floor(value) != value)
            continue;
        table[i] = static_cast<std::int32_t>(value);
    }
    return table;
}

std::int32_t MIDIMap::parameterFor(std::int32_t controller) const {
    if (controller < 0 || controller >= kNumControllers) return -1;
    return table_[static_cast<std::size_t>(controller)].load();
}

MIDIMap::Table MIDIMap::table() const {
    Table table;
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = table_[i].load();
    return table;
}

std::int32_t MIDIMap::findController(std::int32_t id) const {
    // Unmapped entries hold -1, so without this a search for -1 would report the first free
    // controller.
    if (id == -1) return -1;
    for (std::int32_t cc = 0; cc < kNumControllers; ++cc)
        if (table_[static_cast<std::size_t>(cc)].load() == id) return cc;
    return -1;
}

void MIDIMap::unlearn(std::int32_t id) {
    clearEntriesOf(id);
    save();
}

void MIDIMap::clearEntriesOf(std::int32_t id) {
    for (auto& entry : table_) {
        // Set again for each entry, because a failed exchange overwrites it with the entry's
        // current value.
        std::int32_t expected = id;
        entry.compare_exchange_strong(expected, -1);
    }
}

void MIDIMap::setLearnTarget(std::int32_t id) {
    learnTarget_.store(isValidParam(id) ? id : -1);
}

bool MIDIMap::cancelLearnTarget(std::int32_t id) {
    // Exchanging -1 for -1 would succeed on a disarmed map and report a cancelled learn.
    if (id == -1) return false;
    return learnTarget_.compare_exchange_strong(id, -1);
}

bool MIDIMap::learn(std::int32_t controller) {
    std::int32_t target = learnTarget_.load();
    if (target == -1) return false;
    clearEntriesOf(target);
    table_[static_cast<std::size_t>(controller & 0x7F)].store(target);
    save();
    // Disarmed only now, so that whoever waits for the target to clear finds the new entry; a
    // learn armed for another parameter meanwhile stays armed.
    learnTarget_.compare_exchange_strong(target, -1);
    return true;
}

float MIDIMap::controllerValue(std::int32_t value) {
    // Two slopes meet at the centre: 64 gives 64 / 128 = 0.5, 65 gives 0.5 / 63 + 0.5, about
    // 0.508, and 127 gives 1.0.
    if (value < 65) return static_cast<float>(value) / 128.0f;
    return static_cast<float>(value - 64) * 0.5f / 63.0f + 0.5f;
}

void processMidiLearn(MIDIMap& map, const VstEvents* events, AudioEffect* plug) {
    if (!events) return;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = vstEventAt(events, i);
        std::uint8_t bytes[3];
        if (!event || !midiBytesOf(event, bytes) || (bytes[0] & 0xF0) != midi::kControlChange)
            continue;
        const std::int32_t controller = bytes[1] & 0x7F;
        // Learning comes first, so the message that teaches an assignment also moves the parameter
        // when the map is active.
        map.learn(controller);
        if (!map.isActive() || !plug) continue;
        if (const std::int32_t param = map.parameterFor(controller); param != -1)
            plug->setParameterAutomated(param, MIDIMap::controllerValue(bytes[2] & 0x7F));
    }
}
