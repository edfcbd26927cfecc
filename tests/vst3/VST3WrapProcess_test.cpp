// The process call (layout check, time information, input and output events, the output
// queues and their SysEx copies) and the VST 2-style host callback with its handler reports.

#include <thread>

#include "WrapTestSupport.h"
#include "vst3/HostRunLoop.h"

namespace {

using namespace wraptest;

// Drives the wrapper from both sides. Some tests hand process a block with events, parameter
// changes or a time context and take what the recording plug-in saw; others let the plug-in queue
// events and read the output list that a later process call fills. The last group raises host
// callback requests and checks which reports reach the component handler, in what order and on
// which thread. With a run loop, reports from other threads wait until its timer, a report on the
// UI thread or terminate delivers them; without one they go out at once.
Event noteOn(int16 channel, int16 pitch, float velocity, float tuning, int32 length,
             int32 offset = 0) {
    Event e{};
    e.type = Event::kNoteOnEvent;
    e.sampleOffset = offset;
    // Tuning comes before velocity in this aggregate, the reverse of the parameter order above;
    // swapped, they would still compile. The -1 means that the event has no note id.
    e.noteOn = {channel, pitch, tuning, velocity, length, -1};
    return e;
}

Event noteOff(int16 channel, int16 pitch, float velocity, float tuning) {
    Event e{};
    e.type = Event::kNoteOffEvent;
    e.noteOff = {channel, pitch, velocity, -1, tuning};
    return e;
}

VstMidiEvent midiEvent(std::initializer_list<int> bytes, VstInt32 delta = 0, VstInt32 flags = 0,
                       char detune = 0) {
    VstMidiEvent m{};
    m.type = kVstMidiType;
    m.byteSize = sizeof(VstMidiEvent);
    m.deltaFrames = delta;
    m.flags = flags;
    m.detune = detune;
    int i = 0;
    // Nothing checks the number of bytes, so a caller must not pass more than the record's data
    // array holds; bytes left out stay 0.
    for (const int b : bytes) m.midiData[i++] = static_cast<char>(b);
    return m;
}

// The record points into the vector and copies nothing, so the vector must stay alive and keep its
// size until sendToHost has taken the event.
VstMidiSysexEvent sysexEvent(std::vector<char>& bytes, VstInt32 delta = 0) {
    VstMidiSysexEvent s{};
    s.type = kVstSysExType;
    s.byteSize = sizeof(VstMidiSysexEvent);
    s.deltaFrames = delta;
    s.dumpBytes = static_cast<VstInt32>(bytes.size());
    s.sysexDump = bytes.data();
    return s;
}

// ---- Input events ------------------------------------------------------------------------------

TEST(VST3WrapInputEvents, HostEventsReachThePlugInOneAtATimeAsVst2Events) {
    WrapHandle wrap;
    AudioBlock block;
    EventList in;
    const uint8 dump[] = {0xF0, 0x43, 0x10, 0xF7};
    Event sysex{};
    sysex.type = Event::kDataEvent;
    sysex.sampleOffset = 7;
    sysex.data = {sizeof(dump), DataEvent::kMidiSysEx, dump};
    Event otherData = sysex;
    otherData.data.type = 1;
    Event poly{};
    poly.type = Event::kPolyPressureEvent;
    poly.sampleOffset = 3;
    poly.polyPressure = {5, 60, 0.5f, -1};
    Event expression{};
    expression.type = Event::kNoteExpressionValueEvent;

    // Seven events go in, and four MIDI messages and one SysEx come out; the data event of another
    // type and the note expression are dropped.
    in.events = {noteOn(2, 60, 1.0f, -100.0f, 480, 12),
                 noteOn(17, 61, 0.5f, 80.0f, 0),
                 noteOff(3, 62, 0.25f, 12.9f),
                 poly,
                 sysex,
                 otherData,
                 expression};
    block.data.inputEvents = &in;
    ASSERT_EQ(wrap->process(block.data), kResultOk);

    struct Expected {
        unsigned char bytes[3];
        VstInt32 delta, length;
        char detune;
    };
    // Velocities and pressures are multiplied by 127 and cut, not rounded: 0.5 gives 63.5 and so
    // 63, 0.25 gives 31.75 and so 31.
    const Expected expected[] = {
        {{0x92, 60, 127}, 12, 480, -64},  // velocity 1.0 is 127; -100 cents limited to -64
        {{0x91, 61, 63}, 0, 0, 63},       // channel taken to 4 bits; 80 cents limited to 63
        {{0x83, 62, 31}, 0, 0, 12},       // note-off keeps its (truncated) tuning
        {{0xA5, 60, 63}, 3, 0, 0},
    };
    const auto midi = wrap.plug->takeMidi();
    ASSERT_EQ(midi.size(), std::size(expected));
    for (std::size_t i = 0; i < midi.size(); ++i) {
        SCOPED_TRACE(i);
        for (int b = 0; b < 3; ++b) EXPECT_EQ(midi[i].bytes[b], expected[i].bytes[b]);
        EXPECT_EQ(midi[i].deltaFrames, expected[i].delta);
        EXPECT_EQ(midi[i].noteLength, expected[i].length);
        EXPECT_EQ(midi[i].detune, expected[i].detune);
    }
    // SysEx: at the block start whatever its offset, the host's own bytes (not copied).
    ASSERT_EQ(wrap.plug->sysex.size(), 1u);
    EXPECT_EQ(wrap.plug->sysex[0].deltaFrames, 0);
    EXPECT_EQ(wrap.plug->sysex[0].pointer, reinterpret_cast<const char*>(dump));
    EXPECT_EQ(wrap.plug->sysex[0].bytes, std::vector<unsigned char>(dump, dump + 4));
}

TEST(VST3WrapInputEvents, RejectedLayoutSkipsAudioAndEventsButAppliesParameterChanges) {
    struct Case {
        const char* what;
        int32 inputs, outputs, inChannels, outChannels;
        bool mono;
    };
    // Each row departs from a layout of one stereo input and one stereo output; a mono layout is
    // refused here because the mono trait is off.
    const Case cases[] = {
        {"no audio buses", 0, 0, 2, 2, false},        {"two outputs", 1, 2, 2, 2, false},
        {"channel counts differ", 1, 1, 2, 1, false}, {"mono without the flag", 1, 1, 1, 1, false},
        {"six channels", 1, 1, 6, 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugTraits traits;
        traits.mono = c.mono;
        WrapHandle wrap(traits);
        // The block is sized for the wider side, so both bus records have enough channel pointers
        // when the counts are set afterwards.
        AudioBlock block(std::max(c.inChannels, c.outChannels));
        block.input.numChannels = c.inChannels;
        block.output.numChannels = c.outChannels;
        AudioBusBuffers outs[2] = {block.output, block.output};
        block.data.outputs = outs;
        block.data.numInputs = c.inputs;
        block.data.numOutputs = c.outputs;
        EventList in, out;
        in.events = {noteOn(0, 60, 1.0f, 0, 0)};
        ParameterChanges changes;
        changes.queues.emplace_back(kLevel, std::vector<std::pair<int32, double>>{{0, 0.5}});
        block.data.inputEvents = &in;
        block.data.outputEvents = &out;
        block.data.inputParameterChanges = &changes;
        std::vector<char> dump = {'\xF0', '\x01', '\xF7'};
        VstMidiSysexEvent pending = sysexEvent(dump);
        wrap.plug->sendToHost({reinterpret_cast<VstEvent*>(&pending)});

        wrap->process(block.data);
        EXPECT_TRUE(wrap.plug->takeMidi().empty());
        EXPECT_TRUE(wrap.plug->takeProcesses().empty());
        EXPECT_TRUE(out.events.empty());
        EXPECT_FLOAT_EQ(wrap.plug->getParameter(kLevel), 0.5f);

        // The queued SysEx waits for the next accepted call.
        AudioBlock good;
        good.data.outputEvents = &out;
        wrap->process(good.data);
        // Exactly one event: the refused call neither lost the dump nor sent it. An accepted call
        // without an output list behaves otherwise and drops what is queued.
        EXPECT_EQ(out.events.size(), 1u);
    }
}

// ---- Audio -------------------------------------------------------------------------------------

TEST(VST3WrapAudio, ChannelListsCarryTheSecondInputOnlyWhereThereIsRoom) {
    struct Case {
        const char* what;
        int32 channels;        // of the main buses
        int32 secondChannels;  // of the second input bus (0: none)
        bool doubles;
        // Where the second bus's channels land (-1: nowhere).
        int firstAt, secondAt;
    };
    // The plug-in gets lists of eight pointers. The second bus starts in the slot after the main
    // channels, and its second channel goes to slot 3: stereo plus stereo fills 0, 1, 2 and 3,
    // while mono plus stereo fills 0, 1 and 3 and leaves 2 null. A mono second bus fills just its
    // first slot.
    const Case cases[] = {
        {"stereo, stereo side input", 2, 2, false, 2, 3},
        {"stereo, stereo side input, 64-bit", 2, 2, true, 2, 3},
        {"stereo, mono side input", 2, 1, false, 2, -1},
        {"mono, stereo side input", 1, 2, false, 1, 3},
        {"eight channels leave no room", 8, 2, false, -1, 3},
        {"no side input", 2, 0, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlugTraits traits;
        // One main channel is refused unless this trait is on, so the mono row needs it; the row
        // with eight channels needs anyChannelCount instead.
        traits.mono = true;
        traits.anyChannelCount = c.channels > 2;
        WrapHandle wrap(traits);
        AudioBlock block(c.channels, 16, c.doubles);
        // At least one channel is built even when the row has no second bus; numChannels and
        // numInputs then tell the wrapper the true count.
        AudioBlock side(std::max(c.secondChannels, 1), 16, c.doubles);
        side.input.numChannels = c.secondChannels;
        AudioBusBuffers ins[2] = {block.input, side.input};
        block.data.inputs = ins;
        block.data.numInputs = c.secondChannels > 0 ? 2 : 1;
        wrap->process(block.data);

        const auto processes = wrap.plug->takeProcesses();
        ASSERT_EQ(processes.size(), 1u);
        const auto& p = processes[0];
        EXPECT_EQ(p.doubles, c.doubles);
        EXPECT_EQ(p.frames, 16);
        const auto inPtr = [&](const AudioBlock& b, int i) -> void* {
            return c.doubles ? static_cast<void*>(b.inPtr64[i]) : static_cast<void*>(b.inPtr32[i]);
        };
        const auto outPtr = [&](int i) -> void* {
            return c.doubles ? static_cast<void*>(block.outPtr64[i])
                             : static_cast<void*>(block.outPtr32[i]);
        };
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            void* expectedIn = nullptr;
            if (i < c.channels && !(i == c.secondAt && c.secondChannels == 2 && c.channels > 3))
                expectedIn = inPtr(block, i);
            if (i == c.firstAt) expectedIn = inPtr(side, 0);
            if (i == c.secondAt && c.secondChannels == 2) expectedIn = inPtr(side, 1);
            EXPECT_EQ(p.inputs[static_cast<std::size_t>(i)], expectedIn);
            EXPECT_EQ(p.outputs[static_cast<std::size_t>(i)], i < c.channels ? outPtr(i) : nullptr);
        }
    }
}

TEST(VST3WrapAudio, OtherSampleSizesReachNeitherProcessFunction) {
    WrapHandle wrap;
    AudioBlock block;
    // This is neither the 32-bit nor the 64-bit constant, so there is no buffer type to process
    // with.
    block.data.symbolicSampleSize = 7;
    wrap->process(block.data);
    EXPECT_TRUE(wrap.plug->takeProcesses().empty());
}

TEST(VST3WrapAudio, ProcessContextFillsTheTimeRecordFromValidFieldsOnly) {
    WrapHandle wrap;
    AudioBlock block;
    ProcessContext context{};
    context.sampleRate = 96000.0;
    context.projectTimeSamples = 4800;
    context.systemTime = 123456789;
    context.projectTimeMusic = 8.5;
    context.barPositionMusic = 8.0;
    context.cycleStartMusic = 4.0;
    context.cycleEndMusic = 12.0;
    context.tempo = 133.0;
    context.timeSigNumerator = 7;
    context.timeSigDenominator = 8;
    context.samplesToNextClock = 21;
    block.data.processContext = &context;
    // The address is fetched once, before the first process call, and read after each one: the
    // wrapper must refill the same record and not move it.
    const auto* time = reinterpret_cast<const VstTimeInfo*>(wrap.plug->host(audioMasterGetTime));
    ASSERT_NE(time, nullptr);

    struct Case {
        uint32 state;
        VstInt32 flags;
    };
    using PC = ProcessContext;
    // Validity bits carry over one by one to the VST 2 flags. The SMPTE and chord bits set no
    // flag, so the second row gives just playing and recording. Sample rate and position are
    // filled in even with state 0.
    const Case cases[] = {
        {0, 0},
        {PC::kPlaying | PC::kRecording | PC::kSmpteValid | PC::kChordValid,
         kVstTransportPlaying | kVstTransportRecording},
        {PC::kSystemTimeValid | PC::kProjectTimeMusicValid | PC::kBarPositionValid |
             PC::kCycleValid | PC::kTempoValid | PC::kTimeSigValid | PC::kClockValid |
             PC::kCycleActive,
         kVstNanosValid | kVstPpqPosValid | kVstBarsValid | kVstCyclePosValid | kVstTempoValid |
             kVstTimeSigValid | kVstClockValid | kVstTransportCycleActive},
    };
    for (const Case& c : cases) {
        context.state = c.state;
        wrap->process(block.data);
        EXPECT_EQ(time->flags, c.flags) << c.state;
        EXPECT_EQ(time->sampleRate, 96000.0);
        EXPECT_EQ(time->samplePos, 4800.0);
    }
    // The values below are read after the last row, the one that sets their validity bits; with
    // another row last they would no longer be guaranteed.
    EXPECT_EQ(time->nanoSeconds, 123456789.0);
    EXPECT_EQ(time->ppqPos, 8.5);
    EXPECT_EQ(time->barStartPos, 8.0);
    EXPECT_EQ(time->cycleStartPos, 4.0);
    EXPECT_EQ(time->cycleEndPos, 12.0);
    EXPECT_EQ(time->tempo, 133.0);
    EXPECT_EQ(time->timeSigNumerator, 7);
    EXPECT_EQ(time->timeSigDenominator, 8);
    EXPECT_EQ(time->samplesToNextClock, 21);
    // A new rate reached the plug-in once, with a suspend and resume.
    EXPECT_EQ(wrap.plug->getSampleRate(), 96000.0f);
    // Three process calls carried the same rate, and only the first may pass it on.
    EXPECT_EQ(wrap.plug->sampleRateCalls, 1);
}

// ---- Output events -----------------------------------------------------------------------------

TEST(VST3WrapOutputEvents, PlugInEventsLeaveAsVst3Events) {
    WrapHandle wrap;
    // The channel is the low half of the status byte, and the second argument is the sample
    // offset. Program change and channel pressure have two bytes, so their third stays 0.
    VstMidiEvent events[] = {
        midiEvent({0x93, 0x40, 0x64}, 5, 1, 12),  // note-on, live, detune 12
        midiEvent({0x81, 0x41, 0x7F}, 6),         // note-off
        midiEvent({0xA2, 0x3C, 0x40}, 4),         // poly pressure
        midiEvent({0xB2, 0x07, 0x7F}, 9),         // controller: at the block start
        midiEvent({0xC1, 0x05}, 9),               // program change
        midiEvent({0xD4, 0x33}, 9),               // channel pressure
        midiEvent({0xE3, 0x10, 0x40}, 9),         // pitch bend
        midiEvent({0xF8, 0x00, 0x22}, 9),         // system
    };
    VstNoteRecord on{
        VstNoteRecord::kType, 36, 11, VstNoteRecord::kNoteOnFlag | 1, 9, 72, -25.0f, 0.5f, 960, 42};
    VstNoteRecord off{VstNoteRecord::kType, 36, 13, 0, 9, 72, 10.0f, 0.25f, 0, 42};
    // An event type the wrapper does not know is dropped: eleven go in and ten come out.
    VstEvent unknown{};
    unknown.type = 3;
    std::vector<VstEvent*> list;
    for (auto& e : events) list.push_back(reinterpret_cast<VstEvent*>(&e));
    list.push_back(reinterpret_cast<VstEvent*>(&on));
    list.push_back(reinterpret_cast<VstEvent*>(&off));
    list.push_back(&unknown);
    wrap.plug->sendToHost(list);

    AudioBlock block;
    EventList out;
    block.data.outputEvents = &out;
    wrap->process(block.data);
    ASSERT_EQ(out.events.size(), 10u);
    for (const Event& e : out.events) {
        EXPECT_EQ(e.busIndex, 0);
        EXPECT_EQ(e.ppqPosition, 0.0);
    }
    const Event* e = out.events.data();
    EXPECT_EQ(e[0].type, Event::kNoteOnEvent);
    EXPECT_EQ(e[0].sampleOffset, 5);
    EXPECT_EQ(e[0].flags, Event::kIsLive);
    EXPECT_EQ(e[0].noteOn.channel, 3);
    EXPECT_EQ(e[0].noteOn.pitch, 0x40);
    // 0x64 is 100, turned into a float by dividing by 127; the note records further down already
    // hold floats and pass unscaled.
    EXPECT_FLOAT_EQ(e[0].noteOn.velocity, 100.0f / 127.0f);
    EXPECT_EQ(e[0].noteOn.tuning, 12.0f);
    EXPECT_EQ(e[0].noteOn.length, 0);
    EXPECT_EQ(e[0].noteOn.noteId, -1);
    EXPECT_EQ(e[1].type, Event::kNoteOffEvent);
    EXPECT_EQ(e[1].sampleOffset, 6);
    EXPECT_EQ(e[1].flags, 0);
    EXPECT_EQ(e[1].noteOff.channel, 1);
    EXPECT_FLOAT_EQ(e[1].noteOff.velocity, 1.0f);
    EXPECT_EQ(e[1].noteOff.noteId, -1);
    EXPECT_EQ(e[2].type, Event::kPolyPressureEvent);
    EXPECT_EQ(e[2].sampleOffset, 4);
    EXPECT_EQ(e[2].polyPressure.channel, 2);
    EXPECT_EQ(e[2].polyPressure.pitch, 0x3C);
    EXPECT_FLOAT_EQ(e[2].polyPressure.pressure, 64.0f / 127.0f);

    struct Cc {
        int channel, control, value, value2;
    };
    // Messages that are not notes share one event type, and the control number tells them apart: a
    // controller keeps its own, 128 is channel pressure, 129 pitch bend, 130 program change and
    // 255 a system message. Pitch bend puts its low seven bits, 0x10, in value and the high ones,
    // 0x40, in value2. The system row has channel 8 from 0xF8 and takes its value from the third
    // byte.
    const Cc ccs[] = {{2, 7, 0x7F, 0},
                      {1, 130, 5, 0},
                      {4, 128, 0x33, 0},
                      {3, 129, 0x10, 0x40},
                      {8, 255, 0x22, 0}};
    for (std::size_t i = 0; i < std::size(ccs); ++i) {
        SCOPED_TRACE(i);
        const Event& cc = e[3 + i];
        EXPECT_EQ(cc.type, Event::kLegacyMIDICCOutEvent);
        EXPECT_EQ(cc.sampleOffset, 0);
        EXPECT_EQ(cc.flags, 0);
        EXPECT_EQ(cc.midiCCOut.channel, ccs[i].channel);
        EXPECT_EQ(cc.midiCCOut.controlNumber, ccs[i].control);
        EXPECT_EQ(cc.midiCCOut.value, ccs[i].value);
        EXPECT_EQ(cc.midiCCOut.value2, ccs[i].value2);
    }
    // Note records keep their offset, tuning, float velocity and note id 42, where plain MIDI
    // notes get -1.
    EXPECT_EQ(e[8].type, Event::kNoteOnEvent);
    EXPECT_EQ(e[8].sampleOffset, 11);
    EXPECT_EQ(e[8].flags, Event::kIsLive);
    EXPECT_EQ(e[8].noteOn.channel, 9);
    EXPECT_EQ(e[8].noteOn.pitch, 72);
    EXPECT_EQ(e[8].noteOn.tuning, -25.0f);
    EXPECT_EQ(e[8].noteOn.velocity, 0.5f);
    EXPECT_EQ(e[8].noteOn.length, 960);
    EXPECT_EQ(e[8].noteOn.noteId, 42);
    EXPECT_EQ(e[9].type, Event::kNoteOffEvent);
    EXPECT_EQ(e[9].sampleOffset, 13);
    EXPECT_EQ(e[9].noteOff.velocity, 0.25f);
    EXPECT_EQ(e[9].noteOff.tuning, 10.0f);
    EXPECT_EQ(e[9].noteOff.noteId, 42);
}

TEST(VST3WrapOutputEvents, SysexFromAnotherThreadArrivesNextCallAndItsCopyLivesOneCallMore) {
    WrapHandle wrap;
    std::vector<char> dump = {'\xF0', '\x43', '\x10', '\x4C', '\x00', '\xF7'};
    // The event record lives on the sender's stack and ends with the thread, so the wrapper must
    // have copied both the record and its bytes by the time sendToHost returns.
    std::thread sender([&] {
        VstMidiSysexEvent s = sysexEvent(dump, 3);
        wrap.plug->sendToHost({reinterpret_cast<VstEvent*>(&s)});
    });
    sender.join();
    dump.assign(dump.size(), 0);  // the sender's buffer is gone or reused

    AudioBlock block;
    EventList out;
    block.data.outputEvents = &out;
    wrap->process(block.data);
    ASSERT_EQ(out.events.size(), 1u);
    const Event& e = out.events[0];
    EXPECT_EQ(e.type, Event::kDataEvent);
    EXPECT_EQ(e.data.type, static_cast<uint32>(DataEvent::kMidiSysEx));
    EXPECT_EQ(e.sampleOffset, 3);
    EXPECT_EQ(e.flags, 0);
    const std::vector<uint8> expected = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0xF7};
    ASSERT_EQ(e.data.size, expected.size());
    // Still readable after the call returned (the sanitizer sees any use after free).
    EXPECT_EQ(std::vector<uint8>(e.data.bytes, e.data.bytes + e.data.size), expected);
    // The host may read the bytes after process returns, so the copy is held until the next
    // process call, which frees it even though it sends nothing new.
    EXPECT_EQ(wrap->sysexCopiesHeld(), 1u);

    EventList next;
    block.data.outputEvents = &next;
    wrap->process(block.data);
    EXPECT_TRUE(next.events.empty());
    EXPECT_EQ(wrap->sysexCopiesHeld(), 0u);

    // An empty dump leaves with no bytes.
    VstMidiSysexEvent empty{};
    empty.type = kVstSysExType;
    wrap.plug->sendToHost({reinterpret_cast<VstEvent*>(&empty)});
    wrap->process(block.data);
    ASSERT_EQ(next.events.size(), 1u);
    EXPECT_EQ(next.events[0].data.size, 0u);
    EXPECT_EQ(next.events[0].data.bytes, nullptr);
}

TEST(VST3WrapOutputEvents, QueuesHoldAtMost4096RecordsAndEmptyWithoutAnOutputList) {
    WrapHandle wrap;
    VstMidiEvent cc = midiEvent({0xB0, 1, 2});
    std::vector<char> dump = {'\xF0', '\xF7'};
    VstMidiSysexEvent s = sysexEvent(dump);
    // Each turn sends one MIDI event and one SysEx, 100 turns more than a queue holds. The 2 x
    // 4096 = 8192 events that come out show that the two kinds are limited separately and that the
    // surplus is dropped.
    for (int i = 0; i < VST3Wrap::kMaxQueuedRecords + 100; ++i)
        wrap.plug->sendToHost({reinterpret_cast<VstEvent*>(&cc), reinterpret_cast<VstEvent*>(&s)});

    AudioBlock block;
    EventList out;
    block.data.outputEvents = &out;
    wrap->process(block.data);
    EXPECT_EQ(out.events.size(), 2u * VST3Wrap::kMaxQueuedRecords);
    EXPECT_EQ(out.events.front().type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(out.events.back().type, Event::kDataEvent);

    // Without an output list the records are taken and dropped, not kept for later.
    wrap.plug->sendToHost({reinterpret_cast<VstEvent*>(&cc), reinterpret_cast<VstEvent*>(&s)});
    // A null output list must not let the queues grow from call to call: the records go, and no
    // SysEx copy stays behind.
    block.data.outputEvents = nullptr;
    wrap->process(block.data);
    EXPECT_EQ(wrap->sysexCopiesHeld(), 0u);
    EventList later;
    block.data.outputEvents = &later;
    wrap->process(block.data);
    EXPECT_TRUE(later.events.empty());
}

// ---- Host callback -----------------------------------------------------------------------------

TEST(VST3WrapHostCallback, OpcodesAnswerAndReportAsTheHostExpects) {
    PlugTraits traits;
    traits.programs = 4;
    WrapHandle wrap(traits);
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    ASSERT_EQ(wrap->setComponentHandler(&wrap.handler), kResultOk);
    // The plug-in's own normalized value for 12, which the wrapper must turn into the host's form:
    // 12 lies 62 steps above -50 on a range of 99, so the handler gets 62 / 99.
    const float transpose12 = wrap.plug->plainToNormalized(kTranspose, 12);

    struct Case {
        const char* what;
        VstInt32 opcode, index;
        VstIntPtr value;
        float opt;
        VstIntPtr answer;
        std::vector<std::string> calls;  // "what id value"
    };
    const auto id = [](ParamID p) { return std::to_string(p); };
    // An edit that names something other than a host parameter, such as index 3500 or -1002, is
    // answered with 0 and not reported. A program change is reported as a full group of begin,
    // perform and end, with 2 / 4 = 0.5 as its value. For a restart the handler's record holds the
    // flags where the others hold a parameter id.
    const Case cases[] = {
        {"automate, integer parameter in host form",
         audioMasterAutomate,
         kTranspose,
         0,
         transpose12,
         0,
         {"perform 1 " + std::to_string(62.0 / 99.0)}},
        {"automate a linear parameter",
         audioMasterAutomate,
         kLevel,
         0,
         0.5f,
         0,
         {"perform 0 0.500000"}},
        {"automate a GUI tag", audioMasterAutomate, 3500, 0, 1.0f, 0, {}},
        {"automate the undo entries", audioMasterAutomate, -1002, 0, 0.0f, 0, {}},
        {"automate the other undo entry", audioMasterAutomate, -1003, 0, 0.0f, 0, {}},
        {"begin edit", audioMasterBeginEdit, kSwitch, 0, 0, 0, {"begin 2 0.000000"}},
        {"end edit", audioMasterEndEdit, kSwitch, 0, 0, 0, {"end 2 0.000000"}},
        {"begin edit of a GUI tag", audioMasterBeginEdit, 3501, 0, 0, 0, {}},
        {"end edit of an undo entry", audioMasterEndEdit, -1002, 0, 0, 0, {}},
        {"program change",
         audioMasterVendorSpecific,
         0x70726368,
         2,
         0,
         0,
         {"begin " + id(VST3Wrap::kProgramId) + " 0.000000",
          "perform " + id(VST3Wrap::kProgramId) + " 0.500000",
          "end " + id(VST3Wrap::kProgramId) + " 0.000000"}},
        {"other vendor request", audioMasterVendorSpecific, 0x1234, 2, 0, 0, {}},
        {"io changed", audioMasterIOChanged, 0, 0, 0, 0, {"restart 8 0.000000"}},
        {"process level", audioMasterGetCurrentProcessLevel, 0, 0, 0, kVstProcessLevelRealtime, {}},
        {"version", audioMasterVersion, 0, 0, 0, 0, {}},
        {"vendor string", audioMasterGetVendorString, 0, 0, 0, 0, {}},
        {"product string", audioMasterGetProductString, 0, 0, 0, 0, {}},
        {"unknown", 99, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VST3Wrap::hostCallback(wrap.plug->getAeffect(), c.opcode, c.index, c.value,
                                         nullptr, c.opt),
                  c.answer);
        // Comparing texts with six decimals hides the small difference between a float passed in
        // and the double expected. Taking the reports empties the handler, so a late report would
        // show up in the next row.
        std::vector<std::string> calls;
        for (const auto& call : wrap.handler.take())
            calls.push_back(call.what + " " + std::to_string(call.id) + " " +
                            std::to_string(call.value));
        EXPECT_EQ(calls, c.calls);
    }
    EXPECT_EQ(
        VST3Wrap::hostCallback(wrap.plug->getAeffect(), audioMasterGetTime, 0, 0, nullptr, 0) != 0,
        true);
    // A record without the wrapper (the plug-in's own construction) answers 0.
    AEffect bare{};
    EXPECT_EQ(VST3Wrap::hostCallback(&bare, audioMasterGetTime, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(VST3Wrap::hostCallback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0), 0);
    // The host's own program change is not echoed back.
    wrap->setParamNormalized(VST3Wrap::kProgramId, 0.5);
    EXPECT_EQ(wrap.plug->getProgram(), 2);
    // Other reports are allowed here; one that names the program parameter would be an echo and
    // could start a loop between host and plug-in.
    for (const auto& call : wrap.handler.take()) EXPECT_NE(call.id, VST3Wrap::kProgramId);
}

TEST(VST3WrapHostCallback, ReportsFromOtherThreadsWaitForTheHostRunLoop) {
    WrapHandle wrap;
    // The host's loop has to be set before initialize, which registers the delivery timer on it.
    wrap.host.loop = &wrap.loop;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    ASSERT_EQ(wrap->setComponentHandler(&wrap.handler), kResultOk);
    ASSERT_EQ(wrap.loop.timerCount(), 1u);

    std::thread worker([&] {
        wrap.plug->host(audioMasterBeginEdit, kLevel);
        wrap.plug->host(audioMasterAutomate, kLevel, 0, nullptr, 0.5f);
        wrap.plug->host(audioMasterAutomate, 3500, 0, nullptr, 1.0f);  // never exposed
        wrap.plug->host(audioMasterEndEdit, kLevel);
        wrap.plug->host(audioMasterIOChanged);
    });
    worker.join();
    // Nothing may reach the handler from the worker: its reports are queued until the UI thread
    // can pass them on.
    EXPECT_EQ(wrap.handler.size(), 0u);

    // A report raised on the UI thread goes out at once, after the waiting ones.
    wrap.plug->host(audioMasterBeginEdit, kSwitch);
    auto calls = wrap.handler.take();
    // Four of the worker's five calls were queued, as index 3500 is no host parameter, and the
    // begin from this thread makes five. Sending the new one first would put it ahead of edits
    // made earlier.
    ASSERT_EQ(calls.size(), 5u);
    const std::vector<std::string> order = {"begin", "perform", "end", "restart", "begin"};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].what, order[i]) << i;
        EXPECT_EQ(calls[i].thread, std::this_thread::get_id()) << i;
    }

