// What the rack model sends: messages built from the model (the insert-effect fields through the
// algorithm tables) and the single exit, to the host's event output or a device port.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "device/DumpRecord.h"
#include "device/InsertFX.h"
#include "rack/RackDrumKitDump.h"
#include "rack/RackInsertFX.h"
#include "rack/RackSoundDump.h"
#include "rack/RackSysex.h"
#include "support/RecordingPort.h"

namespace {

using namespace tobrace;
using plugtest::PlugTest;
using plugtest::setPlain;

// Stands in both number positions after the object kind when a performance message is built, in
// the helper below and in the buildMessage calls, so that the two sides name the same target.
constexpr int kEdit = 127;
// Serves both as the plain value of the algorithm parameter and as the row index into
// insertFXDeviceColumns.
constexpr std::int32_t kGatedReverb = 8;

using testsupport::RecordingPort;

// Builds the expected bytes with the device-level writer instead of the model. The comparisons
// therefore test which address, width and value the model picks for an id; the byte layout is
// taken from appendParameterMessage.
SysexBytes parameterMessage(std::uint8_t deviceId, std::int32_t address, int width,
                            std::int64_t value) {
    SysexBytes expected;
    appendParameterMessage(expected, {0, deviceId}, {2, kEdit, kEdit, 0, 0, 0}, address, width,
                           value);
    return expected;
}

// The insert-effect fields have no fixed meaning: ranges, slots and the modulation destination
// follow from the selected algorithm. The test sets the model up first, compares a table of ids
// against hand-worked addresses, then checks which ids are refused and which go through the
// general maps.
TEST_F(PlugTest, InsertEffectFieldsAreBuiltByTheSelectedAlgorithm) {
    auto plug = plugtest::makeTestPlug();
    setPlain(*plug, kSysSysexID, 5);
    setPlain(*plug, kFXInsertFXAlgo, kGatedReverb);
    setPlain(*plug, kFXModDest, 0);  // "Gate Thresh" (0..96), kept in slot 6
    // Half of the destination's 0..96 range is 48, the value the table expects for this field. The
    // stored 0.5 has no plain value of its own until a destination gives it a range, so the
    // destination is set first.
    plug->setParameter(kFXModDestMin, 0.5f);
    // Finds the entry that describes the algorithm's 17th parameter (index 16). It is needed only
    // for its range: the value itself is stored in the generic field kFXInsertFXParam1 + 16.
    const std::int32_t outputBal = rackInsertFX().blockId(
        InsertFXSide::kPerformance, getInsertFXAlgorithmStart(kGatedReverb) + 16);
    // Converting through outputBal rather than the generic id makes the stored fraction stand for
    // a plain 100 in this algorithm's own range.
    plug->setParameter(kFXInsertFXParam1 + 16, plug->plainToNormalized(outputBal, 100));
    // The sound side gets another algorithm than the performance side, so a message built from the
    // wrong side would carry the wrong identifier.
    setPlain(*plug, kSFXInsertFXAlgo, 3);

    const InsertFXDeviceColumns& gated = insertFXDeviceColumns[kGatedReverb];
    const InsertFXDeviceColumns& room = insertFXDeviceColumns[3];
    // An algorithm travels as its two identifier halves packed into one number, the high one
    // shifted up by 16 bits. Parameter slots start at 850 and lie 2 apart: index 16 sits in slot
    // 17, so its address is 850 + 34 = 884. Index 20 has no parameter in this algorithm, so it
    // keeps its own number as slot, address 890, and sends 0.
    const struct {
        std::int32_t id;
        std::int32_t address;  // inside "PRF1"
        int width;
        std::int64_t value;
    } cases[] = {
        {kFXInsertFXAlgo, 830, 4, (std::int64_t{gated.identifierHigh} << 16) | gated.identifierLow},
        {kFXModDest, 721, 1, 6},
        {kFXModDestMin, 726, 2, 48},
        {kFXInsertFXParam1 + 16, 850 + 2 * 17, 2, 100},  // the last parameter, in slot 17
        {kFXInsertFXParam1 + 20, 850 + 2 * 20, 2, 0},    // past the 17 parameters
        {kSFXInsertFXAlgo, 830, 4, (std::int64_t{room.identifierHigh} << 16) | room.identifierLow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The buffer starts with a foreign byte to prove that buildMessage appends to what is
        // there and does not clear it. Callers rely on this to join several messages into one
        // buffer.
        SysexBytes built = {0xAA};
        ASSERT_TRUE(
            plug->buildMessage(built, kSysexParameter, kObjectPerformance, kEdit, kEdit, c.id));
        SysexBytes expected = {0xAA};
        const SysexBytes message = parameterMessage(5, c.address, c.width, c.value);
        expected.insert(expected.end(), message.begin(), message.end());
        EXPECT_EQ(built, expected);
    }

    // The sound's fields only address the performance's effect; every other id goes by the maps.
    SysexBytes built;
    // The same buffer is passed to all three refused calls, so the check for emptiness after them
    // also shows that a refusal leaves no partial message behind.
    EXPECT_FALSE(plug->buildMessage(built, kSysexParameter, kObjectSound, 4, 2, kSFXInsertFXAlgo));
    EXPECT_FALSE(plug->buildMessage(built, kSysexParameter, kObjectSound, 4, 2, kSFXModDest));
    EXPECT_FALSE(plug->buildMessage(built, kSysexParameter, kObjectSound, 4, 2, kSoundNumLayers));
    EXPECT_TRUE(built.empty());
    // For ids outside the insert effect, the member function must give the same bytes as the free
    // function, which is handed the device id 5 explicitly and reads its values from the plug.
    for (const std::int32_t id : {kPart1Vol, kSysTempo, kLayer1Waveform}) {
        SysexBytes mine, maps;
        ASSERT_TRUE(plug->buildMessage(mine, kSysexParameter, kObjectSound, 4, 2, id));
        ASSERT_TRUE(
            tobrace::buildMessage(maps, {0, 5}, kSysexParameter, kObjectSound, 4, 2, id, *plug));
        EXPECT_EQ(mine, maps) << id;
    }
    EXPECT_TRUE(plug->buildMessage(built, kSysexRequest, kObjectSystem, 0, 0, 0));
}

// With no port set, sendSysex only queues. The queue reaches the host when deliverSysexToHost
// runs, as one processEvents call holding the messages in the order they were sent.
TEST_F(PlugTest, WithTheHostAsOutputMessagesBecomeHostEvents) {
    auto plug = plugtest::makeTestPlug();
    const SysexBytes first = {0xF0, 0x0F, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xF7};
    const SysexBytes second = {0xF0, 0x01, 0xF7};
    // The second argument is a flag that travels with the message and comes out in the event's
    // reserved2 field.
    ASSERT_TRUE(plug->sendSysex(first, 0));
    ASSERT_TRUE(plug->sendSysex(second, 1));
    // An empty message is refused and adds no event, which is why two events are expected below
    // and not three.
    EXPECT_FALSE(plug->sendSysex({}, 1));
    // Drops the calls recorded while the plug was constructed, so the count of one covers the
    // delivery alone.
    host.clear();

    plug->deliverSysexToHost();
    const auto calls = host.calls();
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].opcode, audioMasterProcessEvents);
    ASSERT_EQ(calls[0].events.size(), 2u);
    const SysexBytes* sent[] = {&first, &second};
    for (std::size_t i = 0; i < 2; ++i) {
        const testsupport::RecordedEvent& e = calls[0].events[i];
        EXPECT_EQ(e.type, kVstSysExType);
        EXPECT_EQ(e.deltaFrames, 0);
        EXPECT_EQ(e.flags, 0);
        EXPECT_EQ(SysexBytes(e.bytes.begin(), e.bytes.end()), *sent[i]);
        EXPECT_EQ(e.reserved1, -1);
        // The index doubles as the expected flag here only because the first message was sent with
        // 0 and the second with 1.
        EXPECT_EQ(e.reserved2, static_cast<VstIntPtr>(i));
    }

