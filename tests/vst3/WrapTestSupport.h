/*
 * Drives the VST 3 wrapper from both ends: a scripted plug-in behind it and scripted host objects
 * in front, so a test can compare what went in with what came out. WrapHandle stores the wanted
 * PlugTraits in a global, asks the wrapper's create function for a component, and picks up the
 * RecordingPlug that makeRecordingPlug left in a second global. Because of those globals, traits
 * must be set before creation and handles should be made one at a time. Calls then flow from the
 * test through the wrapper into the plug's lists, and back through sendToHost or host into the
 * handler and event lists. Recorders that may be reached from several threads lock their lists,
 * and the take methods hand over and empty them in one step.
 */
#pragma once
// Host-side fakes for driving the VST 3 component in process: a recording plug-in object, a
// host context (application name, optional run loop), a recording component handler, memory
// streams that can be told to misbehave, event and parameter-change lists, and a run loop whose
// timers a test fires on a thread of its choosing.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ParamNameRegistry.h"
#include "core/PlugBaseJSON.h"
#include "kit/vst3/Gui.h"
#include "kit/vst3/Host.h"
#include "vst3/Product.h"
#include "vst3/VST3Wrap.h"

namespace wraptest {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Reference counting for the fakes: they live on the test's stack, the count is only checked.
template <class Base>
class Counted : public Base {
public:
    // Starts at 1 for the test's own reference and never deletes, so a count that is back at 1
    // after the component has gone shows that its addRef and release calls balanced.
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    std::atomic<uint32> refs{1};
};

// ---- The recording plug-in object ----------------------------------------------------------

// Parameters: 0 Level (linear), 1 Transpose (integer -50..49, default 0), 2 Switch (two-state,
// default On), 3 "Bypass", 4 "Bypass 2" (two-state, default Off).
enum : VstInt32 { kLevel, kTranspose, kSwitch, kBypass, kBypass2, kNumRecParams };

// Rows must stay in the order of the enum above and number at least kNumRecParams, because the
// plug's constructor passes the bare data pointer with that count. The static is shared by all
// recording plugs, so a changed row also affects plugs made later.
inline std::vector<ParamInfo>& recordingTable() {
    static std::vector<ParamInfo> table = {
        {"Level", "", 0.25f, 0, 1, kCurveLinear, 0, 1},
        {"Transpose", "", 0, -50, 49, kCurveInteger, 0, 2},
        {"Switch", "Off/On", 1, 0, 1, kCurveTwoState, 0, 1},
        {"Bypass", "Off/On", 0, 0, 1, kCurveTwoState, 0, 0},
        {"Bypass 2", "Off/On", 0, 0, 1, kCurveTwoState, 0, 0},
    };
    return table;
}

// How the recording plug answers the host layer's queries; set before the wrapper is made.
struct PlugTraits {
    bool midiIn = true;          // canDo "receiveVstMidiEvent"
    bool midiOut = true;         // canDo "sendVstEvents" and "sendVstMidiEvent"
    VstIntPtr vendorAnswer = 1;  // to the five MIDI queries
    VstIntPtr perChannel = 1;    // to "mchc"
    // Returned as is by supportsAnyChannelCount, whereas inputs and outputs below are declared
    // once, while the plug is constructed.
    bool anyChannelCount = false;
    bool mono = false;
    bool doubles = true;
    VstInt32 inputs = 2;
    VstInt32 outputs = 2;
    VstInt32 programs = 1;
    std::vector<std::string> units = {"Main", "Other"};
    // The same answer is given for whatever index getGainReduction is asked about.
    float gainReduction = -1.0f;
};

class RecordingPlug : public PlugBaseJSON {
public:
    // One short MIDI message, copied out of the event so that it outlives the processEvents call,
    // with the thread it was delivered on.
    struct Midi {
        unsigned char bytes[3];
        VstInt32 deltaFrames;
        VstInt32 noteLength;
        char detune;
        std::thread::id thread;
    };
    struct Sysex {
        std::vector<unsigned char> bytes;
        VstInt32 deltaFrames;
        // The address the dump had on delivery, kept beside the copied bytes so that a test can
        // compare addresses; the bytes to read are the copy.
        const char* pointer;
    };
    struct Process {
        bool doubles;
        // Channel pointers as they were passed, not samples; eight are stored however many
        // channels the plug declared.
        std::vector<void*> inputs;
        std::vector<void*> outputs;
        VstInt32 frames;
    };