    // Otherwise the loop's timer delivers them on its thread.
    std::thread([&] { wrap.plug->host(audioMasterEndEdit, kSwitch); }).join();
    EXPECT_EQ(wrap.handler.size(), 0u);
    wrap.loop.fire();
    calls = wrap.handler.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].what, "end");
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());

    // Terminating removes the timer and delivers what still waits.
    std::thread([&] { wrap.plug->host(audioMasterIOChanged); }).join();
    // Without a delivery here the queued restart would be lost, since no timer is left to fetch
    // it.
    wrap->terminate();
    EXPECT_EQ(wrap.loop.timerCount(), 0u);
    EXPECT_EQ(wrap.handler.take().size(), 1u);
}

// The host's loop is left unset, so there is no thread to hand the report to; it goes to the
// handler straight from the worker instead of waiting for a timer that does not exist.
TEST(VST3WrapHostCallback, WithoutAnyRunLoopReportsGoOutOnTheCallingThread) {
    WrapHandle wrap;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    ASSERT_EQ(wrap->setComponentHandler(&wrap.handler), kResultOk);
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        wrap.plug->host(audioMasterAutomate, kLevel, 0, nullptr, 0.25f);
    });
    worker.join();
    const auto calls = wrap.handler.take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].thread, workerId);
    // Without a handler the edit reports failure.
    wrap->setComponentHandler(nullptr);
    EXPECT_EQ(wrap->performEdit(kLevel, 0.5), kResultFalse);
    EXPECT_EQ(wrap->restartComponent(kLatencyChanged), kResultFalse);
}

