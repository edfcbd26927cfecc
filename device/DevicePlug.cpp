// The device model mechanics both products share; DevicePlug.h describes them.

#if defined(__SANITIZE_THREAD__)
// The lock-free queue orders some of its accesses with fences, which ThreadSanitizer does not
// model; g++ warns about every one of them.
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "device/DevicePlug.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

#include "core/QorGlobalPreferences.h"
#include "core/ValueCurve.h"
#include "device/DeviceEditor.h"
#include "device/DeviceTexts.h"
#include "device/MIDIMap.h"
#include "device/MidiMessages.h"
#include "device/SysexSender.h"

namespace {

using namespace midi;

// The flag words handed out by getLinkFlagBits and read by setLinkFlagsFromBits share this layout:
// id 37 is bit 5 of word 1.
constexpr std::int32_t kFlagsPerWord = 32;
constexpr std::int32_t kBaseChannelValue = 16;  // a channel parameter's value for the base channel
// Lies outside the -8192 to 8191 that sendKeyboardController clamps to, so the first real pitch
// bend can never look like a repeat.
constexpr std::int32_t kNoPitchBendSent = -10000;
// Outside the 0 to 127 of a controller value, for the same reason.
constexpr std::int32_t kNoControllerSent = -1;

// atomic_ref needs a non-const object, hence the cast; nothing is written through it. The relaxed
// load gives a whole value but no ordering: a sender gets that from the dirty bit's release and
// acquire.
float loadRelaxed(const float& value) {
    return std::atomic_ref<float>(const_cast<float&>(value)).load(std::memory_order_relaxed);
}

// The bit of the id inside its 64-bit word; the word itself is id / 64, so id 130 is bit 2 of word
// 2. The id must not be negative, because a negative shift is undefined; the callers check
// validParam first.
std::uint64_t dirtyBit(std::int32_t id) {
    return std::uint64_t{1} << (id % 64);
}

// Clamps instead of masking, so a value too large stays at the top: 200 becomes 127, where a mask
// would give 72. The result always has its high bit clear, as a MIDI data byte must.
std::uint8_t dataByte(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 127));
}

// A negative count adds nothing, just as nameEntry skips such a run; the two must agree, or the
// positions nameEntry computes would run past the end of names.
std::size_t countNames(std::span<const DeviceTagRun> runs) {
    std::size_t count = 0;
    for (const DeviceTagRun& run : runs) count += static_cast<std::size_t>(std::max(run.count, 0));
    return count;
}

}  // namespace

// Every table is sized once from the product's description, and the index checks elsewhere rely on
// those sizes. The dirty set rounds up to whole 64-bit words: 130 parameters need (130 + 63) / 64
// = 3 of them.
DevicePlug::DevicePlug(audioMasterCallback hostCallback, const DeviceModelProduct& product,
                       VstInt32 uniqueId, ParamInfo* paramTable, VstInt32 numProgramValues,
                       bool scratchModel)
    : PlugBaseJSON(hostCallback, product.numParams, uniqueId, paramTable, numProgramValues),
      scratch(scratchModel),
      layerWaveforms(static_cast<std::size_t>(product.layerParams.count)),
      parameterLinks(static_cast<std::size_t>(product.numParams), 0),
      layerLinkGroup(static_cast<std::size_t>(product.layerParams.count), 0),
      layerWaveformLinks(static_cast<std::size_t>(product.layerParams.count), 0),
      product_(product),
      names(countNames(product.nameTags)),
      dirtyParams(static_cast<std::size_t>((product.numParams + 63) / 64)),
      systemEditOpen(static_cast<std::size_t>(product.numSystemParams)),
      waveformChanged(static_cast<std::size_t>(product.layerParams.count)) {
    // Atomics can be neither copied nor moved, so the vector cannot be resized in place; one of
    // the right size is built, its flags zero, and swapped in.
    std::vector<std::atomic<std::uint8_t>>(names.size()).swap(nameChanged);
    // Nothing was sent yet: the first value of every controller goes out.
    lastControllerSent[0] = kNoPitchBendSent;
    // Starts at 1 because slot 0 is the pitch bend, which has its own start value.
    for (std::size_t i = 1; i < lastControllerSent.size(); ++i)
        lastControllerSent[i] = kNoControllerSent;
}

DevicePlug::~DevicePlug() = default;

// ---- Values ------------------------------------------------------------------------------------

float DevicePlug::storedPlain(std::int32_t id) const {
    // An id that is no parameter reads as 0, so callers may pass a tag without checking it first.
    return validParam(id) ? loadRelaxed(params[static_cast<std::size_t>(id)].value) : 0.0f;
}

