// The rack's additions to the state document: the two insert-effect blocks with every program,
// and at the top level the links, names, layer waveforms, the dump bytes that carry no parameter
// and a version number. The first state load after construction may also ask the synthesizer for
// its current data ("On Load" settings).

#include <strings.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "core/QorGlobalPreferences.h"
#include "device/Plug.h"
#include "device/DeviceEditor.h"

namespace tobrace {
namespace {

// Positions inside a program record, not parameter ids: the performance block starts right after
// the device parameters and the sound block one block size later. Writing and reading share these
// two constants, so a change moves both sides together.
constexpr VstInt32 kPerformanceBlockPosition = kNumParams;
constexpr VstInt32 kSoundBlockPosition = kNumParams + kInsertFXBlockSize;
// Rounded up so that a partly filled last word counts: 3126 parameters fill 97 words and 22 bits
// of the 98th.
constexpr std::int32_t kLinkWords = (kNumParams + 31) / 32;  // 98

// An array element or member value as an integer, when it is a number that fits.
bool integerOf(const cJSON* item, std::int64_t& value) {
    // The range check must come before the cast, because converting a double that does not fit the
    // integer type is undefined. The limit also lies just under 2^53, so whole numbers up to it
    // are held exactly by a double. A null item fails the first test, so callers may pass the
    // result of a failed lookup.
    if (!cJSON_IsNumber(item) || !std::isfinite(item->valuedouble) ||
        std::fabs(item->valuedouble) > 9.0e15)
        return false;
    // The fraction is cut off towards zero: 3.9 gives 3 and -1.5 gives -1.
    value = static_cast<std::int64_t>(item->valuedouble);
    return true;
}

// Flags of 16 as the bits of one integer.
template <class Flags, class Load>
int flagBits(const Flags& flags, Load load) {
    // Element n becomes bit n, so flags 0 and 2 set give 1 + 4 = 5. readGroup in readRackMembers
    // takes the bits apart in the same order.
    int bits = 0;
    for (std::size_t n = 0; n < flags.size(); ++n)
        if (load(flags[n])) bits |= 1 << n;
    return bits;
}

void addByteArray(cJSON* parent, const char* name, const std::uint8_t* bytes, std::size_t count) {
    cJSON* array = cJSON_CreateArray();
    for (std::size_t i = 0; i < count; ++i)
        cJSON_AddItemToArray(array, cJSON_CreateNumber(bytes[i]));
    // A null name means that the parent is itself an array and the bytes become its next element,
    // which is how addByteRows nests its rows. Either way the parent owns the new array
    // afterwards.
    if (name)
        cJSON_AddItemToObject(parent, name, array);
    else
        cJSON_AddItemToArray(parent, array);
}

template <std::size_t N>
void addBytes(cJSON* parent, const char* name, const std::array<std::uint8_t, N>& bytes) {
    addByteArray(parent, name, bytes.data(), N);
}

template <std::size_t N, std::size_t M>
void addByteRows(cJSON* parent, const char* name,
                 const std::array<std::array<std::uint8_t, N>, M>& rows) {
    cJSON* array = cJSON_AddArrayToObject(parent, name);
    for (const auto& row : rows) addByteArray(array, nullptr, row.data(), N);
}

// Each byte is the low 8 bits of its element; missing elements give 0. A missing (or non-array)
// member leaves the bytes as they are.
void readByteArray(const cJSON* array, std::uint8_t* bytes, std::size_t count) {
    // The loop follows the wanted count and not the array's length, so surplus elements are
    // ignored and a short array is filled up with zeros.
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t value = 0;
        const cJSON* item = cJSON_GetArrayItem(array, static_cast<int>(i));
        // Masking keeps the low byte of out-of-range numbers: 256 gives 0 and -1 gives 255.
        bytes[i] = integerOf(item, value) ? static_cast<std::uint8_t>(value & 0xFF) : 0;
    }
}

template <std::size_t N>
void readBytes(const cJSON* root, const char* name, std::array<std::uint8_t, N>& bytes) {
    const cJSON* array = cJSON_GetObjectItem(root, name);
    if (cJSON_IsArray(array)) readByteArray(array, bytes.data(), N);
}

template <std::size_t N, std::size_t M>
void readByteRows(const cJSON* root, const char* name,
                  std::array<std::array<std::uint8_t, N>, M>& rows) {
    const cJSON* array = cJSON_GetObjectItem(root, name);
    if (!cJSON_IsArray(array)) return;
    // Once the outer array exists, every row is written: one that is missing or is no array
    // becomes zeros. Just a missing outer member keeps the old rows.
    for (std::size_t r = 0; r < M; ++r) {
        const cJSON* row = cJSON_GetArrayItem(array, static_cast<int>(r));
        if (cJSON_IsArray(row))
            readByteArray(row, rows[r].data(), N);
        else
            rows[r].fill(0);
    }
}

template <std::size_t N>
void readName(const cJSON* root, const char* name, char (&buffer)[N]) {
    // A member that is missing or is no string leaves the current name in place. The buffer is
    // taken as an array reference so that its real size reaches the copy.
    const cJSON* item = cJSON_GetObjectItem(root, name);
    if (cJSON_IsString(item)) vstCopyText(buffer, N, item->valuestring);
}

bool settingIsOn(const QorGlobalPreferences& prefs, const char* name) {
    // An unset preference counts as off. Case does not matter, so "on" and "ON" also match, but
    // "1" or "true" do not.
    const auto value = prefs.getString(name);
    return value && strcasecmp(value->c_str(), "On") == 0;
}

}  // namespace

