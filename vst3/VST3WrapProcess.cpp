// The queue's standalone fences are invisible to ThreadSanitizer, which GCC warns about when it
// inlines them; the queue is used as its author intends, so the warning says nothing here.
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/ValueCurve.h"
#include "vst3/VST3Wrap.h"
#include "vst3/VST3WrapQueues.h"

namespace Steinberg::Vst {

namespace {

// Size of the pointer arrays that process builds on its stack, so acceptsChannelCount must not let
// a larger count through.
constexpr int kMaxChannels = 8;

// Drops the fraction toward zero, then limits to the signed 7-bit range: -3.7 gives -3 and 100
// gives 63. NaN has to be caught first, because clamp would pass it on to the integer cast.
char clampDetune(float cents) {
    if (!std::isfinite(cents)) return 0;
    const float t = std::trunc(cents);
    return static_cast<char>(std::clamp(t, -64.0f, 63.0f));
}

// Truncates rather than rounds: 0.5 * 127 = 63.5 becomes 63, and only 1.0 or more reaches 127. NaN
// and infinities give 0.
char velocityByte(float velocity) {
    if (!std::isfinite(velocity)) return 0;
    return static_cast<char>(std::clamp(static_cast<int>(velocity * 127.0f), 0, 127));
}

// Hands one event to the plug-in in a list of one.
void deliverOne(PlugBase& plug, VstEvent* event) {
    // The list lives on this stack frame and only borrows the event, so both are gone once
    // processEvents has returned.
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = event;
    plug.processEvents(&list);
}

// Going through unsigned char keeps a byte with its top bit set from turning negative where char
// is signed. A data byte of 64 gives about 0.504.
float byteOver127(char value) {
    return static_cast<float>(static_cast<unsigned char>(value)) / 127.0f;
}

}  // namespace

// ---- Process -----------------------------------------------------------------------------------

bool VST3Wrap::acceptsChannelCount(int32 channels) const {
    // A plug-in that takes any count may also run with zero channels; the others get stereo, or
    // mono when canMono is set. It dereferences plug, so callers check that first, as process
    // does.
    if (plug->supportsAnyChannelCount()) return channels >= 0 && channels <= kMaxChannels;
    return channels == 2 || (channels == 1 && canMono);
}

// Runs one block in a fixed order: time and sample rate, parameters, input events, audio, then
// whatever the plug-in sent out. Each step relies on the ones before it, so a note meets this
// block's parameter values and the audio call sees both.
tresult PLUGIN_API VST3Wrap::process(ProcessData& data) {
    if (!plug) return kResultOk;
    // The SysEx bytes handed out by the previous call have been read by now.
    queues->handedOut.clear();
    // Exactly one output bus and one or two inputs, with equal channel counts on the main pair.
    // The short-circuit order matters: bus counts and array pointers are tested before element 0
    // is read.
    const bool layoutOk = data.numInputs >= 1 && data.numInputs <= 2 && data.numOutputs == 1 &&
                          data.inputs != nullptr && data.outputs != nullptr &&
                          data.inputs[0].numChannels == data.outputs[0].numChannels &&
                          acceptsChannelCount(data.inputs[0].numChannels);
    // A host may call without audio buses just to flush parameters, so those are still applied.
    // Input events are not read on this path, and queued output waits for a call with a usable
    // layout.
    if (!layoutOk) {
        applyInputParameterChanges(data.inputParameterChanges);
        return kResultOk;
    }

    // Without a context, timeInfo keeps the values of the last block that had one.
    if (data.processContext != nullptr) {
        fillTimeInfo(*data.processContext);
        const double rate = data.processContext->sampleRate;
        // The rate is narrowed to float before comparing, as it is when it is set, so a double
        // that float can't hold exactly doesn't look like a change. A rate of 0 is ignored.
        if (rate != 0.0 && static_cast<float>(rate) != plug->getSampleRate()) {
            plug->setSampleRate(static_cast<float>(rate));
            // Resume runs with the new rate already set, and the restart comes before this block's
            // parameters and events, so they arrive after it.
            plug->suspend();
            plug->resume();
        }
    }
    applyInputParameterChanges(data.inputParameterChanges);
    deliverInputEvents(data.inputEvents);
    // Read back by answerPlug when the plug-in asks for its process level. It guards no other
    // data, so relaxed order is enough.
    offline.store(data.processMode == kOffline, std::memory_order_relaxed);

    const int32 k = data.inputs[0].numChannels;
    const bool is64 = data.symbolicSampleSize == kSample64;
    // Slots that no bus fills stay null.
    void* ins[kMaxChannels] = {};
    void* outs[kMaxChannels] = {};
    // Picks the pointer array that matches the sample size. A bus without an array yields null for
    // each channel instead of being dereferenced.
    const auto channel = [is64](const AudioBusBuffers& bus, int32 i) -> void* {
        if (is64) return bus.channelBuffers64 != nullptr ? bus.channelBuffers64[i] : nullptr;
        return bus.channelBuffers32 != nullptr ? bus.channelBuffers32[i] : nullptr;
    };
    for (int32 i = 0; i < k && i < kMaxChannels; ++i) {
        ins[i] = channel(data.inputs[0], i);
        outs[i] = channel(data.outputs[0], i);
    }
    // The second bus follows the main channels in the same input array. With a stereo main bus (k
    // = 2) and a stereo second bus, its channels land in ins[2] and ins[3].
    if (data.numInputs == 2) {
        const AudioBusBuffers& second = data.inputs[1];
        const bool hasBuffers =
            is64 ? second.channelBuffers64 != nullptr : second.channelBuffers32 != nullptr;
        if (second.numChannels > 0 && hasBuffers) {
            // With k = 8 the array is already full, and ins[8] would be past its end.
            if (k < kMaxChannels) ins[k] = channel(second, 0);
            if (second.numChannels == 2) ins[3] = channel(second, 1);
        }
    }
    if (data.symbolicSampleSize == kSample32) {
        plug->processReplacing(reinterpret_cast<float**>(ins), reinterpret_cast<float**>(outs),
                               data.numSamples);
    } else if (is64) {
        plug->processDoubleReplacing(reinterpret_cast<double**>(ins),
                                     reinterpret_cast<double**>(outs), data.numSamples);
    }
    // Comes after the audio call so that events sent during it leave with the same block.
    drainOutputQueues(data.outputEvents);
    return kResultOk;
}

// Rebuilds the flags from zero on each call but overwrites a field only when the host marks it
// valid. A field whose flag is missing may therefore hold an older block's value, and the flags
// decide what can be read.
void VST3Wrap::fillTimeInfo(const ProcessContext& context) {
    using PC = ProcessContext;
    VstTimeInfo& t = timeInfo;
    VstInt32 flags = 0;
    // Sample rate and position have no validity flag here, so they are copied every time.
    t.sampleRate = context.sampleRate;
    t.samplePos = static_cast<double>(context.projectTimeSamples);
    if (context.state & PC::kSystemTimeValid) {
        t.nanoSeconds = static_cast<double>(context.systemTime);
        flags |= kVstNanosValid;
    }
    if (context.state & PC::kProjectTimeMusicValid) {
        t.ppqPos = context.projectTimeMusic;
        flags |= kVstPpqPosValid;
    }
    if (context.state & PC::kBarPositionValid) {
        t.barStartPos = context.barPositionMusic;
        flags |= kVstBarsValid;
    }
    if (context.state & PC::kCycleValid) {
        t.cycleStartPos = context.cycleStartMusic;
        t.cycleEndPos = context.cycleEndMusic;
        flags |= kVstCyclePosValid;
    }
    if (context.state & PC::kTempoValid) {
        t.tempo = context.tempo;
        flags |= kVstTempoValid;
    }
    if (context.state & PC::kTimeSigValid) {
        t.timeSigNumerator = context.timeSigNumerator;
        t.timeSigDenominator = context.timeSigDenominator;
        flags |= kVstTimeSigValid;
    }
    if (context.state & PC::kClockValid) {
        t.samplesToNextClock = context.samplesToNextClock;
        flags |= kVstClockValid;
    }
    // Playing, cycle and recording have the same bit values in both APIs (2, 4 and 8), so they are
    // masked and copied without translation.
    flags |=
        static_cast<VstInt32>(context.state & (PC::kPlaying | PC::kCycleActive | PC::kRecording));
    t.flags = flags;
}

// Translates the host's events one by one, in list order, and hands each over before reading the
// next. The records are locals of the loop body, so the plug-in can't keep pointers to them.
void VST3Wrap::deliverInputEvents(IEventList* events) {
    if (events == nullptr) return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i) {
        Event e{};
        if (events->getEvent(i, e) != kResultOk) continue;
        // Zeroed for each event, so fields that a case leaves alone, such as noteLength for a
        // note-off, are 0.
        VstMidiEvent midi{};
        midi.type = kVstMidiType;
        midi.byteSize = sizeof(VstMidiEvent);
        midi.deltaFrames = e.sampleOffset;
        switch (e.type) {
            case Event::kNoteOnEvent:
                // Status in the high nibble, channel in the low one: a note-on on channel 2 gives
                // 0x92. The masks keep stray bits of channel or pitch out of the status and the
                // top bit. The note id has no place in this record and isn't passed on.
                midi.midiData[0] = static_cast<char>(0x90 | (e.noteOn.channel & 0x0F));
                midi.midiData[1] = static_cast<char>(e.noteOn.pitch & 0x7F);
                midi.midiData[2] = velocityByte(e.noteOn.velocity);
                midi.noteLength = e.noteOn.length;
                midi.detune = clampDetune(e.noteOn.tuning);
                break;
            case Event::kNoteOffEvent:
                midi.midiData[0] = static_cast<char>(0x80 | (e.noteOff.channel & 0x0F));
                midi.midiData[1] = static_cast<char>(e.noteOff.pitch & 0x7F);
                midi.midiData[2] = velocityByte(e.noteOff.velocity);
                midi.detune = clampDetune(e.noteOff.tuning);
                break;
            case Event::kPolyPressureEvent:
                midi.midiData[0] = static_cast<char>(0xA0 | (e.polyPressure.channel & 0x0F));
                midi.midiData[1] = static_cast<char>(e.polyPressure.pitch & 0x7F);
                midi.midiData[2] = velocityByte(e.polyPressure.pressure);
                break;
            case Event::kDataEvent: {
                // This continue moves on to the next event, skipping the MIDI delivery after the
                // switch; other data types are ignored.
                if (e.data.type != DataEvent::kMidiSysEx) continue;
                VstMidiSysexEvent sysex{};
                sysex.type = kVstSysExType;
                sysex.byteSize = sizeof(VstMidiSysexEvent);
                sysex.deltaFrames = 0;
                // The size is unsigned but dumpBytes is signed, so it is capped to keep a huge
                // size from turning negative.
                sysex.dumpBytes = static_cast<VstInt32>(
                    std::min<uint32>(e.data.size, std::numeric_limits<VstInt32>::max()));
                // The host's bytes, valid for this call; the plug-in copies what it keeps.
                sysex.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(e.data.bytes));
                // A null pointer with a nonzero size becomes an empty message, which also keeps
                // the test of the first byte below from reading through null.
                if (sysex.sysexDump == nullptr) sysex.dumpBytes = 0;
                // Some hosts (JUCE-based ones) pass a SysEx message without its F0 and F7; the
                // plug-in reads whole messages, so such a body goes over framed, as a copy.
                std::vector<char> framed;
                // Only a body that doesn't start with F0 is framed: 7E 7F 09 01 goes over as F0 7E
                // 7F 09 01 F7, with dumpBytes 6 instead of 4. The size limit leaves room for the
                // two extra bytes in a VstInt32.
                if (sysex.dumpBytes > 0 && e.data.bytes[0] != 0xF0 &&
                    e.data.size < static_cast<uint32>(std::numeric_limits<VstInt32>::max() - 2)) {
                    framed.reserve(e.data.size + 2);
                    framed.push_back(static_cast<char>(0xF0));
                    framed.insert(framed.end(), reinterpret_cast<const char*>(e.data.bytes),
                                  reinterpret_cast<const char*>(e.data.bytes) + e.data.size);
                    framed.push_back(static_cast<char>(0xF7));
                    // The pointer is taken after the last push_back, when the vector no longer
                    // moves, and framed outlives the delivery below.
                    sysex.sysexDump = framed.data();
                    sysex.dumpBytes = static_cast<VstInt32>(framed.size());
                }
                // SysEx has its own record type, so it is delivered here and the zeroed MIDI
                // record is left unused.
                deliverOne(*plug, reinterpret_cast<VstEvent*>(&sysex));
                continue;
            }
            default:
                continue;
        }
        deliverOne(*plug, reinterpret_cast<VstEvent*>(&midi));
    }
}

