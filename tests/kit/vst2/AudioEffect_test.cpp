/*
 * Drives an effect object the way a host does, through the function pointers of its AEffect
 * record, and checks the calls going the other way, from the effect to the host callback. A probe
 * effect and a counting editor write what reaches them into a shared Counters, while FakeHost
 * keeps a trace of the requests it receives. The tests compare both logs in exact order, so an
 * extra, missing or reordered call fails them. They also pin down ownership: the effect deletes
 * its editor, and a dispatched close deletes the effect.
 */
#include "kit/vst2/AudioEffect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/FakeHost.h"

using ::testing::ElementsAre;
using testsupport::FakeHost;

namespace {

// Lives outside the effect and the editor, which hold it by reference, because their destructors
// still write to it. It must therefore be declared before them and outlive both.
struct Counters {
    int opened = 0;
    int closed = 0;
    int destroyed = 0;
    int editorIdles = 0;
    int editorsDestroyed = 0;
    std::vector<std::string> seen;
};

class CountingEditor : public AEffEditor {
public:
    // The parameter hides the member of the same name, but the initialiser still binds the member
    // reference to the caller's object.
    CountingEditor(AudioEffect* effect, Counters& counters)
        : AEffEditor(effect), counters(counters) {}
    ~CountingEditor() override { ++counters.editorsDestroyed; }
    // Hands out a pointer to the editor's own member, so the rectangle is valid only as long as
    // the editor lives.
    bool getRect(ERect** out) override {
        *out = &rect;
        return true;
    }
    void idle() override { ++counters.editorIdles; }

    // The order is top, left, bottom, right: 828 is the height and 1184 the width, as the
    // dispatcher test reads them back.
    ERect rect{0, 0, 828, 1184};
    Counters& counters;
};

// Records what the dispatcher and the record's entry points reach.
class ProbeEffect : public AudioEffectX {
public:
    // One program and four parameters, which the record must repeat as numPrograms and numParams.
    ProbeEffect(audioMasterCallback host, Counters& counters)
        : AudioEffectX(host, 1, 4), counters(counters) {}
    ~ProbeEffect() override { ++counters.destroyed; }

    void open() override { ++counters.opened; }
    void close() override { ++counters.closed; }
    void setParameter(VstInt32 index, float value) override {
        // std::to_string writes a float with six decimals, so 0.25 is logged as "set 2 0.250000".
        counters.seen.push_back("set " + std::to_string(index) + " " + std::to_string(value));
        last = value;
    }
    // Index 2 answers with the last value set under any index; the other indices answer 0.
    float getParameter(VstInt32 index) override { return index == 2 ? last : 0.0f; }
    void processReplacing(float**, float**, VstInt32 frames) override {
        counters.seen.push_back("float " + std::to_string(frames));
    }
    void processDoubleReplacing(double**, double**, VstInt32 frames) override {
        counters.seen.push_back("double " + std::to_string(frames));
    }
    // Lends the member array without copying it. The size 5 leaves out the terminating zero of the
    // six-byte "state".
    VstInt32 getChunk(void** data, bool isPreset) override {
        *data = chunk;
        counters.seen.push_back(std::string("getChunk ") + (isPreset ? "preset" : "bank"));
        return 5;
    }
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override {
        // The size bounds the copy, so the data needs no terminator. A negative size would turn
        // into a huge length here, which is why the dispatcher has to refuse it first.
        counters.seen.push_back("setChunk " + std::string(static_cast<char*>(data), size) +
                                (isPreset ? " preset" : " bank"));
        return size;
    }
    VstInt32 processEvents(VstEvents* events) override {
        // Reads the block without a null check and so relies on the dispatcher to stop a null
        // pointer.
        counters.seen.push_back("events " + std::to_string(events->numEvents));
        return 1;
    }

    Counters& counters;
    float last = 0.0f;
    char chunk[6] = "state";
};

TEST(AudioEffect, RecordStartsWithTheKitDefaultsAndFlagSetters) {
    Counters counters;
    ProbeEffect effect(nullptr, counters);
    AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->object, &effect);
    EXPECT_EQ(record->version, 1);
    EXPECT_EQ(record->numPrograms, 1);
    EXPECT_EQ(record->numParams, 4);
    EXPECT_EQ(effect.getSampleRate(), 44100.0f);
    EXPECT_EQ(effect.getBlockSize(), 1024);
    EXPECT_EQ(effect.getProgram(), 0);
    EXPECT_EQ(effect.getEditor(), nullptr);