    // The base class is built first, so its arguments come from the parameter, which hides the
    // member of the same name throughout the constructor as well.
    RecordingPlug(audioMasterCallback callback, const PlugTraits& traits)
        : PlugBaseJSON(callback, kNumRecParams, fourCharCode('Q', 'R', 'E', 'C'),
                       recordingTable().data(), kNumRecParams, traits.programs),
          traits(traits) {
        setNumInputs(traits.inputs);
        setNumOutputs(traits.outputs);
        canMono(traits.mono);
        canDoubleReplacing(traits.doubles);
        unitNames = traits.units;
        loadParamNames("kRecLevel=0,kRecTranspose,kRecSwitch,kRecBypass,kRecBypass2");
        for (VstInt32 i = 0; i < traits.programs; ++i) {
            // Names count from one while indices count from zero: with programs = 2, index 0
            // becomes "Prog 1" and index 1 "Prog 2".
            const std::string name = "Prog " + std::to_string(i + 1);
            setProgramNameIndexed(name.c_str(), i);
        }
    }

    // Both accumulating variants do nothing and leave no record; only the replacing variants below
    // are noted.
    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}
    void processReplacing(float** in, float** out, VstInt32 frames) override {
        std::lock_guard guard(lock);
        // Reads eight entries from each array regardless of the channel count, so a caller must
        // pass arrays at least that long. No audio is written, so the output buffers keep what
        // they held.
        processes.push_back(
            {false, std::vector<void*>(in, in + 8), std::vector<void*>(out, out + 8), frames});
    }
    void processDoubleReplacing(double** in, double** out, VstInt32 frames) override {
        std::lock_guard guard(lock);
        processes.push_back(
            {true, std::vector<void*>(in, in + 8), std::vector<void*>(out, out + 8), frames});
    }
    // Sorts incoming events into the midi and sysex lists and copies their contents, since the
    // event block belongs to the caller. Event types other than these two are ignored, and the
    // answer is 1 in either case.
    VstInt32 processEvents(VstEvents* events) override {
        std::lock_guard guard(lock);
        for (VstInt32 i = 0; i < events->numEvents; ++i) {
            const VstEvent* e = vstEventAt(events, i);
            if (e->type == kVstMidiType) {
                const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
                // The casts turn possibly signed chars into plain byte values: a status of 0x90 is
                // recorded as 144, not as a negative number.
                midi.push_back({{static_cast<unsigned char>(m->midiData[0]),
                                 static_cast<unsigned char>(m->midiData[1]),
                                 static_cast<unsigned char>(m->midiData[2])},
                                m->deltaFrames,
                                m->noteLength,
                                m->detune,
                                std::this_thread::get_id()});
            } else if (e->type == kVstSysExType) {
                const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
                sysex.push_back(
                    {{s->sysexDump, s->sysexDump + s->dumpBytes}, s->deltaFrames, s->sysexDump});
            }
        }
        return 1;
    }
    void setParameter(VstInt32 index, float value) override {
        {
            // Held only while the call is noted. The base class runs after the lock is dropped, so
            // anything it triggers can enter a recording method without deadlocking on this
            // non-recursive mutex.
            std::lock_guard guard(lock);
            parameterCalls.emplace_back(index, value);
        }
        PlugBaseJSON::setParameter(index, value);
    }
    // Counts the call without running the base class's version, unlike resume, which counts and
    // then forwards.
    void suspend() override { ++suspends; }
    void resume() override {
        ++resumes;
        PlugBaseJSON::resume();
    }
    void setSampleRate(float rate) override {
        ++sampleRateCalls;
        PlugBaseJSON::setSampleRate(rate);
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override {
        // Noted before the base class sees the data, so a chunk it turns down is recorded too.
        chunkSizes.push_back(size);
        return PlugBaseJSON::setChunk(data, size, isPreset);
    }
    // Texts other than the three compared here get 0, so a query for something the traits don't
    // cover reads as not supported.
    VstInt32 canDo(const char* text) override {
        const std::string t = text;
        if (t == "receiveVstMidiEvent") return traits.midiIn ? 1 : 0;
        if (t == "sendVstEvents" || t == "sendVstMidiEvent") return traits.midiOut ? 1 : 0;
        return 0;
    }
    // Calls with a different maker code get 0. Under the right code, one selector gets perChannel
    // and any other gets vendorAnswer, so a test can vary the two independently.
    VstIntPtr vendorSpecific(VstInt32 code, VstIntPtr selector, void*, float) override {
        if (code != VST3Wrap::kMakerCode) return 0;
        if (selector == fourCharCode('m', 'c', 'h', 'c')) return traits.perChannel;
        return traits.vendorAnswer;
    }
    bool supportsAnyChannelCount() override { return traits.anyChannelCount; }
    void setChannelContext(const char* name) override { channelContext = name; }
    float getGainReduction(VstInt32) override { return traits.gainReduction; }
    void setFlag2(bool state) override {
        flag2Calls.push_back(state);
        PlugBase::setFlag2(state);
    }

    // Sends events to the host as the device model does (opcode 8).
    void sendToHost(std::vector<VstEvent*> events) {
        // VstEvents ends in an array of event pointers, so the block adds room for one pointer per
        // event after the whole struct. With three events on a 64-bit build that is
        // sizeof(VstEvents) + 24 bytes, slightly more than needed. The vector also zeroes the
        // fields that aren't set below.
        std::vector<char> block(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
        auto* list = reinterpret_cast<VstEvents*>(block.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        for (std::size_t i = 0; i < events.size(); ++i)
            vstEventSlot(list, static_cast<VstInt32>(i)) = events[i];
        // The list dies when this method returns, and the events belong to the caller, so the
        // receiving side has to copy whatever it wants to keep.
        callHost(audioMasterProcessEvents, 0, 0, list);
    }
    // Lets a test send an arbitrary opcode to the host callback as the plug would, and returns the
    // callback's answer.
    VstIntPtr host(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f) {
        return callHost(opcode, index, value, ptr, opt);
    }

    // Returns the recorded messages and leaves the list empty under one lock, so a message
    // arriving meanwhile lands either in this result or in the next one, never in both or neither.
    std::vector<Midi> takeMidi() {
        std::lock_guard guard(lock);
        return std::exchange(midi, {});
    }
    std::vector<Process> takeProcesses() {
        std::lock_guard guard(lock);
        return std::exchange(processes, {});
    }
    std::vector<std::pair<VstInt32, float>> takeParameterCalls() {
        std::lock_guard guard(lock);
        return std::exchange(parameterCalls, {});
    }

    // The plug's own copy, consulted on each query: changing it on a live plug alters later canDo,
    // vendorSpecific, channel-count and gain-reduction answers, but not the inputs, outputs or
    // names applied in the constructor.
    PlugTraits traits;
    // Guards the lists from midi to parameterCalls. The chunkSizes, flag2Calls and channelContext
    // fields are written without it, so read them after the call that fills them has returned.
    std::mutex lock;
    std::vector<Midi> midi;
    std::vector<Sysex> sysex;
    std::vector<Process> processes;
    std::vector<std::pair<VstInt32, float>> parameterCalls;
    std::vector<VstInt32> chunkSizes;
    std::vector<bool> flag2Calls;
    std::atomic<int> suspends{0};
    std::atomic<int> resumes{0};
    std::atomic<int> sampleRateCalls{0};
    // The starting text tells a plug that was never given a channel name from one that was given
    // an empty name.
    std::string channelContext = "(none)";

    using PlugBaseJSON::compressionLevel;
};

// The traits the next made recording plug gets, and the last plug made.
inline PlugTraits& nextTraits() {
    // Static inside an inline function, so all test sources that include the header share one
    // instance.
    static PlugTraits traits;
    return traits;
}
// Observes the latest plug without owning it; each call of makeRecordingPlug overwrites it.
inline RecordingPlug*& lastPlug() {
    static RecordingPlug* plug = nullptr;
    return plug;
}
// The factory signature has room for the callback only, which is why the traits arrive through
// nextTraits and the new plug is published through lastPlug.
inline PlugBase* makeRecordingPlug(audioMasterCallback callback) {
    lastPlug() = new RecordingPlug(callback, nextTraits());
    return lastPlug();
}
inline const ProductDescription kRecordingProduct{"QREC", "Recording", &makeRecordingPlug};

// ---- Host context, handler, run loop ---------------------------------------------------------

// A run loop whose timers fire when a test says so, on the thread it calls from.
class FakeRunLoop : public Counted<Linux::IRunLoop> {
public:
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, Linux::IRunLoop::iid)) {
            *obj = static_cast<Linux::IRunLoop*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // Accepts descriptors without storing them or taking a reference, so no event handler is ever
    // called by this loop.
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler*, Linux::FileDescriptor) override {
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler*) override { return kResultOk; }
    // The interval is dropped, because only fire decides when timers run. Each registration takes
    // one reference and adds one entry; a handler registered twice is called twice per round and
    // needs two unregisterTimer calls.
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval) override {
        std::lock_guard guard(lock);
        handler->addRef();
        timers.push_back(handler);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override {
        std::lock_guard guard(lock);
        const auto it = std::find(timers.begin(), timers.end(), handler);
        if (it == timers.end()) return kInvalidArgument;
        // Removes a single entry and gives back the one reference that its registration took.
        timers.erase(it);
        handler->release();
        return kResultOk;
    }
    void fire() {
        std::vector<Linux::ITimerHandler*> now;
        {
            std::lock_guard guard(lock);
            // Works from a copy so that the lock is free during the callbacks: an onTimer that
            // registers or unregisters a timer needs the same mutex and would otherwise deadlock.
            // Timers added during a round first run in the next one.
            now = timers;
        }
        for (Linux::ITimerHandler* timer : now) timer->onTimer();
    }
    std::size_t timerCount() {
        std::lock_guard guard(lock);
        return timers.size();
    }

    std::mutex lock;
    std::vector<Linux::ITimerHandler*> timers;
};

class FakeHostContext : public Counted<IHostApplication> {
public:
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IHostApplication::iid)) {
            *obj = static_cast<IHostApplication*>(this);
            addRef();
            return kResultOk;
        }
        // The loop is offered only once a test has set the pointer; until then the query fails
        // like any unknown interface. The reference is counted on the loop, not on this context.
        if (loop != nullptr && tuidEqual(id, Linux::IRunLoop::iid))
            return loop->queryInterface(id, obj);
        *obj = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API getName(String128 name) override {
        // Zeroing the whole array first supplies the terminator for names shorter than 128 units:
        // "Test Host" takes 9 units and the other 119 stay zero. The parameter hides the member,
        // hence this->name below.
        std::fill(name, name + 128, 0);
        std::copy_n(this->name.data(), std::min<std::size_t>(this->name.size(), 128), name);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kNotImplemented;
    }

    std::u16string name = u"Test Host";
    FakeRunLoop* loop = nullptr;
};

