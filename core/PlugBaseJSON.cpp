/*
 * Turns the plug-in's programs and snapshots into a JSON document and back, and hands that
 * document to the host as a chunk and to the default-state file. Writing runs from getChunk
 * through makeStateJson down to writeValueBlock; reading runs from setChunk through parseState and
 * applyStateJson down to readValueBlock. Both ends lean on defaultProgram: a value left out
 * because it equals its default is filled in from there on loading. The virtual hooks run between
 * these steps, so a derived class can write and read members of its own.
 */
#include "core/PlugBaseJSON.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "core/FileUtils.h"
#include "core/ParamNameRegistry.h"
#include "core/ZipEnvelope.h"
#include "platform/KnownFolders.h"

namespace {

// Numbers the instance tags of the process, so no two instances ever share a tag.
std::atomic<std::uint64_t> instanceSerial{0};

// A value read from JSON as the float the programs store (out-of-range numbers saturate).
float storedValue(double number) {
    // NaN would pass through the clamp unchanged, so it becomes 0 first. The clamp then keeps the
    // cast defined: 1e300 does not fit a float and is stored as FLT_MAX.
    if (std::isnan(number)) return 0.0f;
    return static_cast<float>(
        std::clamp(number, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// The number of a record's values from `first` on that `count` may cover.
VstInt32 clampedCount(const ProgramRecord& record, const ProgramRecord& defaults, VstInt32 first,
                      VstInt32 count) {
    if (first < 0 || count <= 0) return 0;
    const auto limit = std::min(record.values.size(), defaults.values.size());
    // Must come before the subtraction below, which is unsigned and would wrap. With 10 values in
    // both records, first 8 and count 5 give 2, while first 10 gives 0.
    if (static_cast<std::size_t>(first) >= limit) return 0;
    return static_cast<VstInt32>(std::min<std::size_t>(static_cast<std::size_t>(count),
                                                       limit - static_cast<std::size_t>(first)));
}

}  // namespace

PlugBaseJSON::PlugBaseJSON(audioMasterCallback audioMaster, VstInt32 numParams, VstInt32 uniqueId,
                           ParamInfo* paramTable, VstInt32 numProgramValues, VstInt32 numPrograms)
    : PlugBase(audioMaster, numPrograms, numParams, uniqueId, paramTable, numProgramValues) {
    // Has to be filled before any state is read or written: the shorter record sets the limit in
    // clampedCount, so an empty defaultProgram would reduce every block to nothing.
    defaultProgram = makeProgramRecord();
    // Tells the host to save state through getChunk and setChunk instead of parameter by
    // parameter.
    programsAreChunks();
    char tag[64];
    // The result of the atomic increment is used directly, so instances built on two threads at
    // once still get different numbers. The first tag of the process ends in "-1", the next in
    // "-2".
    std::snprintf(tag, sizeof tag, "%p-%llu", static_cast<void*>(this),
                  static_cast<unsigned long long>(++instanceSerial));
    instanceTag_ = tag;
}

PlugBaseJSON::~PlugBaseJSON() = default;

const ParamNameRegistry& PlugBaseJSON::paramNames() const {
    return paramNameRegistry();
}

// ---- Chunks ------------------------------------------------------------------------------------

VstInt32 PlugBaseJSON::getChunk(void** data, bool isPreset) {
    if (!data) return 0;
    *data = nullptr;
    JsonPtr tree = makeStateJson(isPreset);
    if (!tree) return 0;
    const std::string text = printJson(tree.get(), true);
    tree.reset();
    // From here on the pointer given out by an earlier call is no longer valid, even if this call
    // goes on to fail.
    chunkBuffer.clear();
    chunkSize = 0;
    // The text travels with its terminating zero, plain or inside the envelope.
    const std::size_t textSize = text.size() + 1;
    // An empty print means failure, and the size must fit the signed 32-bit answer.
    if (text.empty() || textSize > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max()))
        return 0;
    // setCompressionLevel stores its argument unchecked, so the upper limit is applied here: 12 is
    // used as 9. At 0 or less the buffer stays empty and the plain copy below fills it.
    if (compressionLevel > 0)
        chunkBuffer =
            ZipEnvelope::wrap(text.c_str(), textSize, std::min<VstInt32>(compressionLevel, 9));
    // An envelope that could not be made leaves the plain text as the answer.
    if (chunkBuffer.empty()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.c_str());
        chunkBuffer.assign(bytes, bytes + textSize);
    }
    // Checked again because an envelope can be larger than the text it holds, and the cast below
    // must not overflow.
    if (chunkBuffer.size() > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max())) {
        chunkBuffer.clear();
        return 0;
    }
    chunkSize = static_cast<VstInt32>(chunkBuffer.size());
    *data = chunkBuffer.data();
    return chunkSize;
}