TEST(VST3WrapHostCallback, DeliveryTimerFollowsTheAttachedViewsLoop) {
    WrapHandle wrap;
    wrap.host.loop = &wrap.loop;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    ASSERT_EQ(wrap->setComponentHandler(&wrap.handler), kResultOk);
    // Declared outside the inner scope, so the loop outlives the adapter that points to it.
    FakeRunLoop viewLoop;
    {
        HostRunLoop adapter(&viewLoop);
        attachViewLoop(&adapter);
        if (currentViewLoop() == nullptr) {
            // The skip returns from the test and destroys the adapter, so it is detached first;
            // otherwise a pointer to a dead object could stay registered.
            detachViewLoop(&adapter);
            GTEST_SKIP() << "no view loop registry in this build";
        }
        // While a view is attached its loop carries the delivery timer.
        EXPECT_EQ(wrap.loop.timerCount(), 0u);
        std::thread([&] { wrap.plug->host(audioMasterIOChanged); }).join();
        wrap.loop.fire();
        EXPECT_EQ(wrap.handler.size(), 0u);
        viewLoop.fire();
        EXPECT_EQ(wrap.handler.take().size(), 1u);

        // A report still waiting when the view goes is not lost.
        std::thread([&] { wrap.plug->host(audioMasterIOChanged); }).join();
        // The restart is still queued when the timer moves back to the host's loop. It must not go
        // away with the view's loop, so the next fire of the host's loop delivers it, once.
        detachViewLoop(&adapter);
    }
    EXPECT_EQ(wrap.loop.timerCount(), 1u);
    wrap.loop.fire();
    EXPECT_EQ(wrap.handler.take().size(), 1u);
}

}  // namespace