    effect.canProcessReplacing();
    effect.canDoubleReplacing();
    effect.canMono();
    effect.isSynth();
    effect.programsAreChunks();
    // Compares the whole word, 8 + 16 + 32 + 256 + 4096 = 4408, so a stray bit such as the editor
    // flag would fail too.
    EXPECT_EQ(record->flags, (1 << 3) | (1 << 4) | (1 << 5) | (1 << 8) | (1 << 12));
    effect.isSynth(false);
    EXPECT_EQ(record->flags & effFlagsIsSynth, 0);
    effect.setUniqueID(fourCharCode('Q', 'T', 'B', 'X'));
    // The first character lands in the highest byte: Q, T, B, X are 0x51, 0x54, 0x42, 0x58.
    EXPECT_EQ(record->uniqueID, 0x51544258);
    EXPECT_EQ(fourCharCode('p', 'r', 'c', 'h'), 0x70726368);
}

TEST(AudioEffect, RecordEntryPointsReachTheObject) {
    Counters counters;
    ProbeEffect effect(nullptr, counters);
    AEffect* record = effect.getAeffect();
    record->setParameter(record, 2, 0.25f);
    EXPECT_EQ(record->getParameter(record, 2), 0.25f);
    // Null buffers will do because the probe logs the frame count and never touches the samples.
    record->processReplacing(record, nullptr, nullptr, 44);
    record->processDoubleReplacing(record, nullptr, nullptr, 45);
    EXPECT_THAT(counters.seen, ElementsAre("set 2 0.250000", "float 44", "double 45"));
}

TEST(AudioEffect, DispatcherAnswersTheHostRequests) {
    Counters counters;
    // On the heap because effClose deletes the object at the end; a local one would be destroyed
    // twice.
    auto* effect = new ProbeEffect(nullptr, counters);
    AEffect* record = effect->getAeffect();
    auto dispatch = [record](VstInt32 op, VstInt32 index, VstIntPtr value, void* ptr) {
        return record->dispatcher(record, op, index, value, ptr, 0.0f);
    };

    // Opening answers 0 even though it reached the object, so the counter is what proves the call.
    EXPECT_EQ(dispatch(effOpen, 0, 0, nullptr), 0);
    EXPECT_EQ(counters.opened, 1);

    // Without an editor the editor requests answer 0.
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &rect), 0);
    // The effect takes ownership of the editor and raises the editor flag in its record.
    effect->setEditor(new CountingEditor(effect, counters));
    EXPECT_NE(record->flags & effFlagsHasEditor, 0);
    // With an editor present, a null place for the answer still gives 0 instead of being written
    // through.
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, nullptr), 0);
    ASSERT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right, 1184);
    EXPECT_EQ(rect->bottom, 828);
    int window = 0;
    // CountingEditor does not override open, so the base class does the opening and isOpen reports
    // its state.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &window), 1);
    EXPECT_TRUE(effect->getEditor()->isOpen());
    dispatch(effEditIdle, 0, 0, nullptr);
    EXPECT_EQ(counters.editorIdles, 1);

    void* data = nullptr;
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 5);
    EXPECT_EQ(data, effect->chunk);
    // A nonzero index asks for the single preset, zero for the whole bank; the log below shows
    // which one arrived.
    EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), 5);
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, nullptr), 0);
    char text[] = "abc";
    EXPECT_EQ(dispatch(effSetChunk, 0, 3, text), 3);
    EXPECT_EQ(dispatch(effSetChunk, 1, 2, text), 2);
    EXPECT_EQ(dispatch(effSetChunk, 0, -1, text), 0);  // a negative size is refused

    VstEvents events{};
    events.numEvents = 0;
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 1);
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, nullptr), 0);
    EXPECT_EQ(dispatch(9999, 0, 0, nullptr), 0);
    // Five entries for nine chunk and event requests: the second missing "getChunk", the negative
    // size, the null events and the unknown opcode never reached the object.
    EXPECT_THAT(counters.seen, ElementsAre("getChunk bank", "getChunk preset", "setChunk abc bank",
                                           "setChunk ab preset", "events 0"));

    // Close deletes the object together with its editor.
    EXPECT_EQ(dispatch(effClose, 0, 0, nullptr), 1);
    // The effect and its record are gone here, so the checks may use the counters but no longer
    // effect, record or dispatch.
    EXPECT_EQ(counters.closed, 1);
    EXPECT_EQ(counters.destroyed, 1);
    EXPECT_EQ(counters.editorsDestroyed, 1);
}