// Empties both queues into the host's list, all MIDI and note records first and then all SysEx, so
// order holds within a queue but not between the two.
void VST3Wrap::drainOutputQueues(IEventList* events) {
    OutRecord record;
    while (OutputQueues::pop(queues->midi, queues->midiCount, record)) {
        // Popping goes on without a host list, so stale events don't surface in a later block and
        // the counts go down.
        if (events == nullptr) continue;
        Event e{};
        VstInt32 type = 0;
        // Each queued struct begins with its type. Copying out of the byte array with memcpy
        // avoids alignment and aliasing trouble.
        std::memcpy(&type, record.raw.data(), sizeof(type));
        if (type == kVstMidiType) {
            VstMidiEvent midi;
            std::memcpy(&midi, record.raw.data(), sizeof(midi));
            const auto status = static_cast<unsigned char>(midi.midiData[0]);
            const int16 ch = status & 0x0F;
            const auto d1 = static_cast<unsigned char>(midi.midiData[1]);
            const auto d2 = static_cast<unsigned char>(midi.midiData[2]);
            // Bit 0 of a VST 2 MIDI event's flags marks it as played live.
            const uint16 live = (midi.flags & 1) != 0 ? Event::kIsLive : 0;
            switch (status & 0xF0) {
                case 0x90:
                    e.type = Event::kNoteOnEvent;
                    e.sampleOffset = midi.deltaFrames;
                    e.flags = live;
                    // Bytes 92 3C 64 become channel 2, pitch 60 and velocity 100/127, about 0.787.
                    // The note id of -1 means none, since MIDI bytes carry no id.
                    e.noteOn = {ch,
                                static_cast<int16>(d1),
                                static_cast<float>(midi.detune),
                                byteOver127(midi.midiData[2]),
                                0,
                                -1};
                    break;
                case 0x80:
                    e.type = Event::kNoteOffEvent;
                    e.sampleOffset = midi.deltaFrames;
                    e.flags = live;
                    // The member order differs from noteOn: velocity and note id come before
                    // tuning, so the two initialisers can't be swapped.
                    e.noteOff = {ch, static_cast<int16>(d1), byteOver127(midi.midiData[2]), -1,
                                 0.0f};
                    break;
                case 0xA0:
                    e.type = Event::kPolyPressureEvent;
                    e.sampleOffset = midi.deltaFrames;
                    e.polyPressure = {ch, static_cast<int16>(d1), byteOver127(midi.midiData[2]),
                                      -1};
                    break;
                default: {
                    // Everything else leaves as a legacy controller record at the block start.
                    e.type = Event::kLegacyMIDICCOutEvent;
                    uint8 control = d1;
                    int8 value = static_cast<int8>(d2);
                    int8 value2 = 0;
                    // Program change and channel pressure have a single data byte, so their value
                    // is d1, not d2. Their control numbers, like that of pitch bend, lie above the
                    // 127 MIDI controllers.
                    switch (status & 0xF0) {
                        case 0xC0:
                            control = kCtrlProgramChange;
                            value = static_cast<int8>(d1);
                            break;
                        case 0xD0:
                            control = kAfterTouch;
                            value = static_cast<int8>(d1);
                            break;
                        // The 14-bit bend stays split, low seven bits in value and high seven in
                        // value2: E0 00 40 gives 0 and 64, the centre.
                        case 0xE0:
                            control = kPitchBend;
                            value = static_cast<int8>(d1 & 0x7F);
                            value2 = static_cast<int8>(d2 & 0x7F);
                            break;
                        case 0xF0:
                            control = 255;
                            value = static_cast<int8>(d2);
                            break;
                        default:  // 0xB0, and running-status data bytes
                            break;
                    }
                    e.midiCCOut = {control, static_cast<int8>(ch), value, value2};
                    break;
                }
            }
        } else if (type == VstNoteRecord::kType) {
            // This record already holds float velocity and tuning, a length and a note id, so they
            // pass through without the 7-bit steps of the MIDI path.
            VstNoteRecord note;
            std::memcpy(&note, record.raw.data(), sizeof(note));
            e.sampleOffset = note.deltaFrames;
            e.flags = (note.flags & VstNoteRecord::kLiveFlag) != 0 ? Event::kIsLive : 0;
            if ((note.flags & VstNoteRecord::kNoteOnFlag) != 0) {
                e.type = Event::kNoteOnEvent;
                e.noteOn = {note.channel,  note.pitch,  note.tuning,
                            note.velocity, note.length, note.noteId};
            } else {
                e.type = Event::kNoteOffEvent;
                e.noteOff = {note.channel, note.pitch, note.velocity, note.noteId, note.tuning};
            }
        } else {
            continue;
        }
        e.busIndex = 0;
        e.ppqPosition = 0;
        events->addEvent(e);
    }
    while (OutputQueues::pop(queues->sysex, queues->sysexCount, record)) {
        if (events == nullptr) continue;
        VstMidiSysexEvent sysex;
        std::memcpy(&sysex, record.raw.data(), sizeof(sysex));
        Event e{};
        e.busIndex = 0;
        e.sampleOffset = sysex.deltaFrames;
        e.ppqPosition = 0;
        e.flags = 0;
        e.type = Event::kDataEvent;
        e.data.type = DataEvent::kMidiSysEx;
        // The size is taken from the record only when bytes were copied, so the host never gets a
        // length with a null pointer.
        e.data.size = record.bytes ? static_cast<uint32>(sysex.dumpBytes) : 0;
        // Moving the unique_ptr into handedOut below doesn't move the heap block, so this address
        // stays good until the next process call clears the list.
        e.data.bytes = reinterpret_cast<const uint8*>(record.bytes.get());
        events->addEvent(e);
        // The host may read the bytes until this call returns.
        if (record.bytes) queues->handedOut.push_back(std::move(record.bytes));
    }
}