class RecordingHandler : public Counted<IComponentHandler> {
public:
    struct Call {
        std::string what;  // "begin", "perform", "end", "restart"
        // For "restart" this holds the restart flags, cast to ParamID, and not a parameter.
        ParamID id;
        // Carries a value for "perform" only; the other kinds store 0.
        double value;
        std::thread::id thread;
    };
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IComponentHandler::iid)) {
            *obj = static_cast<IComponentHandler*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    tresult PLUGIN_API beginEdit(ParamID id) override { return record("begin", id, 0); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue v) override {
        return record("perform", id, v);
    }
    tresult PLUGIN_API endEdit(ParamID id) override { return record("end", id, 0); }
    tresult PLUGIN_API restartComponent(int32 flags) override {
        return record("restart", static_cast<ParamID>(flags), 0);
    }

    std::vector<Call> take() {
        std::lock_guard guard(lock);
        return std::exchange(calls, {});
    }
    // Tells how many calls are waiting without removing them, which suits a waitFor condition
    // ahead of take.
    std::size_t size() {
        std::lock_guard guard(lock);
        return calls.size();
    }

private:
    // The four interface methods end here, so their calls share one list in order of arrival, each
    // with the thread it came in on.
    tresult record(const char* what, ParamID id, double value) {
        std::lock_guard guard(lock);
        calls.push_back({what, id, value, std::this_thread::get_id()});
        return kResultOk;
    }
    std::mutex lock;
    std::vector<Call> calls;
};