    // Delivered once; an empty list is not handed over.
    host.clear();
    plug->deliverSysexToHost();
    EXPECT_TRUE(host.calls().empty());

    // Whole dumps go the same way, with flag 1.
    ASSERT_TRUE(plug->sendSoundDump());
    ASSERT_TRUE(plug->sendMessage(0, kSysexRequest, kObjectSound, 4, 2, 0));
    plug->deliverSysexToHost();
    SysexBytes dump, request;
    // Nothing changes the model between sending and this second build, so the bytes must match
    // those that were queued.
    plug->buildSoundDump(dump);
    plug->buildMessage(request, kSysexRequest, kObjectSound, 4, 2, 0);
    const auto events = host.calls().at(0).events;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(SysexBytes(events[0].bytes.begin(), events[0].bytes.end()), dump);
    EXPECT_EQ(events[0].reserved2, 1);
    EXPECT_EQ(SysexBytes(events[1].bytes.begin(), events[1].bytes.end()), request);
    EXPECT_EQ(events[1].reserved2, 0);
}

// A port writer replaces the host as the exit: messages are written during the send call itself,
// and nothing is left in the queue for deliverSysexToHost.
TEST_F(PlugTest, WithADevicePortMessagesGoThroughThePort) {
    auto plug = plugtest::makeTestPlug();
    RecordingPort port;
    plug->setSysexPortWriter(port.writer());
    host.clear();
    ASSERT_TRUE(plug->sendMessage(1, kSysexRequest, kObjectSystem, 0, 0, 0));
    ASSERT_TRUE(plug->sendPerformanceDump());
    ASSERT_TRUE(plug->sendDrumKitDump());
    ASSERT_EQ(port.written.size(), 3u);
    EXPECT_EQ(port.written[0],
              (SysexBytes{0xF0, 0x0F, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xF7}));
    SysexBytes performance, kit;
    plug->buildPerformanceDump(performance);
    plug->buildDrumKitDump(kit);
    EXPECT_EQ(port.written[1], performance);
    EXPECT_EQ(port.written[2], kit);
    // Shows that a message written to the port is not queued for the host as well.
    plug->deliverSysexToHost();
    EXPECT_TRUE(host.trace(audioMasterProcessEvents).empty());

    // A closed port fails the send; a message that cannot be built is not sent at all.
    port.open = false;
    EXPECT_FALSE(plug->sendMessage(1, kSysexRequest, kObjectSystem, 0, 0, 0));
    port.open = true;
    // The port is open again, so this failure can only come from building: the sound's algorithm
    // field has no address inside a sound. The next call fails because 9 is not a message kind the
    // builder accepts.
    EXPECT_FALSE(plug->sendMessage(0, kSysexParameter, kObjectSound, 0, 0, kSFXInsertFXAlgo));
    EXPECT_FALSE(plug->sendMessage(0, 9, kObjectSound, 0, 0, 0));
    EXPECT_EQ(port.written.size(), 3u);

    // Without a port the host is the output again.
    plug->setSysexPortWriter(nullptr);
    ASSERT_TRUE(plug->sendMessage(1, kSysexRequest, kObjectSystem, 0, 0, 0));
    plug->deliverSysexToHost();
    EXPECT_EQ(host.trace(audioMasterProcessEvents).size(), 1u);
    EXPECT_EQ(port.written.size(), 3u);
}