// ---- Host callback -----------------------------------------------------------------------------

VstIntPtr VST3Wrap::hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                 void* ptr, float opt) {
    if (effect == nullptr) return 0;
    // The acquire load makes what was written before a release store of this pointer visible to
    // the calling thread, which may be any thread the plug-in uses.
    void* user = std::atomic_ref<void*>(effect->user).load(std::memory_order_acquire);
    // Null while the plug-in object is being made (and while it is being deleted).
    if (user == nullptr) return 0;
    return static_cast<VST3Wrap*>(user)->answerPlug(opcode, index, value, ptr, opt);
}

// Answers the plug-in's requests; opcodes not listed here get 0, the usual reply for unsupported.
VstIntPtr VST3Wrap::answerPlug(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    // While state is being applied, parameter changes, edit gestures and program notices from the
    // plug-in are not reported to the host.
    const bool reportsAllowed = !applyingState.load(std::memory_order_acquire);
    switch (opcode) {
        case audioMasterAutomate:
            // The index comes from the plug-in and becomes a ParamID, so it is range-checked
            // first. The value goes through toHost before it is reported.
            if (reportsAllowed && index >= 0 && index < numParams)
                performEdit(static_cast<ParamID>(index), toHost(static_cast<ParamID>(index), opt));
            return 0;
        case audioMasterGetTime:
            // Hands out the member itself, not a copy: the next fillTimeInfo rewrites what the
            // plug-in sees through this pointer.
            return reinterpret_cast<VstIntPtr>(&timeInfo);
        case audioMasterProcessEvents:
            queueEventsFromPlug(static_cast<const VstEvents*>(ptr));
            return 0;
        case audioMasterIOChanged:
            // The host is told only of a latency change, whatever else the plug-in altered.
            restartComponent(kLatencyChanged);
            return 0;
        case audioMasterGetCurrentProcessLevel:
            return offline.load(std::memory_order_relaxed) ? kVstProcessLevelOffline
                                                           : kVstProcessLevelRealtime;
        case audioMasterVendorSpecific:
            if (index == kProgramChangeNotice && reportsAllowed)
                programChangedByPlugin(static_cast<VstInt32>(value));
            return 0;
        case audioMasterBeginEdit:
            if (reportsAllowed) beginEdit(static_cast<ParamID>(index));
            return 0;
        case audioMasterEndEdit:
            if (reportsAllowed) endEdit(static_cast<ParamID>(index));
            return 0;
        default:
            return 0;
    }
}

