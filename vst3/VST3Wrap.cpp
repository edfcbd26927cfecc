// The queue's standalone fences are invisible to ThreadSanitizer, which GCC warns about when it
// inlines them; the queue is used as its author intends, so the warning says nothing here.
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "vst3/VST3Wrap.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "vst3/VST3WrapEditorView.h"
#include "vst3/VST3WrapHandler.h"
#include "vst3/VST3WrapQueues.h"
#include "vst3/VST3WrapText.h"

namespace Steinberg::Vst {

namespace {

// Selectors the constructor passes to `vendorSpecific` together with `kMakerCode`. Each answer is
// kept as an int32 and used as a yes/no flag, zero meaning no.
constexpr VstInt32 kPitchBendQuery = 0x70697463;   // 'pitc'
constexpr VstInt32 kAftertouchQuery = 0x61667474;  // 'aftt'
constexpr VstInt32 kControllerQuery = 0x6374726C;  // 'ctrl'
constexpr VstInt32 kChannelBusQuery = 0x6D63686E;  // 'mchn'
constexpr VstInt32 kPerChannelQuery = 0x6D636863;  // 'mchc'

// Attribute of the host's channel context list holding the channel's name.
constexpr char kChannelNameKey[] = "channel name";

// Plain function for `HandlerQueue`, which knows its owner only as a `void*`. The cast holds
// because the constructor passes its own `this`, already typed as `VST3Wrap*`; a pointer to one of
// the base classes could have another address.
IComponentHandler* handlerOf(void* owner) {
    return static_cast<VST3Wrap*>(owner)->getComponentHandler();
}

// Atomics can be neither copied nor moved, so the caches are fixed arrays filled in place rather
// than vectors. Relaxed stores suffice because no other thread has the array yet.
std::unique_ptr<std::atomic<double>[]> makeCache(std::size_t size, double value) {
    auto cache = std::make_unique<std::atomic<double>[]>(size);
    for (std::size_t i = 0; i < size; ++i) cache[i].store(value, std::memory_order_relaxed);
    return cache;
}

// Surround layouts whose channel order differs from the speaker-bit order: for each channel
// position, the index of the speaker within the arrangement.
struct ChannelOrder {
    SpeakerArrangement arrangement;
    int count;
    // Only the first `count` entries mean anything; shorter layouts leave the rest zero.
    int order[8];
};
// In each row the speaker at index 2 (Center or LFE) moves behind the left/right pairs, which
// keeps the pairs adjacent. Example: 55 has bits 0, 1, 2, 4 and 5, so its speakers are Left,
// Right, Center, Ls, Rs, and the order 0, 1, 3, 4, 2 gives Left, Right, Ls, Rs, Center.
constexpr ChannelOrder kChannelOrders[] = {
    {55, 5, {0, 1, 3, 4, 2}},           {59, 5, {0, 1, 3, 4, 2}},
    {311, 6, {0, 1, 3, 4, 2, 5}},       {247, 7, {0, 1, 3, 4, 5, 6, 2}},
    {1591, 7, {0, 1, 3, 4, 5, 6, 2}},   {1595, 7, {0, 1, 3, 4, 5, 6, 2}},
    {503, 8, {0, 1, 3, 4, 5, 6, 2, 7}}, {1847, 8, {0, 1, 3, 4, 6, 7, 2, 5}},
};

// Both names of one speaker: `midSide` is used when a left/right pair carries mid and side
// signals, and equals `normal` for speakers without a partner.
struct SpeakerNames {
    const char* normal;
    const char* midSide;
};
// By speaker bit.
constexpr SpeakerNames kSpeakerNames[] = {
    {"Left", "Mid"},   {"Right", "Side"},  {"Center", "Center"}, {"LFE", "LFE"},
    {"Ls", "Mid s"},   {"Rs", "Side s"},   {"Lc", "Mid c"},      {"Rc", "Side c"},
    {"Surr", "Surr"},  {"Sl", "S Mid"},    {"Sr", "S Side"},     {"Tc", "Tc"},
    {"Tfl", "Tf Mid"}, {"Tfc", "Tfc"},     {"Tfr", "Tf Side"},   {"Trl", "Tr Mid"},
    {"Trc", "Trc"},    {"Trr", "Tr Side"}, {"LFE2", "LFE2"},     {"Mono", "Mono"},
    {"0", "0"},        {"1", "1"},         {"2", "2"},           {"3", "3"},
    {"Tsl", "Ts Mid"}, {"Tsr", "Ts Side"}, {"Lcs", "Mid cs"},    {"Rcs", "Side cs"},
    {"Bfl", "Bf Mid"}, {"Bfc", "Bfc"},     {"Bfr", "Bf Side"},   {"Pl", "P Mid"},
    {"Pr", "P Side"},  {"Bsl", "Bs Mid"},  {"Bsr", "Bs Side"},   {"Brl", "Br Mid"},
    {"Brc", "Brc"},    {"Brr", "Br Side"}, {"4", "4"},           {"5", "5"},
    {"6", "6"},        {"7", "7"},         {"8", "8"},           {"9", "9"},
    {"10", "10"},      {"11", "11"},       {"12", "12"},         {"13", "13"},
    {"14", "14"},      {"15", "15"},
};
// The table is positional, so an entry left out would shift the names of all later bits.
// `speakerName` answers "" for bits 50 to 63.
static_assert(std::size(kSpeakerNames) == 50);

const char16_t* inputName(SpeakerArrangement arr) {
    if (arr == SpeakerArr::kStereo) return u"Stereo In";
    if (arr == SpeakerArr::kMono) return u"Mono In";
    return u"Surround In";
}
const char16_t* outputName(SpeakerArrangement arr) {
    if (arr == SpeakerArr::kStereo) return u"Stereo Out";
    if (arr == SpeakerArr::kMono) return u"Mono Out";
    return u"Surround Out";
}

// Reads a host stream whole into `bytes`: by its size (seek to the end) when it can seek, else
// block by block to its end. False for a failed or short read or more than `limit` bytes.
bool readWholeStream(IBStream* stream, std::vector<char>& bytes, int64 limit) {
    bytes.clear();
    int64 end = -1;
    if (stream->seek(0, IBStream::kIBSeekEnd, &end) == kResultOk) {
        // `end` starts at -1 so that a stream which seeks but does not fill in the position is
        // noticed and asked through `tell`.
        if (end < 0 && stream->tell(&end) != kResultOk) return false;
        int64 start = -1;
        // Checked before the resize, so an oversized or negative length never leads to an
        // allocation.
        if (end < 0 || end > limit) return false;
        if (stream->seek(0, IBStream::kIBSeekSet, &start) != kResultOk || start != 0) return false;
        bytes.resize(static_cast<std::size_t>(end));
        std::size_t got = 0;
        while (got < bytes.size()) {
            // A read takes an int32 count, so larger remainders are split over several passes.
            const auto want = static_cast<int32>(
                std::min<std::size_t>(bytes.size() - got, std::numeric_limits<int32>::max()));
            int32 read = 0;
            const tresult result = stream->read(bytes.data() + got, want, &read);
            // No progress before the announced size is a short read; leaving here also keeps the
            // loop from spinning forever.
            if (read <= 0 || read > want) return false;
            got += static_cast<std::size_t>(read);
            // An error code is forgiven when the last expected byte arrived with it.
            if (result != kResultOk && got < bytes.size()) return false;
        }
        return true;
    }
    // A stream that cannot seek: read to its end.
    constexpr int32 kBlock = 64 * 1024;
    char block[kBlock];
    for (;;) {
        int32 read = 0;
        const tresult result = stream->read(block, kBlock, &read);
        if (read < 0 || read > kBlock) return false;
        // Hosts may mark the end with either result; any other code with zero bytes is a failed
        // read.
        if (read == 0) return result == kResultOk || result == kResultFalse;
        // Added up in 64 bits and tested before the insert, so `bytes` never grows past the limit.
        if (static_cast<int64>(bytes.size()) + read > limit) return false;
        bytes.insert(bytes.end(), block, block + read);
    }
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------

VST3Wrap::VST3Wrap(const ProductDescription& product)
    : queues(std::make_unique<OutputQueues>()),
      handlerQueue(std::make_unique<HandlerQueue>(&handlerOf, this)) {
    // Room for as many entries as a full queue holds, so adding up to 4096 of them does not
    // reallocate.
    queues->handedOut.reserve(kMaxQueuedRecords);
    plug.reset(product.createPlug(&VST3Wrap::hostCallback));
    if (!plug) return;  // createInstance gives up on this object
    // The callback finds this wrapper in the record's user field; the plug-in's own threads may
    // already be calling it.
    std::atomic_ref<void*>(plug->getAeffect()->user).store(this, std::memory_order_release);
    plug->setFlag2(true);

    const AEffect* effect = plug->getAeffect();
    canMono = (effect->flags & effFlagsCanMono) != 0;
    numPrograms = effect->numPrograms;
    // A negative count would turn into a huge size in the arrays below.
    numParams = std::max<int32>(effect->numParams, 0);

    midiPitchBend =
        static_cast<int32>(plug->vendorSpecific(kMakerCode, kPitchBendQuery, nullptr, 0));
    midiAftertouch =
        static_cast<int32>(plug->vendorSpecific(kMakerCode, kAftertouchQuery, nullptr, 0));
    midiControllers =
        static_cast<int32>(plug->vendorSpecific(kMakerCode, kControllerQuery, nullptr, 0));
    midiChannelBus =
        static_cast<int32>(plug->vendorSpecific(kMakerCode, kChannelBusQuery, nullptr, 0));
    midiPerChannel =
        static_cast<int32>(plug->vendorSpecific(kMakerCode, kPerChannelQuery, nullptr, 0));

    // Taken before any host can change a parameter, since `hostDefault` builds on these values.
    startValues.resize(static_cast<std::size_t>(numParams));
    for (int32 i = 0; i < numParams; ++i)
        startValues[static_cast<std::size_t>(i)] = plug->getParameter(i);
    valueCache = makeCache(static_cast<std::size_t>(numParams), 0.0);
    refreshValueCache();
    // Needs `midiPerChannel`, so the queries above must come first. With it set there are 16 pitch
    // bend, 16 aftertouch and 16 * 128 = 2048 controller slots, otherwise 1, 1 and 128.
    const auto channels = static_cast<std::size_t>(pseudoChannels());
    pitchBendCache = makeCache(channels, -1.0);
    aftertouchCache = makeCache(channels, -1.0);
    controllerCache = makeCache(static_cast<std::size_t>(controllerCount()), -1.0);
}

// The order matters: first no more reports to the host, then the plug-in's callbacks lose this
// wrapper, then the plug-in goes. The reset is explicit because `plug` is declared before both
// queues and would otherwise be destroyed after them.
VST3Wrap::~VST3Wrap() {
    handlerQueue->stop();
    if (plug) {
        // From here the plug-in's callbacks (its threads winding down) answer 0.
        std::atomic_ref<void*>(plug->getAeffect()->user).store(nullptr, std::memory_order_release);
        plug.reset();
    }
}

FUnknown* VST3Wrap::createInstance(void* context) {
    const auto* product = static_cast<const ProductDescription*>(context);
    if (product == nullptr || product->createPlug == nullptr) return nullptr;
    auto* wrap = new VST3Wrap(*product);
    // The destructor is protected, so the half-made object is given up through its reference
    // count; the destructor copes with a null `plug`.
    if (!wrap->plug) {
        wrap->release();
        return nullptr;
    }
    // Several bases derive from `FUnknown`, so a direct conversion would be ambiguous; going
    // through `IAudioProcessor` picks one.
    return static_cast<IAudioProcessor*>(wrap);
}

// Answers for the interfaces this class adds and leaves the others to the base. Each cast yields
// the address of its own base subobject, so `this` must not be stored uncast.
tresult PLUGIN_API VST3Wrap::queryInterface(const TUID id, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    void* found = nullptr;
    if (tuidEqual(id, IUnitInfo::iid)) {
        found = static_cast<IUnitInfo*>(this);
    } else if (tuidEqual(id, IMidiMapping::iid)) {
        found = static_cast<IMidiMapping*>(this);
    } else if (tuidEqual(id, IInfoListener::iid)) {
        found = static_cast<IInfoListener*>(this);
    } else if (tuidEqual(id, IGainReductionInfo::iid)) {
        // -1 is the plug-in's answer for having no gain reduction; the host then gets
        // `kNoInterface` and a null pointer.
        if (plug && plug->getGainReduction(0) != -1.0f)
            found = static_cast<IGainReductionInfo*>(this);
    } else {
        return SingleComponentEffect::queryInterface(id, obj);
    }
    *obj = found;
    if (found == nullptr) return kNoInterface;
    addRef();
    return kResultOk;
}

// ---- Life cycle --------------------------------------------------------------------------------

tresult PLUGIN_API VST3Wrap::initialize(FUnknown* context) {
    // The host's name is read on every call, also when the answer is that we are initialised.
    if (context != nullptr) {
        FUnknownPtr<IHostApplication> application(context);
        if (application) {
            String128 name{};
            if (application->getName(name) == kResultOk) {
                name[127] = 0;
                utf16ToUtf8(name, 128, hostName, sizeof(hostName));
            }
        }
    }
    // A second call ends here, before the buses would be added twice.
    if (getHostContext() != nullptr) return kResultFalse;
    const tresult result = SingleComponentEffect::initialize(context);
    if (result != kResultOk) return result;

    const AEffect* effect = plug->getAeffect();
    addAudioInput(u"Stereo In", SpeakerArr::kStereo);
    // More inputs than outputs means a sidechain: 4 in and 2 out gives a stereo main input and a
    // stereo aux input.
    if (effect->numOutputs < effect->numInputs)
        addAudioInput(u"Sidechain", SpeakerArr::kStereo, kAux);
    addAudioOutput(u"Stereo Out", SpeakerArr::kStereo);
    // Zero until this point, so `hasPitchBendParams` and its siblings answer no before
    // initialisation.
    midiInputEnabled = plug->canDo("receiveVstMidiEvent");
    if (midiInputEnabled != 0)
        addEventInput(u"MIDI In", (midiChannelBus != 0 || midiPerChannel != 0) ? 16 : 1, kMain, 0);
    if (plug->canDo("sendVstEvents") != 0 && plug->canDo("sendVstMidiEvent") != 0)
        addEventOutput(u"MIDI Out", 16);

    handlerQueue->start(context);
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::terminate() {
    // The destructor stops the queue again, and may do so without a start, so `stop` has to bear
    // both.
    handlerQueue->stop();
    return SingleComponentEffect::terminate();
}

// ---- State -------------------------------------------------------------------------------------

tresult PLUGIN_API VST3Wrap::setState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    std::vector<char> bytes;
    if (!readWholeStream(state, bytes, kMaxStateBytes)) return kResultFalse;
    // Cannot overflow: `kMaxStateBytes` is 64 MiB, far below the int32 range.
    const auto size = static_cast<VstInt32>(bytes.size());
    // An empty stream still reaches the plug-in, as a chunk of no bytes.
    char none = 0;
    void* data = bytes.empty() ? static_cast<void*>(&none) : static_cast<void*>(bytes.data());
    // Asked before anything changes, so a refused chunk leaves the plug-in and the caches as they
    // were. An empty one skips the test.
    if (size > 0 && !plug->acceptsChunk(data, size, false)) return kResultFalse;

    // The host restores its own state: nothing of it is reported back as an edit.
    applyingState.store(true, std::memory_order_release);
    plug->setChunk(data, size, false);
    applyingState.store(false, std::memory_order_release);

    // The chunk may have changed any parameter, so the cached host values are read anew before the
    // host is told to look.
    refreshValueCache();
    // Not from inside the host's call: a host that holds a lock of its own while it sets the
    // state (Ardour loading a preset) waits on that lock when told of the restart.
    handlerQueue->restartComponentLater(kParamValuesChanged);
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::getState(IBStream* state) {
    if (state == nullptr) return kInvalidArgument;
    void* data = nullptr;
    const VstInt32 size = plug->getChunk(&data, false);
    // An empty chunk may come with a null pointer; a non-empty one may not.
    if (size < 0 || (size > 0 && data == nullptr)) return kResultFalse;
    int32 written = 0;
    const tresult result = state->write(data, size, &written);
    if (result != kResultOk) return result;
    // A host can report success for a partial write, so the count decides.
    return written < size ? kResultFalse : kResultOk;
}

// ---- Processing set-up -------------------------------------------------------------------------

tresult PLUGIN_API VST3Wrap::setupProcessing(ProcessSetup& setup) {
    SingleComponentEffect::setupProcessing(setup);
    plug->setSampleRate(static_cast<float>(setup.sampleRate));
    plug->setBlockSize(setup.maxSamplesPerBlock);
    offline.store(setup.processMode == kOffline, std::memory_order_relaxed);
    // The plug-in is taken through a stop and start after its new rate and block size are set, and
    // is left resumed.
    plug->suspend();
    plug->resume();
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::setProcessing(TBool state) {
    const bool on = state != 0;
    // `processing` starts out true, so a first call with true returns here without another resume.
    if (on == processing) return kResultOk;
    if (on)
        plug->resume();
    else
        plug->suspend();
    processing = on;
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                SpeakerArrangement* outputs, int32 numOuts) {
    if (numIns < 1 || numIns > 2 || numOuts != 1 || inputs == nullptr || outputs == nullptr)
        return kResultFalse;
    // The main input and the output must share one arrangement; a second input is allowed as
    // sidechain and its requested arrangement is not looked at.
    const SpeakerArrangement arr = outputs[0];
    if (inputs[0] != arr) return kResultFalse;
    const int n = std::popcount(arr);
    const bool any = plug->supportsAnyChannelCount();
    // Stereo always passes, mono needs `canMono`, and a plug-in that takes any channel count
    // accepts every layout of 1 to 8 channels. Example: 55 has five bits set, so `n` is 5.
    const bool accepted = arr == SpeakerArr::kStereo || (arr == SpeakerArr::kMono && canMono) ||
                          (any && n >= 1 && n <= 8);
    if (!accepted) return kResultFalse;

    AEffect* effect = plug->getAeffect();
    // Buses are rebuilt only for a new arrangement. The main input is added first because hosts
    // address buses by index, with the sidechain after it.
    if (audioInputs.empty() || audioInputs.front().arrangement != arr) {
        audioInputs.clear();
        audioOutputs.clear();
        addAudioInput(inputName(arr), arr);
        addAudioOutput(outputName(arr), arr);
        if (effect->numOutputs < effect->numInputs) addAudioInput(u"Sidechain", arr, kAux);
    }
    // Runs even when the arrangement is unchanged, so the plug-in's channel counts and names match
    // what was just accepted.
    if (any) {
        plug->setNumInputs(n);
        plug->setNumOutputs(n);
        plug->setChannelNames(buildChannelNames(arr));
        plug->resume();
    }
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::canProcessSampleSize(int32 symbolicSampleSize) {
    if (symbolicSampleSize == kSample32) return kResultTrue;
    if (symbolicSampleSize == kSample64)
        return (plug->getAeffect()->flags & effFlagsCanDoubleReplacing) != 0 ? kResultTrue
                                                                             : kResultFalse;
    return kResultFalse;
}

uint32 PLUGIN_API VST3Wrap::getLatencySamples() {
    // A negative delay would wrap to a huge unsigned latency: -1 would become 4294967295.
    return static_cast<uint32>(std::max<VstInt32>(plug->getAeffect()->initialDelay, 0));
}

uint32 PLUGIN_API VST3Wrap::getTailSamples() {
    // Our plug-in objects have no tail-size query: their sound ends with the block.
    return 0;
}

IPlugView* PLUGIN_API VST3Wrap::createView(FIDString) {
    // Each call makes a new view around the same editor, which stays with the plug-in object; the
    // caller receives the view's first reference.
    auto* view = new VST3WrapEditorView(this, plug->getEditor(), hostName);
    return static_cast<IPlugView*>(view);
}

// ---- Channel names -----------------------------------------------------------------------------

std::string VST3Wrap::speakerName(SpeakerArrangement arr, int32 index, bool midSide) {
    if (index < 0) return {};
    int32 seen = 0;
    for (int bit = 0; bit < 64; ++bit) {
        if ((arr & (SpeakerArrangement{1} << bit)) == 0) continue;
        // Counts every set bit, whether or not it is the one wanted. For 55 and index 3 the set
        // bits 0, 1 and 2 are passed over and bit 4 is taken: "Ls", or "Mid s" for mid/side.
        if (seen++ != index) continue;
        if (bit >= static_cast<int>(std::size(kSpeakerNames))) return {};
        const SpeakerNames& names = kSpeakerNames[bit];
        return midSide ? names.midSide : names.normal;
    }
    return {};
}

std::vector<ChannelName> VST3Wrap::buildChannelNames(SpeakerArrangement arr) {
    const int n = std::popcount(arr);
    const ChannelOrder* order = nullptr;
    for (const ChannelOrder& entry : kChannelOrders)
        if (entry.arrangement == arr) order = &entry;
    std::vector<ChannelName> names;
    for (int i = 0; i < n; ++i) {
        // Layouts without a table row keep speaker-bit order. For 55, position 2 takes speaker 3
        // (Ls) and position 4 takes speaker 2 (Center).
        const int s = order != nullptr && i < order->count ? order->order[i] : i;
        names.push_back({s, speakerName(arr, s, false), speakerName(arr, s, true)});
    }
    return names;
}

// ---- Extensions --------------------------------------------------------------------------------

double PLUGIN_API VST3Wrap::getGainReductionValueInDb() {
    if (!plug) return 0.0;
    // The plug-in reports linear factors, and the two channels are averaged after conversion to
    // decibels: 0.5 and 1.0 become about -6.02 and 0, giving -3.01.
    const double left = 20.0 * std::log10(static_cast<double>(plug->getGainReduction(0)));
    const double right = 20.0 * std::log10(static_cast<double>(plug->getGainReduction(1)));
    return (left + right) * 0.5;
}

tresult PLUGIN_API VST3Wrap::setChannelContextInfos(IAttributeList* list) {
    if (list == nullptr) return kResultOk;
    String128 name{};
    // The size is in bytes, 256 for 128 UTF-16 units. A list without a name changes nothing and is
    // still answered with `kResultOk`.
    if (list->getString(kChannelNameKey, name, sizeof(name)) == kResultOk) {
        name[127] = 0;
        // The converted string is a temporary, so the pointer is valid only during this call.
        plug->setChannelContext(utf16ToAscii(name, 128).c_str());
    }
    return kResultOk;
}

std::size_t VST3Wrap::sysexCopiesHeld() const {
    // Read without a lock, so call it only while no process call is running.
    return queues->handedOut.size();
}

}  // namespace Steinberg::Vst