// ---- Streams ---------------------------------------------------------------------------------

class MemoryStream : public Counted<IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : data(std::move(bytes)) {}

    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IBStream::iid)) {
            *obj = static_cast<IBStream*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The failure modes are checked in order: failReads wins over endless, and endless wins over
    // the real data. Running dry is not an error here: the result stays kResultOk and the byte
    // count drops to 0.
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        if (failReads) {
            if (numBytesRead) *numBytesRead = 0;
            return kInternalError;
        }
        if (endless) {
            // Fills the whole request without moving pos or using up readLimit, so a reader that
            // waits for a short read won't stop on its own.
            std::memset(buffer, 'x', static_cast<std::size_t>(numBytes));
            if (numBytesRead) *numBytesRead = numBytes;
            return kResultOk;
        }
        int32 n =
            std::max<int32>(0, std::min<int32>(numBytes, static_cast<int32>(data.size() - pos)));
        // This limit is a total that shrinks with each read. With 10 bytes stored and readLimit =
        // 4, a read of 8 gives 4 and leaves 0, and the next read gives 0 although 6 bytes remain.
        if (readLimit >= 0) n = std::min(n, readLimit);  // the stream ends early
        std::memcpy(buffer, data.data() + pos, static_cast<std::size_t>(n));
        pos += static_cast<std::size_t>(n);
        if (readLimit >= 0) readLimit -= n;
        if (numBytesRead) *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
        int32 n = numBytes;
        // Applies to each write separately and isn't used up, unlike readLimit. A shortened write
        // still returns kResultOk, so only the reported count reveals it.
        if (writeLimit >= 0) n = std::min(n, writeLimit);
        // Overwrites from pos and grows the string when the write runs past its end. Writing "XYZ"
        // at pos 4 of "abcdef" replaces 2 bytes with 3, giving "abcdXYZ" and pos 7.
        data.replace(pos, std::min<std::size_t>(static_cast<std::size_t>(n), data.size() - pos),
                     static_cast<const char*>(buffer), static_cast<std::size_t>(n));
        pos += static_cast<std::size_t>(n);
        if (numBytesWritten) *numBytesWritten = n;
        return kResultOk;
    }
    tresult PLUGIN_API seek(int64 to, int32 mode, int64* result) override {
        if (!seekable) return kNotImplemented;
        // Reports the pretended size and returns before pos changes, so a later tell or read
        // continues from the old position.
        if (claimedSize >= 0 && mode == kIBSeekEnd) {
            if (result) *result = claimedSize;
            return kResultOk;
        }
        int64 base = mode == kIBSeekSet   ? 0
                     : mode == kIBSeekCur ? static_cast<int64>(pos)
                                          : static_cast<int64>(data.size());
        const int64 next = base + to;
        // The end itself is a valid position, anything past it is not. With 10 bytes, a seek of -3
        // from the end gives 7, while +1 is refused and pos stays put. Keeping pos within the data
        // also keeps the size-minus-pos subtractions in read and write from wrapping.
        if (next < 0 || next > static_cast<int64>(data.size())) return kInvalidArgument;
        pos = static_cast<std::size_t>(next);
        if (result) *result = next;
        return kResultOk;
    }
    tresult PLUGIN_API tell(int64* where) override {
        if (!seekable) return kNotImplemented;
        *where = static_cast<int64>(pos);
        return kResultOk;
    }

    std::string data;
    std::size_t pos = 0;
    bool seekable = true;
    bool failReads = false;
    int32 readLimit = -1;    // bytes the stream gives before it runs dry; -1: all
    int32 writeLimit = -1;   // bytes a write takes at most; -1: all
    int64 claimedSize = -1;  // the size a seek to the end reports; -1: the real one
    bool endless = false;    // reads never run dry
};