float DevicePlug::storedNormalized(std::int32_t id) const {
    return validParam(id) ? loadRelaxed(params[static_cast<std::size_t>(id)].normalized) : 0.0f;
}

// ---- The dirty set -----------------------------------------------------------------------------

bool DevicePlug::isParamDirty(std::int32_t id) const {
    if (!validParam(id)) return false;
    return (dirtyParams[static_cast<std::size_t>(id / 64)].load(std::memory_order_acquire) &
            dirtyBit(id)) != 0;
}

void DevicePlug::markParamDirty(std::int32_t id) {
    if (!validParam(id)) return;
    // Release: a sender that takes the bit also sees the value stored before it.
    dirtyParams[static_cast<std::size_t>(id / 64)].fetch_or(dirtyBit(id),
                                                            std::memory_order_release);
}

// Clears the bit and reads its old state in one atomic step, so of two threads taking the same id
// only one gets true. The caller reads the value after taking the bit: a change made later sets
// the bit again and is sent in its turn, whereas reading first could lose it.
bool DevicePlug::takeDirtyParam(std::int32_t id) {
    if (!validParam(id)) return false;
    const std::uint64_t bit = dirtyBit(id);
    return (dirtyParams[static_cast<std::size_t>(id / 64)].fetch_and(~bit,
                                                                     std::memory_order_acq_rel) &
            bit) != 0;
}

// Searches the ids in a circle from `from` and takes the first dirty one that may be sent, or
// returns -1 after one full round. A caller that continues after the id it last got serves all
// parameters in turn, so a parameter that keeps changing cannot starve the others.
std::int32_t DevicePlug::takeNextDirtyParam(std::int32_t from) {
    const std::int32_t count = product_.numParams;
    if (count <= 0) return -1;
    // The remainder of a negative number is negative in C++, so count is added before the second
    // remainder: with 130 parameters, -1 starts at 129 and 130 starts at 0.
    const std::int32_t start = ((from % count) + count) % count;
    // These ids are passed over but stay dirty: the product's own exceptions, and system
    // parameters whose edit is still open, which a later scan finds once the edit has been closed.
    const auto skipped = [this](std::int32_t id) {
        const auto& ids = product_.scanSkippedIds;
        return std::find(ids.begin(), ids.end(), id) != ids.end() || isSystemEditOpen(id);
    };
    for (std::int32_t i = 0; i < count;) {
        const std::int32_t id = (start + i) % count;
        const std::uint64_t word =
            dirtyParams[static_cast<std::size_t>(id / 64)].load(std::memory_order_acquire);
        // The shift drops the ids below this one in the word; if the scan began in the middle of a
        // word, they are reached at the end of the round. With 130 parameters and id 128 clean,
        // the step is min(64, 2) = 2, which lands on id 0.
        if ((word >> (id % 64)) == 0) {
            // Nothing dirty from here to the end of the word (or of the ids, which wrap to 0).
            i += std::min(64 - id % 64, count - id);
            continue;
        }
        // The skip test must come first, since taking clears the bit and would lose the change of
        // a skipped id. The take can still fail when another thread got the bit after the word was
        // loaded; the scan then just moves on.
        if (!skipped(id) && takeDirtyParam(id)) return id;
        ++i;
    }
    return -1;
}

bool DevicePlug::isSystemEditOpen(std::int32_t id) const {
    return isSystemParam(id) && systemEditOpen[static_cast<std::size_t>(id)].load() != 0;
}

void DevicePlug::setSystemEditOpen(std::int32_t id, bool open) {
    if (isSystemParam(id)) systemEditOpen[static_cast<std::size_t>(id)] = open ? 1 : 0;
}

// ---- Links -------------------------------------------------------------------------------------

bool DevicePlug::loadLinkFlag(const std::uint8_t& flag) {
    // The flags are plain bytes, so access shared between threads goes through atomic_ref here and
    // in storeLinkFlag. Relaxed order is enough, as a flag announces no other data.
    return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(flag))
               .load(std::memory_order_relaxed) != 0;
}

void DevicePlug::storeLinkFlag(std::uint8_t& flag, bool linked) {
    std::atomic_ref<std::uint8_t>(flag).store(linked ? 1 : 0, std::memory_order_relaxed);
}

// Accepts two kinds of tag: a parameter id, looked up in parameterLinks, and a layer's waveform
// tag, whose offset from layerWaveformTag is the layer. Any other tag counts as not linked.
bool DevicePlug::isParamLinked(std::int32_t id) const {
    if (validParam(id)) return loadLinkFlag(parameterLinks[static_cast<std::size_t>(id)]);
    if (isLayerWaveformTag(id))
        return loadLinkFlag(
            layerWaveformLinks[static_cast<std::size_t>(id - product_.layerWaveformTag)]);
    return false;
}