TEST(AudioEffect, ReplacingTheEditorDeletesThePreviousOne) {
    Counters counters;
    ProbeEffect effect(nullptr, counters);
    effect.setEditor(new CountingEditor(&effect, counters));
    effect.setEditor(new CountingEditor(&effect, counters));
    EXPECT_EQ(counters.editorsDestroyed, 1);
    // Null removes the editor: the old one is deleted and the flag in the record drops again.
    effect.setEditor(nullptr);
    EXPECT_EQ(counters.editorsDestroyed, 2);
    EXPECT_EQ(effect.getAeffect()->flags & effFlagsHasEditor, 0);
}

TEST(AudioEffect, HostRequestsCarryTheirOpcodesAndArguments) {
    FakeHost host(FakeHost::Kind::Standalone);
    Counters counters;
    ProbeEffect effect(FakeHost::callback, counters);

    EXPECT_EQ(effect.getMasterVersion(), 2048);
    effect.setParameterAutomated(2, 0.75f);
    effect.wantEvents();
    EXPECT_EQ(effect.getTimeInfo(0), nullptr);
    EXPECT_TRUE(effect.ioChanged() == false);
    effect.sizeWindow(1184, 828);
    EXPECT_EQ(effect.getCurrentProcessLevel(), 0);  // the standalone host never reports offline
    effect.hostVendorSpecific(fourCharCode('p', 'r', 'c', 'h'), 3, nullptr, 0.0f);
    effect.beginEdit(2);
    effect.endEdit(2);
    char name[16];
    effect.getHostVendorString(name, sizeof name);
    effect.getHostProductString(name, sizeof name);

    EXPECT_THAT(host.trace(),
                ElementsAre("version", "automate 2 0.75", "wantMidi 1", "getTime", "ioChanged",
                            "sizeWindow 1184 828", "processLevel", "prch 3", "beginEdit 2",
                            "endEdit 2", "vendorString", "productString"));
    // setParameterAutomated does two things: it sets the value on the object itself, seen here,
    // and tells the host, seen as "automate 2 0.75" in the trace.
    EXPECT_THAT(counters.seen, ElementsAre("set 2 0.750000"));
}

TEST(AudioEffect, Vst3HostAnswersLevelAndTime) {
    FakeHost host(FakeHost::Kind::Vst3);
    Counters counters;
    ProbeEffect effect(FakeHost::callback, counters);
    EXPECT_EQ(effect.getMasterVersion(), 1);  // no answer: the kit's own version
    EXPECT_EQ(effect.getCurrentProcessLevel(), kVstProcessLevelRealtime);
    host.offline = true;
    EXPECT_EQ(effect.getCurrentProcessLevel(), kVstProcessLevelOffline);
    host.timeInfo.tempo = 120.0;
    // Must be an ASSERT, since the next line dereferences the answer.
    ASSERT_NE(effect.getTimeInfo(kVstTempoValid), nullptr);
    EXPECT_EQ(effect.getTimeInfo(kVstTempoValid)->tempo, 120.0);
}

TEST(AudioEffect, WithoutAHostEveryRequestAnswersNothing) {
    Counters counters;
    ProbeEffect effect(nullptr, counters);
    EXPECT_EQ(effect.getCurrentProcessLevel(), 0);
    EXPECT_FALSE(effect.beginEdit(1));
    EXPECT_FALSE(effect.sendVstEventsToHost(nullptr));
    effect.setParameterAutomated(1, 0.5f);  // still reaches the object
    EXPECT_THAT(counters.seen, ElementsAre("set 1 0.500000"));
}