// ---- Programs ----------------------------------------------------------------------------------

void Plug::writeProgramParameters(cJSON* object, VstInt32 program) {
    // The base class writes its part first and gets the program number unchecked; the range check
    // below guards just the access to the programs vector.
    PlugBaseJSON::writeProgramParameters(object, program);
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    const ProgramRecord& record = programs[static_cast<std::size_t>(program)];
    writeValueBlock(object, "ifxParameters", record, kPerformanceBlockPosition, kInsertFXBlockSize,
                    kIFXAlgo1Param1);
    writeValueBlock(object, "soundIfxParameters", record, kSoundBlockPosition, kInsertFXBlockSize,
                    kSIFXAlgo1Param1);
}

void Plug::readProgramParameters(const cJSON* object, VstInt32 program) {
    // Mirror of writeProgramParameters: member names, record positions and first ids must stay the
    // same in both, or saved effect values return to other parameters.
    PlugBaseJSON::readProgramParameters(object, program);
    if (program < 0 || program >= static_cast<VstInt32>(programs.size())) return;
    ProgramRecord& record = programs[static_cast<std::size_t>(program)];
    readValueBlock(object, "ifxParameters", record, kPerformanceBlockPosition, kInsertFXBlockSize,
                   kIFXAlgo1Param1);
    readValueBlock(object, "soundIfxParameters", record, kSoundBlockPosition, kInsertFXBlockSize,
                   kSIFXAlgo1Param1);
}

// ---- The document ------------------------------------------------------------------------------

JsonPtr Plug::makeStateJson(bool isPreset) {
    // The base class creates the document, and the rack members and then the editor's UI state are
    // added to that same tree.
    JsonPtr root = PlugBaseJSON::makeStateJson(isPreset);
    if (root) writeRackMembers(root.get());
    if (plugEd) plugEd->writeUiState(root.get(), isPreset);
    return root;
}