void DevicePlug::setParamLinked(std::int32_t id, bool linked) {
    if (validParam(id))
        storeLinkFlag(parameterLinks[static_cast<std::size_t>(id)], linked);
    else if (isLayerWaveformTag(id))
        storeLinkFlag(layerWaveformLinks[static_cast<std::size_t>(id - product_.layerWaveformTag)],
                      linked);
}

// A layer beyond the current number of layers reads as not linked although its flag is kept: with
// two layers in use, only layers 0 and 1 can return true. LayerLinkView::groupLinked reads the
// stored flag without this limit.
bool DevicePlug::getLayerLinkGroup(std::int32_t layer) const {
    return isLayerIndex(layer) && layer < truncToInt32(storedPlain(product_.numLayersParam)) &&
           loadLinkFlag(layerLinkGroup[static_cast<std::size_t>(layer)]);
}

void DevicePlug::clearAllLinks() {
    for (auto* flags : {&parameterLinks, &layerLinkGroup, &layerWaveformLinks})
        for (std::uint8_t& flag : *flags) storeLinkFlag(flag, false);
}

// Packs the link flags of the ids from first up to, but not including, last. Bits sit at the place
// of the absolute id, not relative to first: for 40 to 70 there are 69 / 32 + 1 = 3 words, word 0
// stays zero and id 40 is bit 8 of word 1. An empty range gives no words.
std::vector<std::uint32_t> DevicePlug::getLinkFlagBits(std::int32_t first,
                                                       std::int32_t last) const {
    first = std::max(first, 0);
    last = std::min<std::int32_t>(last, product_.numParams);
    if (last <= first) return {};
    std::vector<std::uint32_t> words(static_cast<std::size_t>((last - 1) / kFlagsPerWord + 1), 0);
    for (std::int32_t id = first; id < last; ++id)
        if (loadLinkFlag(parameterLinks[static_cast<std::size_t>(id)]))
            words[static_cast<std::size_t>(id / kFlagsPerWord)] |= 1u << (id % kFlagsPerWord);
    return words;
}

// The inverse of getLinkFlagBits, with the same absolute bit places. Inside the range a zero bit
// removes the link; ids outside the range, or past the last word given, keep the flag they had.
void DevicePlug::setLinkFlagsFromBits(std::span<const std::uint32_t> words, std::int32_t first,
                                      std::int32_t last) {
    first = std::max(first, 0);
    last = std::min<std::int32_t>(last, product_.numParams);
    for (std::int32_t id = first; id < last; ++id) {
        const auto word = static_cast<std::size_t>(id / kFlagsPerWord);
        if (word >= words.size()) break;  // ids only grow, and so do their words
        storeLinkFlag(parameterLinks[static_cast<std::size_t>(id)],
                      ((words[word] >> (id % kFlagsPerWord)) & 1u) != 0);
    }
}

// The extra validParam test matters: isParamLinked alone would also answer for a layer's waveform
// tag, which this view reaches through waveformLinked.
bool DevicePlug::LayerLinkView::parameterLinked(std::int32_t id) const {
    return plug_.validParam(id) && plug_.isParamLinked(id);
}

void DevicePlug::LayerLinkView::setParameterLinked(std::int32_t id, bool linked) {
    if (plug_.validParam(id)) plug_.setParamLinked(id, linked);
}

// Reports the flag as stored, even for a layer that is not in use at the moment.
bool DevicePlug::LayerLinkView::groupLinked(int index) const {
    return plug_.isLayerIndex(index) &&
           loadLinkFlag(plug_.layerLinkGroup[static_cast<std::size_t>(index)]);
}

void DevicePlug::LayerLinkView::setGroupLinked(int index, bool linked) {
    if (plug_.isLayerIndex(index))
        storeLinkFlag(plug_.layerLinkGroup[static_cast<std::size_t>(index)], linked);
}

bool DevicePlug::LayerLinkView::waveformLinked(int layer) const {
    return plug_.isLayerIndex(layer) &&
           loadLinkFlag(plug_.layerWaveformLinks[static_cast<std::size_t>(layer)]);
}

void DevicePlug::LayerLinkView::setWaveformLinked(int layer, bool linked) {
    if (plug_.isLayerIndex(layer))
        storeLinkFlag(plug_.layerWaveformLinks[static_cast<std::size_t>(layer)], linked);
}

// ---- Names -------------------------------------------------------------------------------------