VstInt32 PlugBaseJSON::setChunk(void* data, VstInt32 size, bool isPreset) {
    if (!data || size < 0) return 0;
    // Host data is outside input: the envelope is inflated with a cap, and nothing is read
    // beyond `size` bytes (plain text needs no terminating zero).
    std::optional<std::vector<char>> inflated;
    // Views either the host's bytes or the inflated ones, without copying. The inflated buffer is
    // declared outside the branch because it must outlive this view.
    std::string_view text;
    bool readable = true;
    if (ZipEnvelope::hasMagic(data, static_cast<std::size_t>(size))) {
        inflated = ZipEnvelope::unwrap(data, static_cast<std::size_t>(size), kMaxStateBytes);
        if (inflated)
            text = std::string_view(inflated->data(), inflated->size());
        else
            readable = false;  // a broken envelope is no state
    } else {
        text = std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    if (readable) parseState(text, isPreset);
    onStateChanged(true);
    return size;
}

// Decodes the bytes as setChunk and parseState do but applies nothing, so a change to the accepted
// formats has to be made in both places. The preset flag is ignored, since either form is a JSON
// object.
bool PlugBaseJSON::acceptsChunk(const void* data, VstInt32 size, bool) {
    if (!data || size < 0) return false;
    std::optional<std::vector<char>> inflated;
    std::string_view text;
    if (ZipEnvelope::hasMagic(data, static_cast<std::size_t>(size))) {
        inflated = ZipEnvelope::unwrap(data, static_cast<std::size_t>(size), kMaxStateBytes);
        if (!inflated) return false;
        text = std::string_view(inflated->data(), inflated->size());
    } else {
        text = std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    text = text.substr(0, text.find('\0'));
    const JsonPtr tree = parseJson(text);
    return cJSON_IsObject(tree.get());
}

void PlugBaseJSON::resume() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    // A chunk pointer the host still holds ends here.
    std::vector<std::uint8_t>().swap(chunkBuffer);
    chunkSize = 0;
    PlugBase::resume();
}

// ---- Writing -----------------------------------------------------------------------------------

JsonPtr PlugBaseJSON::makeStateJson(bool isPreset) {
    JsonPtr root(cJSON_CreateObject());
    if (!root) return nullptr;
    // Used by both forms. The hook runs after the parameters are in place and before the name is
    // added.
    const auto writeProgram = [this](cJSON* object, VstInt32 program) {
        writeProgramParameters(object, program);
        afterWriteProgram(object, program);
        if (program >= 0 && program < static_cast<VstInt32>(programs.size()))
            cJSON_AddStringToObject(
                object, "name",
                fieldText(programs[static_cast<std::size_t>(program)].name).c_str());
    };
    // The preset form puts "parameters" and "name" straight into the root, while the bank form
    // nests one object per program under "presets" and one per snapshot under "ab". The "presets"
    // array is what applyStateJson later tells them apart by.
    if (isPreset) {
        writeProgram(root.get(), curProgram);
        return root;
    }
    cJSON* presets = cJSON_AddArrayToObject(root.get(), "presets");
    for (VstInt32 i = 0; presets && i < static_cast<VstInt32>(programs.size()); ++i) {
        cJSON* element = cJSON_CreateObject();
        if (!element) return nullptr;
        // Attached before it is filled, so the root owns it and an early return further on frees
        // the whole tree.
        cJSON_AddItemToArray(presets, element);
        writeProgram(element, i);
    }
    cJSON* ab = cJSON_AddArrayToObject(root.get(), "ab");
    for (VstInt32 k = 0; ab && k < numABSlots(); ++k) {
        cJSON* element = cJSON_CreateObject();
        if (!element) return nullptr;
        cJSON_AddItemToArray(ab, element);
        writeABParameters(element, k);
        afterWriteAB(element, k);
    }
    return root;
}

void PlugBaseJSON::writeValueBlock(cJSON* object, const char* member, const ProgramRecord& record,
                                   VstInt32 first, VstInt32 count, VstInt32 firstId) {
    if (!object || !member) return;
    count = clampedCount(record, defaultProgram, first, count);
    const float* values = record.values.data() + first;
    const float* defaults = defaultProgram.values.data() + first;
    // The comparison is by bits, so -0.0 against a default of 0.0 does not count as equal. Such a
    // block goes on to the loop, which skips the value and leaves an empty object; that reads back
    // as the defaults too.
    if (std::memcmp(values, defaults, sizeof(float) * static_cast<std::size_t>(count)) == 0) {
        cJSON_AddStringToObject(object, member, "default");
        return;
    }
    cJSON* block = cJSON_AddObjectToObject(object, member);
    if (!block) return;
    for (VstInt32 k = 0; k < count; ++k) {
        // The difference is taken in float, as the values are stored, and judged in double.
        if (static_cast<double>(std::fabs(values[k] - defaults[k])) < 1e-9) continue;
        // Every parameter is meant to have a name; one without cannot be written.
        const char* name = paramNames().nameForId(firstId + k);
        if (!name) continue;
        // With defaults 0.5 and 0.5 and values 0.5 and 0.25, only the second is written, under its
        // name, as 0.25.
        cJSON_AddNumberToObject(block, name, static_cast<double>(values[k]));
    }
}

void PlugBaseJSON::writeProgramParameters(cJSON* object, VstInt32 program) {
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    writeValueBlock(object, "parameters", programs[static_cast<std::size_t>(program)], 0, numParams,
                    0);
}

void PlugBaseJSON::writeABParameters(cJSON* object, VstInt32 slot) {
    if (slot < 0 || slot >= numABSlots()) return;
    writeValueBlock(object, "parameters", abSlots[static_cast<std::size_t>(slot)], 0, numParams, 0);
}

void PlugBaseJSON::afterWriteProgram(cJSON*, VstInt32) {}
void PlugBaseJSON::afterWriteAB(cJSON*, VstInt32) {}

// ---- Reading -----------------------------------------------------------------------------------

JsonPtr PlugBaseJSON::parseState(std::string_view text, bool isPreset) {
    // Plain text ends at its first zero byte.
    text = text.substr(0, text.find('\0'));
    JsonPtr tree = parseJson(text);
    // Only an object can be a state document; anything else is left alone, like non-JSON.
    if (!cJSON_IsObject(tree.get())) return nullptr;
    // Runs before anything is applied, so an override sees the document while the object still
    // holds its old state.
    afterParse(tree.get());
    applyStateJson(tree.get(), isPreset);
    return tree;
}

void PlugBaseJSON::applyStateJson(const cJSON* tree, bool isPreset) {
    if (!cJSON_IsObject(tree)) return;
    const cJSON* presets = jsonArrayMember(tree, "presets");
    // Elements that are not objects are skipped: their program or snapshot stays as it was.
    const auto readCurrentProgram = [this, tree, presets] {
        if (const cJSON* name = jsonStringMember(tree, "name")) setProgramName(name->valuestring);
        // A bank loaded as a preset supplies its first element. An empty "presets" array gives
        // null here, which the reader takes as no parameters at all and so sets the program to its
        // defaults.
        const cJSON* source = presets ? cJSON_GetArrayItem(presets, 0) : tree;
        if (source && !cJSON_IsObject(source)) return;
        readProgramParameters(source, curProgram);
        afterReadProgram(source, curProgram);
    };
    if (isPreset) {
        readCurrentProgram();
        setProgram(curProgram);
        return;
    }

    // Stays set through the whole bank load, setProgram and the snapshots included. A return added
    // before the end would leave it on.
    applyingProgram = true;
    if (presets) {
        VstInt32 i = 0;
        for (const cJSON* element = presets->child; element && i < numPrograms;
             element = element->next, ++i) {
            // The continue still advances i, so later elements keep their own program: in [object,
            // 5, object] the third one goes to program 2.
            if (!cJSON_IsObject(element)) continue;
            if (const cJSON* name = jsonStringMember(element, "name"))
                setProgramNameIndexed(name->valuestring, i);
            readProgramParameters(element, i);
            afterReadProgram(element, i);
        }
    } else {
        readCurrentProgram();
    }
    // Selected again only after its record is filled, and before the snapshots, because the
    // fallback below stores the current state into them.
    setProgram(curProgram);
    if (const cJSON* ab = jsonArrayMember(tree, "ab")) {
        VstInt32 k = 0;
        for (const cJSON* element = ab->child; element && k < numABSlots();
             element = element->next, ++k) {
            if (!cJSON_IsObject(element)) continue;
            readABParameters(element, k);
            afterReadAB(element, k);
        }
    } else if (presets) {
        // A bank written before snapshots existed: every snapshot starts as the current state.
        for (VstInt32 k = 0; k < numABSlots(); ++k) storeABSlot(k);
    }
    applyingProgram = false;
}

void PlugBaseJSON::readValueBlock(const cJSON* object, const char* member, ProgramRecord& record,
                                  VstInt32 first, VstInt32 count, VstInt32 firstId,
                                  std::span<const NameAlias> aliases) {
    count = clampedCount(record, defaultProgram, first, count);
    // Resetting first is what makes omitted values come back as defaults instead of keeping what
    // was loaded before.
    std::copy_n(defaultProgram.values.begin() + first, count, record.values.begin() + first);
    // Anything but an object ("default", a missing member, another type) leaves the defaults.
    const cJSON* block = jsonObjectMember(object, member);
    if (!block) return;
    for (const cJSON* item = block->child; item; item = item->next) {
        if (!cJSON_IsNumber(item) || !item->string) continue;
        const auto alias = std::find_if(aliases.begin(), aliases.end(), [item](const auto& a) {
            return std::strcmp(a.name, item->string) == 0;
        });
        // An alias wins over the registry, so an old name still loads even if the registry knows
        // it under another id. When a key occurs twice, the later one stays.
        const VstInt32 id =
            alias != aliases.end() ? alias->id : paramNames().idForName(item->string);
        // Ids are turned into positions relative to the block: with first 10, firstId 200 and
        // count 4, id 202 lands at position 12 and id 204 is skipped.
        if (id < firstId || id - firstId >= count) continue;
        record.values[static_cast<std::size_t>(first + (id - firstId))] =
            filterLoadedValue(id, storedValue(item->valuedouble));
    }
}

void PlugBaseJSON::readProgramParameters(const cJSON* object, VstInt32 program) {
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    readValueBlock(object, "parameters", programs[static_cast<std::size_t>(program)], 0, numParams,
                   0);
}

void PlugBaseJSON::readABParameters(const cJSON* object, VstInt32 slot) {
    if (slot < 0 || slot >= numABSlots()) return;
    readValueBlock(object, "parameters", abSlots[static_cast<std::size_t>(slot)], 0, numParams, 0);
}

void PlugBaseJSON::afterReadProgram(const cJSON*, VstInt32) {}
void PlugBaseJSON::afterReadAB(const cJSON*, VstInt32) {}
void PlugBaseJSON::afterParse(const cJSON*) {}

// An override receives a finite float, as storedValue has already run, but its result is stored
// without another check.
float PlugBaseJSON::filterLoadedValue(VstInt32, float value) {
    return value;
}

// ---- Headers -----------------------------------------------------------------------------------

JsonPtr PlugBaseJSON::makeHeaderJson() {
    JsonPtr header(cJSON_CreateObject());
    if (!header) return nullptr;
    char text[256] = "";
    cJSON_AddStringToObject(header.get(), "plug", instanceTag_.c_str());
    getVendorString(text, sizeof text);
    cJSON_AddStringToObject(header.get(), "brandname", text);
    // Cleared before each call, so a getter that writes nothing yields an empty text and not the
    // previous one.
    text[0] = '\0';
    getEffectName(text, sizeof text);
    cJSON_AddStringToObject(header.get(), "plugname", text);
    text[0] = '\0';
    getProgramName(text, sizeof text);
    cJSON_AddStringToObject(header.get(), "progname", text);
    return header;
}

bool PlugBaseJSON::isOwnHeader(const cJSON* object) {
    // Only the instance identity counts: data from another instance of the same product (same
    // vendor, product and program names) is not ours.
    const cJSON* plug = jsonStringMember(object, "plug");
    return plug && instanceTag_ == plug->valuestring;
}

void PlugBaseJSON::setCompressionLevel(VstInt32 level) {
    compressionLevel = level;
}

// ---- The default-state file ------------------------------------------------------------------

bool PlugBaseJSON::ensureDefaultFileFolder() {
    const std::string path = nativePath(getDefaultStatePath());
    std::size_t slash = path.size();
    while (slash > 0 && !platform::isPathSeparator(path[slash - 1])) --slash;
    // The scan stops just past the last separator: "/a/b.json" gives 3, and the folder becomes
    // "/a" once the separator is dropped. "b.json" gives 0 and "/b.json" gives 1, which leave
    // nothing to create.
    if (slash <= 1) return true;  // no folder part, or the root
    --slash;
    return !platform::createFolderChain(path.substr(0, slash));
}

bool PlugBaseJSON::defaultStateFileExists() {
    FILE* f = fopenUtf8(getDefaultStatePath(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

void PlugBaseJSON::writeDefaultStateFileIfMissing() {
    // The order matters: no folder is made when the file is already there. A true answer from
    // ensureDefaultFileFolder means there is no folder to write into.
    if (defaultStateFileExists() || ensureDefaultFileFolder()) return;
    void* data = nullptr;
    const VstInt32 size = getChunk(&data, false);
    if (size <= 0 || !data) return;
    // Written beside the target and renamed over it, so a failed write leaves no half file.
    if (!writeFileReplacing(getDefaultStatePath(), data, static_cast<std::size_t>(size))) {
        queueFileAccessAlert(getDefaultStatePath(), true);
    }
}