void Plug::writeRackMembers(cJSON* root) {
    cJSON* links = cJSON_AddArrayToObject(root, "parameterLinks");
    const std::vector<std::uint32_t> words = getLinkFlagBits(0, kNumParams);
    // The signed cast makes a word with bit 31 set a negative number, so 0xFFFFFFFF is written as
    // -1. readRackMembers converts it back to the same 32 bits.
    for (const std::uint32_t word : words)
        cJSON_AddItemToArray(links, cJSON_CreateNumber(static_cast<std::int32_t>(word)));
    const auto load = [](const std::uint8_t& flag) { return loadLinkFlag(flag); };
    cJSON_AddNumberToObject(root, "partLinkGroup", flagBits(partLinkGroup, load));
    cJSON_AddNumberToObject(root, "layerLinkGroup", flagBits(layerLinkGroup, load));
    cJSON_AddNumberToObject(root, "layerWaveformLinks", flagBits(layerWaveformLinks, load));

    // The position in the array carries the layer, so each layer needs an entry here, even when
    // its name is empty.
    cJSON* names = cJSON_AddArrayToObject(root, "layerNames");
    for (const auto& name : layerNameBufs)
        cJSON_AddItemToArray(names, cJSON_CreateString(name.data()));
    cJSON_AddStringToObject(root, "perfName", perfNameBuf);
    cJSON_AddStringToObject(root, "soundName", soundNameBuf);
    cJSON_AddStringToObject(root, "kitName", kitNameBuf);

    // Two layers playing the same wave give two members of the same name: order carries the
    // layer, not the name.
    cJSON* wavesObject = cJSON_AddObjectToObject(root, "waves");
    {
        // Held over the whole loop so that the name and code of a layer belong together.
        // layerWaveName takes the same lock.
        std::lock_guard guard(waveformLock);
        for (const LayerWaveform& wave : layerWaveforms)
            cJSON_AddItemToObject(wavesObject, wave.name.c_str(),
                                  cJSON_CreateNumber(static_cast<double>(wave.code())));
    }

    // The first eight bytes of soundCommon are stored as two members of four: bytes 0-3 as
    // soundReservedBytes and 4-7 as soundProgReservedBytes. readRackMembers joins them again.
    std::array<std::uint8_t, 4> soundBytes{}, programBytes{};
    std::copy_n(preservedBytes.soundCommon.begin(), 4, soundBytes.begin());
    std::copy_n(preservedBytes.soundCommon.begin() + 4, 4, programBytes.begin());
    addBytes(root, "soundReservedBytes", soundBytes);
    addBytes(root, "soundProgReservedBytes", programBytes);
    addByteRows(root, "layerReservedBytes", preservedBytes.soundLayer);
    addBytes(root, "perfReservedBytes", preservedBytes.performanceHeader);
    addByteRows(root, "partReservedBytes", preservedBytes.performancePart);
    addBytes(root, "ifxReservedBytes", preservedBytes.performanceEffects);
    cJSON_AddNumberToObject(root, "versionNumber", kVendorVersion);
}

JsonPtr Plug::parseState(std::string_view text, bool isPreset) {
    // Stays set through the parameters, the rack members and the editor's UI state, and drops only
    // after the last of them.
    restoringState = true;
    // Has to run before readRackMembers, since it would otherwise wipe the links just read. It
    // also runs when the text then fails to parse.
    clearAllLinks();
    JsonPtr tree = PlugBaseJSON::parseState(text, isPreset);
    if (tree) readRackMembers(tree.get());
    if (plugEd) plugEd->readUiState(tree.get(), isPreset);
    restoringState = false;
    return tree;
}