// ---- Event and parameter lists ---------------------------------------------------------------

class EventList : public Counted<IEventList> {
public:
    // Answers no interface at all, not even FUnknown: the list is meant to be used through the
    // pointer it is passed by.
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 PLUGIN_API getEventCount() override { return static_cast<int32>(events.size()); }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override {
        if (index < 0 || index >= getEventCount()) return kInvalidArgument;
        e = events[static_cast<std::size_t>(index)];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event& e) override {
        events.push_back(e);
        // The stored Event only points at the sender's bytes, so they are copied while still
        // valid. Only data events add an entry here: if the third event is the first data event,
        // its bytes are in sysexCopies[0], not [2].
        if (e.type == Event::kDataEvent)
            sysexCopies.emplace_back(e.data.bytes, e.data.bytes + e.data.size);
        return kResultOk;
    }
    std::vector<Event> events;
    // SysEx bytes as they were while the process call ran.
    std::vector<std::vector<uint8>> sysexCopies;
};

class ValueQueue : public Counted<IParamValueQueue> {
public:
    ValueQueue(ParamID id, std::vector<std::pair<int32, double>> points, bool broken = false)
        : id(id), points(std::move(points)), broken(broken) {}
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return static_cast<int32>(points.size()); }
    tresult PLUGIN_API getPoint(int32 index, int32& offset, ParamValue& value) override {
        // A broken queue still reports its full point count and then refuses each point, which
        // lets a test check that a reader looks at the result before using offset and value.
        if (broken || index < 0 || index >= getPointCount()) return kResultFalse;
        offset = points[static_cast<std::size_t>(index)].first;
        value = points[static_cast<std::size_t>(index)].second;
        return kResultOk;
    }
    // Refuses new points, as the queue is filled through its constructor and only read afterwards.
    tresult PLUGIN_API addPoint(int32, ParamValue, int32&) override { return kResultFalse; }

    ParamID id;
    std::vector<std::pair<int32, double>> points;
    bool broken;
};