const DevicePlug::DeviceName* DevicePlug::nameEntry(std::int32_t tag) const {
    // The runs lie end to end in names, and position is where the current run starts. With runs of
    // 3 tags from 100 and 4 tags from 200, tag 201 is entry 3 + 1 = 4. A tag in no run has no
    // entry and gives null.
    std::size_t position = 0;
    for (const DeviceTagRun& run : product_.nameTags) {
        if (run.count <= 0) continue;
        // Comparing the distance from the run's start avoids forming first + count, which could
        // overflow.
        if (tag >= run.first && tag - run.first < run.count)
            return &names[position + static_cast<std::size_t>(tag - run.first)];
        position += static_cast<std::size_t>(run.count);
    }
    return nullptr;
}

// Shares the const search. Casting const away is allowed because this object is not const here.
DevicePlug::DeviceName* DevicePlug::nameEntry(std::int32_t tag) {
    return const_cast<DeviceName*>(std::as_const(*this).nameEntry(tag));
}

// Never null: a tag without a name gives an empty text. Otherwise the pointer leads into the store
// itself, so the text changes under the caller when the name is set again.
const char* DevicePlug::nameOf(std::int32_t tag) const {
    const DeviceName* entry = nameEntry(tag);
    return entry ? entry->text : "";
}

// Stores the text cut to the entry's size, null as an empty name. False means the tag has no name,
// and nothing was written.
bool DevicePlug::setName(std::int32_t tag, const char* text) {
    char* buffer = nameBuffer(tag);
    if (!buffer) return false;
    vstCopyText(buffer, kNameLength + 1, text ? text : "");
    return true;
}

// ---- Layer waveforms ---------------------------------------------------------------------------

namespace {

// The name counts as well as the two numbers, so a waveform that only got another name is still
// stored by applyLayerWaveform. storeLayerWaveform, in contrast, reports a change by code alone.
bool sameWaveform(const LayerWaveform& a, const LayerWaveform& b) {
    return a.waveLo == b.waveLo && a.waveHi == b.waveHi && a.name == b.name;
}

}  // namespace

// Returns a copy made under the lock, so the numbers and the name belong together even while
// another thread stores a new waveform. The layer wraps instead of failing: with 8 layers, -1
// reads layer 7 and 8 reads layer 0.
LayerWaveform DevicePlug::getLayerWaveform(std::int32_t layer) const {
    const std::int32_t count = product_.layerParams.count;
    if (count <= 0) return {};
    std::lock_guard guard(waveformLock);
    return layerWaveforms[static_cast<std::size_t>(((layer % count) + count) % count)];
}

// Reads and clears in one step, so a change marked right after this call is kept for the next one.
bool DevicePlug::takeWaveformChanged(std::int32_t layer) {
    if (!isLayerIndex(layer)) return false;
    return waveformChanged[static_cast<std::size_t>(layer)].exchange(0) != 0;
}

// Brings an open editor up to date after a dump: the two flags ask for the lists and links, then
// each name, waveform and the insert effect link is announced by its tag. The names pass 0 because
// the tag alone says what changed.
void DevicePlug::showReceivedDump() {
    DeviceEditor* editor = plugEd;
    if (!editor) return;
    editor->bankListsChanged.testAndSet();
    editor->linkDisplayChanged.testAndSet();
    for (const DeviceTagRun& run : product_.nameTags)
        for (std::int32_t i = 0; i < run.count; ++i) editor->setParameter(run.first + i, 0.0f);
    for (std::int32_t layer = 0; layer < product_.layerParams.count; ++layer)
        editor->setParameter(product_.layerWaveformTag + layer,
                             static_cast<float>(getLayerWaveform(layer).code()));
    if (product_.linkIFXTag >= 0)
        editor->setParameter(product_.linkIFXTag, isInsertFXLinked() ? 1.0f : 0.0f);
}

void DevicePlug::deviceIdMoved() {
    if (plugEd) {
        plugEd->bankListsChanged.testAndSet();
        plugEd->bankTableChanged.testAndSet();
    }
}

std::string DevicePlug::findWaveName(std::int32_t waveLo, std::int32_t waveHi) const {
    // The leading colons are needed: without them the member would call itself instead of the free
    // function.
    return ::findWaveName(waves.get(), waveLo, waveHi);
}

void DevicePlug::markWaveformChanged(std::int32_t layer) {
    if (isLayerIndex(layer)) waveformChanged[static_cast<std::size_t>(layer)] = 1;
}

// The caller must have checked the layer. Comparing and storing happen under one lock, so the
// answer fits the value that was really replaced. A new name alone is stored but returns false,
// since the code is the same.
bool DevicePlug::storeLayerWaveform(std::int32_t layer, const LayerWaveform& waveform) {
    std::lock_guard guard(waveformLock);
    LayerWaveform& stored = layerWaveforms[static_cast<std::size_t>(layer)];
    const bool changed = stored.code() != waveform.code();
    stored = waveform;
    return changed;
}