// Copies each event, because the plug-in's memory need only last for this call while the records
// wait for process to drain them. Unknown types and null entries are skipped, and a full queue
// drops the event silently.
void VST3Wrap::queueEventsFromPlug(const VstEvents* events) {
    if (events == nullptr) return;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = vstEventAt(events, i);
        if (event == nullptr) continue;
        OutRecord record;
        switch (event->type) {
            case kVstMidiType:
                // The struct's own size is copied, not byteSize, so the plug-in's figure can't
                // overrun the record.
                std::memcpy(record.raw.data(), event, sizeof(VstMidiEvent));
                OutputQueues::push(queues->midi, queues->midiCount, kMaxQueuedRecords,
                                   std::move(record));
                break;
            case VstNoteRecord::kType:
                std::memcpy(record.raw.data(), event, sizeof(VstNoteRecord));
                OutputQueues::push(queues->midi, queues->midiCount, kMaxQueuedRecords,
                                   std::move(record));
                break;
            case kVstSysExType: {
                // Works on a local copy so the pointer can be redirected without changing the
                // plug-in's own event.
                VstMidiSysexEvent sysex;
                std::memcpy(&sysex, event, sizeof(sysex));
                // Only an early check to save the allocation; another thread may fill the queue
                // meanwhile, and push makes the binding count.
                if (queues->sysexCount.load(std::memory_order_relaxed) >= kMaxQueuedRecords)
                    break;  // full: no copy made
                if (sysex.dumpBytes > 0 && sysex.sysexDump != nullptr) {
                    record.bytes =
                        std::make_unique<char[]>(static_cast<std::size_t>(sysex.dumpBytes));
                    std::memcpy(record.bytes.get(), sysex.sysexDump,
                                static_cast<std::size_t>(sysex.dumpBytes));
                    // Points at the copied bytes, whose address survives the record's move through
                    // the queue.
                    sysex.sysexDump = record.bytes.get();
                } else {
                    // A message without usable bytes is still queued, as an empty one.
                    sysex.sysexDump = nullptr;
                    sysex.dumpBytes = 0;
                }
                std::memcpy(record.raw.data(), &sysex, sizeof(sysex));
                OutputQueues::push(queues->sysex, queues->sysexCount, kMaxQueuedRecords,
                                   std::move(record));
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace Steinberg::Vst