class ParameterChanges : public Counted<IParameterChanges> {
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 PLUGIN_API getParameterCount() override { return static_cast<int32>(queues.size()); }
    // The index isn't checked, so it must lie between 0 and getParameterCount() - 1. The pointer
    // refers to an element of queues and carries no added reference.
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        return &queues[static_cast<std::size_t>(index)];
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override {
        return nullptr;
    }
    // A deque because ValueQueue holds an atomic count and can be neither copied nor moved:
    // emplace_back builds it in place, and growth at the end leaves pointers to earlier queues
    // valid.
    std::deque<ValueQueue> queues;
};

// Buffers and the process record for one call of `frames` samples.
struct AudioBlock {
    // Sets up one input and one output bus with zeroed samples in both precisions, but hooks up
    // only the pointers that match doubles. The record points into this object's own members, so
    // use the block where it was made; a copy's record would still refer to the original.
    explicit AudioBlock(int32 channels = 2, int32 frames = 16, bool doubles = false)
        : in32(channels, std::vector<float>(frames)),
          out32(channels, std::vector<float>(frames)),
          in64(channels, std::vector<double>(frames)),
          out64(channels, std::vector<double>(frames)) {
        // The sample vectors already have their final size here, so the collected channel pointers
        // stay valid as long as nobody resizes them.
        for (int32 c = 0; c < channels; ++c) {
            inPtr32.push_back(in32[c].data());
            outPtr32.push_back(out32[c].data());
            inPtr64.push_back(in64[c].data());
            outPtr64.push_back(out64[c].data());
        }
        input.numChannels = channels;
        output.numChannels = channels;
        if (doubles) {
            input.channelBuffers64 = inPtr64.data();
            output.channelBuffers64 = outPtr64.data();
        } else {
            input.channelBuffers32 = inPtr32.data();
            output.channelBuffers32 = outPtr32.data();
        }
        // Event and parameter lists aren't attached here; a test that needs them sets them on data
        // itself.
        data.processMode = kRealtime;
        data.symbolicSampleSize = doubles ? kSample64 : kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
    }
    std::vector<std::vector<float>> in32, out32;
    std::vector<std::vector<double>> in64, out64;
    std::vector<float*> inPtr32, outPtr32;
    std::vector<double*> inPtr64, outPtr64;
    AudioBusBuffers input{}, output{};
    ProcessData data{};
};