// Sets a layer's waveform as an edit: undo entry, store, then setParameter for links and editor,
// then the mark for sending. True means the layer was marked to be sent, not that it changed;
// choosing the same waveform again skips the undo and the store but is still marked.
bool DevicePlug::applyLayerWaveform(std::int32_t layer, LayerWaveform waveform) {
    if (!isLayerIndex(layer)) return false;
    const std::int32_t tag = product_.layerWaveformTag + layer;
    const LayerWaveform previous = getLayerWaveform(layer);
    if (!sameWaveform(previous, waveform)) {
        // A received dump replaces the whole sound and clears the history; its waveforms are
        // no edits of their own.
        if (!applyingDump.load()) {
            // An undo entry holds a float, which cannot carry every 32-bit code exactly, so the
            // code is exchanged for a token that restoreLayerWaveform turns back. Without a token
            // the edit goes ahead but cannot be undone.
            if (const auto token = waveCodeTokens.tokenFor(previous.code())) {
                pushUndoEntry(tag, *token);
                // A new edit makes the steps to redo obsolete; during an undo they must survive.
                if (!undoing) clearRedoStack();
            }
        }
        storeLayerWaveform(layer, waveform);
    }
    setParameter(tag, 0.0f);  // the waveform links and the editor
    if (!echoToDevice.load() || restoringState.load()) return false;
    markWaveformChanged(layer);
    return true;
}

// Copies the waveform of a linked layer to every other linked layer: with 0, 2 and 3 linked, a
// change of 2 reaches 0 and 3 and leaves 1 alone. It stores directly instead of through
// applyLayerWaveform, so the copies push no undo entries here. True when at least one copy was
// marked for sending.
bool DevicePlug::propagateWaveformLinks(std::int32_t layer) {
    if (!isLayerIndex(layer) || !loadLinkFlag(layerWaveformLinks[static_cast<std::size_t>(layer)]))
        return false;
    const LayerWaveform source = getLayerWaveform(layer);
    bool marked = false;
    for (std::int32_t other = 0; other < product_.layerParams.count; ++other) {
        if (other == layer || !loadLinkFlag(layerWaveformLinks[static_cast<std::size_t>(other)]))
            continue;
        // The store must stay the left operand: with the echo off the copy still has to happen,
        // only the mark is left out.
        if (storeLayerWaveform(other, source) && echoToDevice.load()) {
            markWaveformChanged(other);
            marked = true;
        }
        if (editor) editor->setParameter(product_.layerWaveformTag + other, 0.0f);
    }
    return marked;
}

float DevicePlug::waveformUndoValue(std::int32_t layer) {
    const auto token = waveCodeTokens.tokenFor(getLayerWaveform(layer).code());
    return token ? *token : -1.0f;  // -1 is no token: the entry then restores nothing
}

// Undoes the packing of the code: 0x00020015 gives waveHi 2 and waveLo 21. The name is not part of
// the token and is looked up again. An unknown token changes nothing.
bool DevicePlug::restoreLayerWaveform(std::int32_t layer, float token) {
    const auto code = waveCodeTokens.codeFor(token);
    if (!code || !isLayerIndex(layer)) return false;
    LayerWaveform restored;
    restored.waveLo = static_cast<std::int32_t>(*code & 0xFFFFu);
    restored.waveHi = static_cast<std::int32_t>(*code >> 16);
    restored.name = findWaveName(restored.waveLo, restored.waveHi);
    const bool changed = storeLayerWaveform(layer, restored);
    setParameter(product_.layerWaveformTag + layer, 0.0f);
    // The device plays what the model shows: an undone waveform is sent like an edited one.
    if (!changed || !echoToDevice.load() || restoringState.load()) return false;
    markWaveformChanged(layer);
    return true;
}

// ---- Received data -----------------------------------------------------------------------------

DevicePlug::ReceivedDataScope::ReceivedDataScope(DevicePlug& plug, bool undoable)
    : plug_(plug), undoable_(undoable) {
    // The undo step is opened before the flags change and closed after they are restored, so it
    // encloses everything done in the scope.
    if (undoable_) plug_.openDumpUndoStep();
    // While received data is applied, it must not be sent back to the device it came from. The old
    // value is kept so that nested scopes restore correctly.
    echo_ = plug_.echoToDevice.exchange(false);
    // An undoable scope leaves applyingDump as it is, so waveform changes inside it still push
    // their undo entries; the other kind sets it, which suppresses them.
    applying_ = undoable_ ? plug_.applyingDump.load() : plug_.applyingDump.exchange(true);
}