TEST(AudioEffect, HostNamesArriveInAClearedTerminatedBuffer) {
    FakeHost host;
    Counters counters;
    ProbeEffect effect(FakeHost::callback, counters);

    char name[8];
    // Filled with non-zero bytes so that the empty string below can only come from the call
    // clearing the buffer.
    std::memset(name, 'x', sizeof name);
    EXPECT_FALSE(effect.getHostVendorString(name, sizeof name));
    EXPECT_STREQ(name, "");  // a host that writes nothing leaves no garbage behind

    host.vendorString = "A vendor name longer than the buffer";
    EXPECT_TRUE(effect.getHostVendorString(name, sizeof name));
    // Eight bytes hold seven characters and the terminator.
    EXPECT_STREQ(name, "A vendo");
    host.productString = "Host";
    EXPECT_TRUE(effect.getHostProductString(name, sizeof name));
    EXPECT_STREQ(name, "Host");
    // With no room even for a terminator the request reports failure, although the host has a name
    // to give.
    EXPECT_FALSE(effect.getHostProductString(name, 0));
}

TEST(AudioEffect, EventsSentToTheHostAreSeenWhole) {
    FakeHost host(FakeHost::Kind::Standalone);
    Counters counters;
    ProbeEffect effect(FakeHost::callback, counters);

    VstMidiEvent noteOn{};
    noteOn.type = kVstMidiType;
    noteOn.byteSize = sizeof(VstMidiEvent);
    noteOn.deltaFrames = 7;
    // The cast is needed where char is signed, as 0x90 is beyond 127.
    noteOn.midiData[0] = static_cast<char>(0x90);
    noteOn.midiData[1] = 60;
    noteOn.midiData[2] = 100;
    noteOn.reserved1 = 2;  // output port
    char dump[] = {static_cast<char>(0xF0), 0x0F, 0x09, 0x01, static_cast<char>(0xF7)};
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof(VstMidiSysexEvent);
    sysex.dumpBytes = sizeof dump;
    sysex.sysexDump = dump;
    sysex.resvd1 = -1;  // every output port

    // A block with room for three events.
    struct {
        // VstEvents itself declares room for two pointers; the third has to follow it directly in
        // memory.
        VstEvents head;
        VstEvent* more[1];
    } block{};
    block.head.numEvents = 3;
    block.head.events[0] = reinterpret_cast<VstEvent*>(&noteOn);
    block.head.events[1] = reinterpret_cast<VstEvent*>(&sysex);
    block.more[0] = reinterpret_cast<VstEvent*>(&noteOn);
    // Guards the layout: padding between head and more would make events[2] miss the third
    // pointer.
    ASSERT_EQ(static_cast<void*>(&block.more[0]), static_cast<void*>(&block.head.events[2]));

    EXPECT_TRUE(effect.sendVstEventsToHost(&block.head));
    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].events.size(), 3u);
    EXPECT_EQ(calls[0].events[0].deltaFrames, 7);
    // All four bytes of midiData are taken; the last is 0 from the value-initialised event.
    EXPECT_EQ(calls[0].events[0].bytes, (std::vector<unsigned char>{0x90, 60, 100, 0}));
    EXPECT_EQ(calls[0].events[0].reserved1, 2);
    // The length comes from dumpBytes, five here, and not from the fixed size of a short message.
    EXPECT_EQ(calls[0].events[1].bytes, (std::vector<unsigned char>{0xF0, 0x0F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(calls[0].events[1].reserved1, -1);
    EXPECT_EQ(calls[0].events[2].type, kVstMidiType);
}

TEST(AudioEffect, TextCopiesAreCutToTheBuffer) {
    // Starts without a terminator, so the string comparison depends on the copy writing one: three
    // letters and a zero.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    vstCopyText(buffer, sizeof buffer, "Montserrat");
    EXPECT_STREQ(buffer, "Mon");
    vstCopyText(buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    vstCopyText(buffer, 0, "unchanged");  // no room: nothing written
    EXPECT_STREQ(buffer, "");
}

}  // namespace