// Each member is handled on its own, and one that is missing or of the wrong type leaves the
// current data alone, so a document with only some of them still loads.
void Plug::readRackMembers(const cJSON* root) {
    if (const cJSON* links = cJSON_GetObjectItem(root, "parameterLinks"); cJSON_IsArray(links)) {
        std::vector<std::uint32_t> words;
        // Follows the sibling pointers instead of indexing, as an indexed lookup would walk the
        // list from its start for each word. Words beyond the 98 needed are dropped.
        for (const cJSON* item = links->child;
             item && static_cast<std::int32_t>(words.size()) < kLinkWords; item = item->next) {
            std::int64_t value = 0;
            // An element that is no number still adds a zero word, because skipping it would shift
            // all later flags by 32 parameters.
            words.push_back(integerOf(item, value) ? static_cast<std::uint32_t>(value) : 0u);
        }
        setLinkFlagsFromBits(words, 0, kNumParams);
    }
    const auto readGroup = [root](const char* name, auto& flags) {
        std::int64_t bits = 0;
        if (!integerOf(cJSON_GetObjectItem(root, name), bits)) return;
        // Every flag is stored, the clear ones too: a value of 5 sets flags 0 and 2 and clears the
        // rest.
        for (std::size_t n = 0; n < flags.size(); ++n)
            storeLinkFlag(flags[n], ((bits >> n) & 1) != 0);
    };
    readGroup("partLinkGroup", partLinkGroup);
    readGroup("layerLinkGroup", layerLinkGroup);
    readGroup("layerWaveformLinks", layerWaveformLinks);

    if (const cJSON* wavesObject = cJSON_GetObjectItem(root, "waves");
        cJSON_IsObject(wavesObject)) {
        std::lock_guard guard(waveformLock);
        // Members are matched to layers by their order alone, and the member's key becomes the
        // wave's name.
        std::size_t layer = 0;
        for (const cJSON* item = wavesObject->child; item && layer < layerWaveforms.size();
             item = item->next) {
            std::int64_t code = 0;
            if (!integerOf(item, code)) {
                ++layer;  // a member that is no wave code leaves its layer as it is
                continue;
            }
            LayerWaveform& wave = layerWaveforms[layer++];
            wave.name = item->string ? item->string : "";
            // The code holds the low half in bits 0-15 and the high half in bits 16-31: 65541
            // gives waveLo 5 and waveHi 1. findWaveName puts the halves together the same way.
            wave.waveLo = static_cast<std::int32_t>(code & 0xFFFF);
            wave.waveHi = static_cast<std::int32_t>((code >> 16) & 0xFFFF);
        }
    }
    if (const cJSON* names = cJSON_GetObjectItem(root, "layerNames"); cJSON_IsArray(names)) {
        std::size_t layer = 0;
        // The layer advances for an entry that is no string as well, so the names after it stay
        // with their own layers.
        for (const cJSON* item = names->child; item && layer < layerNameBufs.size();
             item = item->next, ++layer)
            if (cJSON_IsString(item))
                vstCopyText(layerNameBufs[layer].data(), kNameLength + 1, item->valuestring);
    }
    readName(root, "perfName", perfNameBuf);
    readName(root, "soundName", soundNameBuf);
    readName(root, "kitName", kitNameBuf);

    // Filled with the current bytes first, because readBytes leaves its target untouched when the
    // member is missing. Without this the copy back would replace those bytes with zeros.
    std::array<std::uint8_t, 4> soundBytes{}, programBytes{};
    std::copy_n(preservedBytes.soundCommon.begin(), 4, soundBytes.begin());
    std::copy_n(preservedBytes.soundCommon.begin() + 4, 4, programBytes.begin());
    readBytes(root, "soundReservedBytes", soundBytes);
    readBytes(root, "soundProgReservedBytes", programBytes);
    std::copy_n(soundBytes.begin(), 4, preservedBytes.soundCommon.begin());
    std::copy_n(programBytes.begin(), 4, preservedBytes.soundCommon.begin() + 4);
    readByteRows(root, "layerReservedBytes", preservedBytes.soundLayer);
    readBytes(root, "perfReservedBytes", preservedBytes.performanceHeader);
    readByteRows(root, "partReservedBytes", preservedBytes.performancePart);
    readBytes(root, "ifxReservedBytes", preservedBytes.performanceEffects);
}

// ---- Loading a chunk ---------------------------------------------------------------------------

VstInt32 Plug::setChunk(void* data, VstInt32 size, bool isPreset) {
    // The state is restored before any request goes out. A load during construction returns
    // without touching loadRequestsDone, so it does not use up the one chance; the first later
    // load swaps the flag to true, and the ones after it find it set.
    const VstInt32 result = PlugBaseJSON::setChunk(data, size, isPreset);
    // Only the first load after construction asks the device for its data, as the settings of
    // that moment say.
    if (constructing || loadRequestsDone.exchange(true)) return result;
    // The flag is already spent at this point, so a first load with no preferences, or with all
    // three settings off, still rules out requests on later loads.
    if (prefs) {
        if (settingIsOn(*prefs, "Send Sys Params On Load")) requestSystemDump();
        if (settingIsOn(*prefs, "Send Perf On Load")) requestPerformanceDump();
        if (settingIsOn(*prefs, "Send Sound On Load")) requestSoundDump();
    }
    return result;
}

}  // namespace tobrace