DevicePlug::ReceivedDataScope::~ReceivedDataScope() {
    if (!undoable_) plug_.applyingDump = applying_;
    plug_.echoToDevice = echo_;
    if (undoable_) plug_.closeDumpUndoStep();
}

// Opens a group and puts a marker at its start; closeDumpUndoStep pairs it with the closing
// marker, so both must be called in turn.
void DevicePlug::openDumpUndoStep() {
    beginUndoGroup();
    pushUndoEntry(UndoEntry::kDumpOpen, 0.0f);
}

void DevicePlug::closeDumpUndoStep() {
    // A dump that changed nothing leaves no step behind.
    closeUndoBracket(UndoEntry::kDumpOpen, UndoEntry::kDumpClose);
    endUndoGroup();
}

// ---- Device registry ---------------------------------------------------------------------------

void DevicePlug::joinDeviceRegistry() {
    const std::int32_t id = truncToInt32(storedPlain(product_.sysexIdParam));
    Banks::instance(*product_.banks).addInstance(this, id);
    deviceId = id;
    // Set last: until then onStateChanged returns at once, so it cannot move a registration that
    // is not complete.
    inDeviceRegistry = true;
}

void DevicePlug::leaveDeviceRegistry() {
    // Cleared before the removal, so a state change that starts meanwhile does not register this
    // instance again.
    inDeviceRegistry = false;
    Banks::instance(*product_.banks).removeInstance(this);
}

void DevicePlug::onStateChanged(bool) {
    // Only an instance in the device registry has a registration to move (a scratch model never
    // joins it; values applied during construction come before the instance joins).
    if (!inDeviceRegistry) return;
    // One caller at a time moves the registration. Another one only leaves a note, which
    // serviceRegistryTick picks up, so no thread waits here and the newest id is still read later.
    if (stateChangeRunning.exchange(true)) {
        deferredStateChange.testAndSet();
        return;
    }
    const std::int32_t id = truncToInt32(storedPlain(product_.sysexIdParam));
    if (id != deviceId.load()) {
        // deviceId follows only after the registry accepted the move; if it changed earlier, the
        // retry would see no difference and give up.
        if (registerDeviceId(id)) {
            deviceId = id;
            deviceIdMoved();
        } else {
            deferredStateChange.testAndSet();  // the registry was busy: the tick retries
        }
    }
    stateChangeRunning = false;
}

bool DevicePlug::registerDeviceId(std::int32_t id) {
    return Banks::instance(*product_.banks).registerPlug(id, this);
}

// The override applies to broadcasts only; joining, leaving and moving in the registry use the
// shared instance directly.
Banks& DevicePlug::bankStore() const {
    return bankStoreOverride ? *bankStoreOverride : Banks::instance(*product_.banks);
}

bool DevicePlug::broadcastTransferFinished() {
    return bankStore().broadcastParameter(this, transferFinishedId.load(), 0.0f);
}

bool DevicePlug::broadcastBanksChanged() {
    return bankStore().broadcastBankRefresh(this, deviceId.load());
}

void DevicePlug::noteTransferFinished(int id) {
    // The id goes in before the flag, since the tick reads it as soon as it sees the flag.
    transferFinishedId.store(id);
    transferFinished.testAndSet();
}

void DevicePlug::broadcastTransferCut(int id, bool listsChanged) {
    // This store never refuses a broadcast (false is only for callers that retry).
    Banks& store = bankStore();
    store.broadcastParameter(this, id, 0.0f);
    if (listsChanged) store.broadcastBankRefresh(this, id);
}

// Does the work that other calls left as flags. Each flag is cleared before its attempt, so a
// request arriving during it is not lost, and a refused broadcast sets its flag again for the next
// tick.
void DevicePlug::serviceRegistryTick() {
    if (deferredStateChange.testAndClear()) onStateChanged(true);
    if (transferFinished.testAndClear() && !broadcastTransferFinished())
        transferFinished.testAndSet();
    if (banksChanged.testAndClear() && !broadcastBanksChanged()) banksChanged.testAndSet();
    if (devicePorts) devicePorts->watchWhenDue();
}

// ---- SysEx to the device -----------------------------------------------------------------------

namespace {
// The plug whose work-order pass runs on this thread (its sends are the awaited messages).
thread_local const DevicePlug* recordingPassOf = nullptr;
}  // namespace

// The mark is per thread, so sends made by other threads meanwhile are not recorded. The earlier
// mark is restored at the end, which lets recorders nest.
DevicePlug::AwaitedMessageRecorder::AwaitedMessageRecorder(const DevicePlug& plug)
    : previous_(recordingPassOf) {
    recordingPassOf = &plug;
}