TEST_F(PlugTest, AnInsertEffectFileHoldsTheWholeEffect) {
    auto plug = plugtest::makeTestPlug();
    setPlain(*plug, kFXInsertFXAlgo, 9);  // "Stereo Chorus", 5 parameters
    SysexBytes performance;
    plug->buildPerformanceInsertFXMessages(performance);
    // The algorithm, 5 parameters, the six modulation fields and the three mixes.
    EXPECT_EQ(std::count(performance.begin(), performance.end(), kSysexEnd), 15);
    SysexBytes algorithm;
    plug->buildMessage(algorithm, kSysexParameter, kObjectPerformance, kEdit, kEdit,
                       kFXInsertFXAlgo);
    // The algorithm has to lead the file, because the fields after it can only be interpreted once
    // the algorithm is known.
    EXPECT_TRUE(std::equal(algorithm.begin(), algorithm.end(), performance.begin()));

    SysexBytes sound;
    plug->buildSoundInsertFXMessages(sound);  // no sound algorithm: nothing
    EXPECT_TRUE(sound.empty());
}

// A saved insert-effect file loads back to the values it was saved from, on either side, for
// algorithms whose parameters sit in the device records in another order than their own (and with
// empty slots between them).
TEST_F(PlugTest, AnInsertEffectFileLoadsBackToTheSameValues) {
    struct Side {
        const char* name;
        InsertFXIds ids;
        int kind;
    };
    const Side sides[] = {{"performance", kPerformanceInsertFXIds, kObjectPerformance},
                          {"sound", kSoundInsertFXIds, kObjectSound}};
    // Both models are reused for every side and algorithm, so each round must also fully replace
    // what the round before left in the loaded one.
    auto source = plugtest::makeTestPlug();
    auto loaded = plugtest::makeTestPlug();
    for (const Side& side : sides) {
        for (std::int32_t algorithm : {kGatedReverb, 10, 24, 29, 39}) {
            SCOPED_TRACE(testing::Message() << side.name << " " << algorithm);
            const std::int32_t count = getInsertFXParamCount(algorithm);
            setPlain(*source, side.ids.algorithm, static_cast<float>(algorithm));
            // Spreads the parameters evenly and keeps them off both ends of the range. With 5
            // parameters they become 1/6, 2/6 and so on up to 5/6, so two swapped parameters would
            // show.
            for (std::int32_t j = 0; j < count; ++j)
                source->setParameterAutomated(
                    side.ids.firstParameter + j,
                    static_cast<float>(j + 1) / static_cast<float>(count + 1));
            setPlain(*source, side.ids.modDest, static_cast<float>(count - 2));
            // Gives values from 0.30 to 0.69 that differ whenever the ids differ modulo 40, so a
            // mix-up between these fields is visible.
            for (std::int32_t id : {side.ids.modSource, side.ids.modSourceMin,
                                    side.ids.modSourceMax, side.ids.modDestMin, side.ids.modDestMax,
                                    side.ids.inputMix, side.ids.chorusMix, side.ids.reverbAmount})
                source->setParameterAutomated(id, 0.3f + 0.01f * static_cast<float>(id % 40));

            SysexBytes file;
            if (side.kind == kObjectPerformance)
                source->buildPerformanceInsertFXMessages(file);
            else
                source->buildSoundInsertFXMessages(file);
            // Two empty files would compare equal further down, so an empty one has to stop the
            // test here.
            ASSERT_FALSE(file.empty());
            // Messages of both sides address the performance's effect, so the bytes alone do not
            // say where they belong. The kind passed here picks the side whose fields are filled.
            loaded->receiveSysex(file.data(), file.size(), side.kind);

            // The device holds whole numbers: what was loaded saves to the same file again.
            EXPECT_EQ(loaded->getParameterPlain(side.ids.algorithm), algorithm);
            SysexBytes again;
            if (side.kind == kObjectPerformance)
                loaded->buildPerformanceInsertFXMessages(again);
            else
                loaded->buildSoundInsertFXMessages(again);
            EXPECT_EQ(again, file);
            // And every value the file carries comes back as the source holds it (the integer
            // ones were set between their steps: their plain values).
            std::vector<std::int32_t> carried = {side.ids.algorithm,    side.ids.modSource,
                                                 side.ids.modDest,      side.ids.modSourceMin,
                                                 side.ids.modSourceMax, side.ids.modDestMin,
                                                 side.ids.modDestMax,   side.ids.inputMix,
                                                 side.ids.chorusMix,    side.ids.reverbAmount};
            for (std::int32_t j = 0; j < count; ++j) carried.push_back(side.ids.firstParameter + j);
            for (const std::int32_t id : carried)
                EXPECT_EQ(loaded->getParameterPlain(id), source->getParameterPlain(id)) << id;
        }
    }
}

}  // namespace