// Owns one reference to a component made by the create function.
// The host's objects it is given live in the handle, so they outlive the component.
class WrapHandle {
public:
    explicit WrapHandle(const PlugTraits& traits = {}) {
        // Must come before createInstance, because the plug reads these traits while it is being
        // constructed.
        nextTraits() = traits;
        FUnknown* made =
            VST3Wrap::createInstance(const_cast<ProductDescription*>(&kRecordingProduct));
        // Goes through IAudioProcessor because the component has several interface bases, and the
        // cast has to start from the one the create function's pointer refers to; a different base
        // could give a wrong address.
        wrap = static_cast<VST3Wrap*>(static_cast<IAudioProcessor*>(made));
        plug = lastPlug();
    }
    ~WrapHandle() {
        // A test that has released the component itself can set wrap to null to skip this cleanup.
        if (wrap == nullptr) return;
        // Runs whether or not the test called initialize, which the constructor leaves to it. The
        // loop, host and handler members are destroyed only after this body, so the component can
        // still call them here.
        wrap->terminate();
        static_cast<IAudioProcessor*>(wrap)->release();
    }
    WrapHandle(const WrapHandle&) = delete;
    WrapHandle& operator=(const WrapHandle&) = delete;
    VST3Wrap* operator->() const { return wrap; }

    // Not connected by default: a test that wants the host to offer this loop sets host.loop to
    // its address.
    FakeRunLoop loop;
    FakeHostContext host;
    RecordingHandler handler;
    VST3Wrap* wrap = nullptr;
    RecordingPlug* plug = nullptr;
};

// Waits up to a generous deadline for `done`.
inline bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

inline std::string narrow(const TChar* text) {
    std::string out;
    // Keeps the low byte of each unit, so plain ASCII survives ("Level" stays "Level") but other
    // characters don't become UTF-8. The text must be non-null and end in a zero.
    for (; *text; ++text) out.push_back(static_cast<char>(*text));
    return out;
}

}  // namespace wraptest