DevicePlug::AwaitedMessageRecorder::~AwaitedMessageRecorder() {
    recordingPassOf = previous_;
}

void DevicePlug::noteMessageRefused() {
    // A bank transfer answers refusals by its own steps; its messages are not recorded.
    if (!isUseHandshake() || (wakeTarget && wakeTarget->bankTransferActive())) return;
    resendRefused.store(true);
}

// The exchange makes one refusal yield one resend. The message is copied and stays recorded, so
// the resent message can be refused and fetched again; false also when nothing was recorded yet.
bool DevicePlug::takeRefusedMessage(SysexBytes& message) {
    if (!resendRefused.exchange(false)) return false;
    std::lock_guard guard(refusedLock);
    message = awaitedMessage;
    return !message.empty();
}

// Picks the first route that applies: the installed writer, the selected device port, or the list
// for the host. For the first two the result is that of the write itself; for the host, true only
// means the message waits for deliverSysexToHost.
bool DevicePlug::sendSysex(std::span<const std::uint8_t> bytes, int flag) {
    // The host event holds the length as a signed 32-bit number, so a longer message is refused on
    // every route.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    // Only a reply the sender waits for can refuse a message: without the handshake no copy.
    if (recordingPassOf == this && isUseHandshake()) {
        std::lock_guard guard(refusedLock);
        awaitedMessage.assign(bytes.begin(), bytes.end());
    }
    std::unique_lock guard(sysexHostLock);
    if (sysexPortWriter) {
        // Calls a copy, because setSysexPortWriter may replace the member as soon as the lock is
        // released.
        const SysexPortWriter port = sysexPortWriter;
        guard.unlock();  // the port may take its time; the list is not touched
        return port(bytes);
    }
    if (getMidiPortIndex(false) >= 0) {
        guard.unlock();
        platform::MidiOut* out = getMidiOut();
        return out && out->sendMessage(bytes.data(), bytes.size());
    }

    VstMidiSysexEvent event{};
    event.type = kVstSysExType;
    event.byteSize = VstEventList::kRecordSize;
    event.deltaFrames = 0;
    event.flags = 0;
    event.dumpBytes = static_cast<VstInt32>(bytes.size());
    event.resvd1 = -1;
    // The list copies the bytes; it never writes through this pointer.
    event.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    event.resvd2 = flag;
    sysexHostEvents.addEvent(reinterpret_cast<const VstEvent*>(&event));
    return true;
}

// The lock is held until the list is cleared; otherwise a message added during the host's call
// would be cleared without being sent.
void DevicePlug::deliverSysexToHost() {
    std::lock_guard guard(sysexHostLock);
    if (sysexHostEvents.numEvents() == 0) return;
    sendVstEventsToHost(sysexHostEvents.getEvents());
    sysexHostEvents.clear();
}

void DevicePlug::setSysexPortWriter(SysexPortWriter writer) {
    std::lock_guard guard(sysexHostLock);
    sysexPortWriter = std::move(writer);
}

// ---- Device ports ------------------------------------------------------------------------------

void DevicePlug::openMidiPort(std::int32_t index, const char* name, bool input, bool nested) {
    // A null name becomes an empty one, because a std::string must not be made from null.
    if (devicePorts) devicePorts->openPort(index, name ? name : "", input, nested);
}

void DevicePlug::selectMidiPortByName(bool input, const char* name) {
    if (devicePorts) devicePorts->selectPortByName(input, name);
}

void DevicePlug::reopenMidiPorts() {
    if (devicePorts) devicePorts->reopenPorts();
}

// Without device ports the answer is -1, the same as for the host, so sendSysex then takes the
// host's route.
std::int32_t DevicePlug::getMidiPortIndex(bool input) const {
    return devicePorts ? devicePorts->selectedIndex(input) : -1;
}

platform::MidiIn* DevicePlug::getMidiIn() const {
    return devicePorts ? devicePorts->input() : nullptr;
}

platform::MidiOut* DevicePlug::getMidiOut() const {
    return devicePorts ? devicePorts->output() : nullptr;
}

// ---- MIDI to the host --------------------------------------------------------------------------

void DevicePlug::queueMidiEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = 0;
    event.flags = 1;  // real-time
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    event.reserved1 = static_cast<char>(0xFF);  // for the host's output, not a device port
    midiOutQueue.enqueue(event);
}

void DevicePlug::sendMidiToHost() {
    // Cleared at the start and not after sending, so the events handed to the host stay intact
    // until the next call.
    midiHostEvents.clear();
    VstMidiEvent event;
    while (midiOutQueue.try_dequeue(event))
        midiHostEvents.addEvent(reinterpret_cast<const VstEvent*>(&event));
    if (midiHostEvents.numEvents() > 0) sendVstEventsToHost(midiHostEvents.getEvents());
}

// Turns a channel parameter into a channel from 0 to 15: 5 stays 5, and 16 takes the base channel,
// say 3. The mask keeps the result in range whatever is stored, so it can be combined with a
// status byte.
std::int32_t DevicePlug::resolveChannel(std::int32_t channel) const {
    if (channel == kBaseChannelValue)
        channel = static_cast<std::int32_t>(storedPlain(product_.baseChanParam));
    return channel & 0x0F;
}

std::int32_t DevicePlug::keyboardChannel() const {
    return resolveChannel(static_cast<std::int32_t>(storedPlain(product_.keyboardChanParam)));
}

// The tags follow one another: slot 0 is the pitch bend, slot 1 the modulation wheel, and from
// slot 2 on the assignable controllers. True means the tag belongs to one of them, even when
// nothing was queued because the value is unchanged.
bool DevicePlug::sendKeyboardController(std::int32_t tag, float value) {
    const std::int32_t slot = tag - product_.pitchBendTag;
    if (slot < 0 || slot >= static_cast<std::int32_t>(lastControllerSent.size())) return false;
    const bool pitchBend = slot == 0;
    const std::int32_t whole = truncToInt32(value);
    const std::int32_t v = pitchBend ? std::clamp(whole, -8192, 8191) : std::clamp(whole, 0, 127);
    // Storing and comparing in one step drops repeats, such as slider moves that round to the same
    // whole number.
    if (lastControllerSent[static_cast<std::size_t>(slot)].exchange(v) == v) return true;
    const auto channel = static_cast<std::uint8_t>(keyboardChannel());
    if (pitchBend) {
        // Pitch bend travels as 14 bits with its centre at 8192, low seven bits first; adding 64
        // to the high part adds that centre. So 0 gives 0 and 64, -8192 gives 0 and 0, and 8191
        // gives 127 and 127.
        queueMidiEvent(kPitchBendChange | channel, static_cast<std::uint8_t>(v & 0x7F),
                       static_cast<std::uint8_t>((v >> 7) + 64));
    } else if (slot == 1) {
        queueMidiEvent(kControlChange | channel, kModWheelController, dataByte(v));
    } else {
        // Slot 2 reads the parameter sysCtrl1Param and slot 3 the one after it. The number is read
        // at each send, so a new assignment works from the next value on.
        const auto controller =
            static_cast<std::int32_t>(storedPlain(product_.sysCtrl1Param + (slot - 2)));
        queueMidiEvent(kControlChange | channel, dataByte(controller), dataByte(v));
    }
    return true;
}

// Before anything was sent or remembered this returns the start value, -10000 for the pitch bend
// and -1 for the others, which callers must not take for a position. Other tags give 0.
std::int32_t DevicePlug::lastControllerValue(std::int32_t tag) const {
    const std::int32_t slot = tag - product_.pitchBendTag;
    if (slot < 0 || slot >= static_cast<std::int32_t>(lastControllerSent.size())) return 0;
    return lastControllerSent[static_cast<std::size_t>(slot)].load();
}

// Records a value without sending it; sendKeyboardController then treats the same value as a
// repeat. It is stored unclamped.
void DevicePlug::rememberControllerValue(std::int32_t tag, std::int32_t value) {
    const std::int32_t slot = tag - product_.pitchBendTag;
    if (slot >= 0 && slot < static_cast<std::int32_t>(lastControllerSent.size()))
        lastControllerSent[static_cast<std::size_t>(slot)] = value;
}

// ---- The MIDI map ------------------------------------------------------------------------------

void DevicePlug::unlearnDuplicateColumnControllers(const ParamBlock& block) {
    // Once the channel picks the group, two controllers on one column would drive the same
    // parameters: the lower controller keeps the column.
    MIDIMap& map = productMidiMap();
    // Compares each pair of controllers once, the lower one first. If controllers 20 and 74 both
    // drive column 3 of the block, 74 loses its assignment. The map is read afresh at each step
    // because unlearning changes it during the loop.
    for (std::int32_t low = 0; low < MIDIMap::kNumControllers - 1; ++low) {
        const std::int32_t kept = map.parameterFor(low);
        if (!block.contains(kept)) continue;
        for (std::int32_t high = low + 1; high < MIDIMap::kNumControllers; ++high) {
            const std::int32_t other = map.parameterFor(high);
            if (block.contains(other) && block.columnOf(other) == block.columnOf(kept))
                map.unlearn(other);
        }
    }
}

GlobalPreferences* DevicePlug::getGlobalPreferences() {
    return prefs;
}
