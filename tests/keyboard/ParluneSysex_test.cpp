// The keyboard's single SysEx messages: requests, commands, parameter messages (their targets,
// addresses, widths and value rules) and the insert-effect message series. Expected bytes are
// written out by hand.

#include "keyboard/ParluneSysex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/InsertFX.h"
#include "keyboard/ParlunePlug.h"

namespace {

using namespace parlune;
using Bytes = std::vector<std::uint8_t>;

// A scratch model whose model byte the tests choose.
class Model : public DummyPlug {
public:
    void setModel(std::int32_t model) { modelByte.store(model); }
    void set(std::int32_t id, float plain) { setParameterPlain(id, plain, true); }
    // Starts from an empty buffer, so the returned bytes are this one message. Pass built where a
    // test must tell a declined message from a built one; without it, only the bytes show the
    // outcome.
    Bytes build(int type, int kind, int bank, int program, std::int32_t id, bool* built = nullptr) {
        SysexBytes out;
        const bool ok = buildMessage(out, type, kind, bank, program, id);
        if (built != nullptr) *built = ok;
        return out;
    }
};

// The fields of a 28-byte value message (or a 43-byte name message).
struct Parameter {
    // The -1 defaults match no byte of a message, so a message of unexpected size fails these
    // comparisons. Address and word default to 0 instead, which is why tests check the size or
    // another field as well.
    int object = -1, program = -1, bank = -1, section = -1, index = -1, indexHigh = -1;
    std::uint32_t address = 0;
    int width = -1;
    std::uint32_t word = 0;  // the value word as sent
    // The value as it sits in the word's leading bytes.
    std::int64_t value() const {
        // Narrow values are left-aligned in the 32-bit word. With width 1, a 10 travels as
        // 0x0A000000 and the shift by 24 brings it back; with width 2, a 7 travels as 0x00070000.
        if (width == 1) return word >> 24;
        if (width == 2) return word >> 16;
        return word;
    }
};

// Bytes 6 to 11 are single fields. From 12 on, each 32-bit word takes five bytes of seven bits:
// address at 12, width at 17, value at 22, then the end byte at 27. A name has four value words,
// so its end byte is at 42. One byte is enough for the width, since the widths tested here reach
// only 16.
Parameter readParameter(const Bytes& m) {
    Parameter p;
    if (m.size() != 28 && m.size() != 43) return p;
    p.object = m[6];
    p.program = m[7];
    p.bank = m[8];
    p.section = m[9];
    p.index = m[10];
    p.indexHigh = m[11];
    p.address = unpackWord(&m[12]);
    p.width = m[17];
    p.word = unpackWord(&m[22]);
    return p;
}

// Layers count from 0 here, so layerId(2, ...) is layer 3. This stride fits the layer parameter
// block only: names and waveforms have consecutive ids, and layer 3's name is kLayer1Name + 2.
constexpr std::int32_t layerId(int layer, std::int32_t layer1Id) {
    return layer1Id + kLayerParamCount * layer;
}

TEST(ParluneSysex, HeaderSendsTavik76AsModelOneAndTheOthersUnchanged) {
    Model model;
    // Only the first element spells out std::pair; the braced ones after it take their type from
    // it. Selection 4 is the one that changes on the wire, going out as 1 in byte 3.
    for (const auto& [selected, wire] : {std::pair{1, 1}, {2, 2}, {4, 1}}) {
        model.setModel(selected);
        const Bytes request = model.build(kSysexRequest, kObjectSystem, 0, 0, 0);
        ASSERT_GE(request.size(), 5u);
        EXPECT_EQ(request[3], wire) << selected;
    }
}

TEST(ParluneSysex, RequestsAndCommandsHaveTheirFixedBytes) {
    Model model;
    model.setModel(2);
    // Model and following byte as they appear in every expected message; mm must equal the model
    // set above.
    const std::uint8_t mm = 2, ii = 0;
    struct Case {
        int type, kind, bank, program, id;
        Bytes expected;
    };
    // Arguments come as bank then program, but the wire carries program first: bank 10, program 1
    // ends in 1, 0x0A. A System request drops both, so 5 and 9 become zeros. The alternative
    // request differs in its command byte, 1 instead of 3. In the last command, 200 splits into 72
    // and 1, as 1 * 128 + 72 = 200.
    const Case cases[] = {
        {kSysexRequest, kObjectSystem, 5, 9, 0, {0xF0, 0x0F, 0x09, mm, ii, 0x03, 0, 0, 0, 0xF7}},
        // The rhythm edit kit: program 1 of bank 10.
        {kSysexRequest, kObjectDrumKit, 10, 1, 0, {0xF0, 0x0F, 0x09, mm, ii, 3, 3, 1, 0x0A, 0xF7}},
        {kSysexRequestAlt, kObjectSound, 2, 7, 0, {0xF0, 0x0F, 0x09, mm, ii, 1, 1, 7, 2, 0xF7}},
        {kSysexRequest,
         kObjectSound,
         127,
         127,
         0,
         {0xF0, 0x0F, 0x09, mm, ii, 3, 1, 127, 127, 0xF7}},
        // Emptying a stored sound slot: command 1, number bits 0-6 then 7-13.
        {kSysexCommand, kObjectSound, 5, 3, 1, {0xF0, 0x0F, 0x09, mm, ii, 7, 1, 3, 5, 1, 0, 0xF7}},
        {kSysexCommand,
         kObjectSound,
         5,
         3,
         200,
         {0xF0, 0x0F, 0x09, mm, ii, 7, 1, 3, 5, 72, 1, 0xF7}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.build(c.type, c.kind, c.bank, c.program, c.id), c.expected)
            << c.type << "/" << c.kind;
}

TEST(ParluneSysex, DeclinedMessagesLeaveTheBufferAsItWas) {
    Model model;
    // With two layers, index 2 is the first one out of range, for values and names alike.
    model.set(kSoundNumLayers, 2);
    // Target 0 addresses an edit kit, whose name has no message.
    model.set(kDrumKitDumpUseBankProg, 0);
    struct Case {
        const char* what;
        int type, kind;
        std::int32_t id;
    };
    // Three kinds of refusal are mixed here: types and request kinds with no message, fields whose
    // current state rules them out (layers beyond the count, an edit kit's name), and ids that
    // have no parameter message of their own. The layer count is among the last, since the sender
    // passes it on as a whole sound dump. Insert-effect fields are refused only for lack of kind
    // 2.
    const Case cases[] = {
        {"unknown type", 4, kObjectSound, kSoundPitchTable},
        {"request of a performance", kSysexRequest, 2, 0},
        {"request of kind 4", kSysexRequest, 4, 0},
        {"layer 3 of a two-layer sound", kSysexParameter, kObjectSound, layerId(2, kLayer1Vol)},
        {"name of layer 3", kSysexParameter, kObjectSound, kLayer1Name + 2},
        {"waveform of layer 16", kSysexParameter, kObjectSound, kLayer16Waveform},
        {"kit effect without kind 2", kSysexParameter, kObjectDrumKit, kKFXChorusMix},
        {"kit algorithm without kind 2", kSysexParameter, kObjectSound, kKFXInsertFXAlgo},
        {"sound effect without kind 2", kSysexParameter, kObjectSound, kSFXReverbAmt},
        {"sound algorithm without kind 2", kSysexParameter, kObjectSound, kSFXInsertFXAlgo},
        {"layer count", kSysexParameter, kObjectSound, kSoundNumLayers},
        {"dump target", kSysexParameter, kObjectDrumKit, kDrumKitDumpUseBankProg},
        {"kit name of an edit kit", kSysexParameter, kObjectDrumKit, kDrumKitName},
        {"control tag", kSysexParameter, kObjectSound, kSysexThrottle},
        {"negative id", kSysexParameter, kObjectSound, -1},
    };
    for (const Case& c : cases) {
        // Two marker bytes go in first, so a refusal that clears the buffer or leaves a
        // half-written header is caught as well as a wrong return value.
        SysexBytes out = {0x11, 0x22};
        EXPECT_FALSE(model.buildMessage(out, c.type, c.kind, 127, 127, c.id)) << c.what;
        EXPECT_EQ(out, (SysexBytes{0x11, 0x22})) << c.what;
    }
}

TEST(ParluneSysex, ValueMessageGoldenBytes) {
    Model model;
    model.setModel(4);
    model.set(kSoundPBUpRange, 2);  // sent as 12 - 2
    // The value 10 sits in the top byte as 0x0A000000. Split into groups of seven bits, lowest
    // first, that is 00 00 00 50 00, because 0x0A000000 >> 21 is 0x50. Model 4 shows as 0x01 in
    // the fourth byte.
    const Bytes expected = {0xF0, 0x0F, 0x09, 0x01, 0x00, 0x05,
                            0x01, 0x03, 0x05,                    // sound, program 3, bank 5
                            0x01, 0x00, 0x00,                    // common section
                            0x19, 0x00, 0x00, 0x00, 0x00, 0x01,  // address 25, width 1
                            0x00, 0x00, 0x00, 0x00,              //
                            0x00, 0x00, 0x00, 0x50, 0x00,        // 10 in the leading byte
                            0xF7};
    EXPECT_EQ(model.build(kSysexParameter, kObjectSound, 5, 3, kSoundPBUpRange), expected);
}

TEST(ParluneSysex, ParameterMessagesAddressTheirFieldsWithTheirValueRules) {
    Model model;
    model.set(kSoundNumLayers, 4);
    // Drum keys lie six ids apart, and the addresses follow the same stride: pan is at offset 2,
    // so key 2's is 6 + 2 = 8, and key 64's FX bus is 6 * 63 + 5 = 383.
    model.set(kDrumKey1Pan + 6, 40);  // drum key 2
    model.set(kDrumKey1Bank, 12);
    model.set(kDrumKey1Bank + 6 * 63, 5);             // key 64
    model.set(kDrumKey1FXBus + 6 * 63, 2);            // key 64
    model.set(kSoundPBDownRange, 12);                 // 12 - 12
    model.set(layerId(2, kLayer1KeyTrack), 16);       // 16 - 16
    model.set(kLayer1UseLayer, 1);                    // 1 - 1
    // Both switches are turned on so that either id must send the combined byte, 3. A message
    // built from the changed switch alone would turn the other one off in the device.
    model.set(layerId(1, kLayer1SustainEnable), 1);   // shares byte 101 with PB enable
    model.set(layerId(1, kLayer1PBEnable), 1);        //
    // The trigger modes differ between layers 4 and 1 so that reading the wrong layer shows up:
    // Note On is sent as 0x90, Normal as 0x80.
    model.set(layerId(3, kLayer1TrigMode), 1);        // Note On, layer 4's own
    model.set(kLayer1TrigMode, 0);                    // layer 1 stays Normal
    model.set(layerId(2, kLayer1Filt1KbdTrack), 20);  // 20 - 16
    model.set(kSFXProgFXBus, 3);                      //
    struct Case {
        const char* what;
        int kind;
        std::int32_t id;
        int object, section, index;
        std::uint32_t address;
        int width;
        std::int64_t value;
    };
    // The kind picks the object, but the field has its say. Kind 2 gives object 2 for kit and
    // sound fields alike, while the program FX bus asked for with the drum kit's kind still goes
    // to the sound, object 1. Section is 1 for the sound's common fields and 2 for a layer, whose
    // number is the index. Width -1 marks rows that leave address and width open.
    const Case cases[] = {
        {"drum key 2 pan", kObjectDrumKit, kDrumKey1Pan + 6, 3, 0, 0, 8, 1, 40},
        {"drum key 2 pan, kind 2", 2, kDrumKey1Pan + 6, 2, 0, 0, 8, 1, 40},
        {"key 1 bank", kObjectDrumKit, kDrumKey1Bank, 3, 0, 0, 0, 1, 12},
        {"key 64 bank", kObjectDrumKit, kDrumKey1Bank + 6 * 63, 3, 0, 0, 378, 1, 5},
        {"key 64 FX bus", kObjectDrumKit, kDrumKey1FXBus + 6 * 63, 3, 0, 0, 383, 1, 2},
        {"PB down range", kObjectSound, kSoundPBDownRange, 1, 1, 0, 26, 1, 0},
        {"layer 3 key track", kObjectSound, layerId(2, kLayer1KeyTrack), 1, 2, 2, 0, -1, 0},
        {"layer 1 use layer", kObjectSound, kLayer1UseLayer, 1, 2, 0, 0, -1, 0},
        {"layer 2 PB enable", kObjectSound, layerId(1, kLayer1PBEnable), 1, 2, 1, 101, 1, 3},
        {"layer 2 sustain", kObjectSound, layerId(1, kLayer1SustainEnable), 1, 2, 1, 101, 1, 3},
        {"layer 4 trigger", kObjectSound, layerId(3, kLayer1TrigMode), 1, 2, 3, 0, -1, 0x90},
        {"layer 1 trigger", kObjectSound, kLayer1TrigMode, 1, 2, 0, 0, -1, 0x80},
        {"layer 3 filter 1 track", kObjectSound, layerId(2, kLayer1Filt1KbdTrack), 1, 2, 2, 0, -1,
         4},
        {"layer 2 with kind 2", 2, layerId(1, kLayer1PBEnable), 2, 2, 1, 101, 1, 3},
        {"program FX bus", kObjectSound, kSFXProgFXBus, 1, 1, 0, 29, 1, 3},
        {"program FX bus, kind 2", 2, kSFXProgFXBus, 2, 0, 0, 29, 1, 3},
        {"program FX bus, kind 3", kObjectDrumKit, kSFXProgFXBus, 1, 1, 0, 29, 1, 3},
    };
    for (const Case& c : cases) {
        bool built = false;
        const Bytes m = model.build(kSysexParameter, c.kind, 4, 9, c.id, &built);
        ASSERT_TRUE(built) << c.what;
        // Stops here on a wrong size, before readParameter would hand back its defaults.
        ASSERT_EQ(m.size(), 28u) << c.what;
        EXPECT_EQ(m.back(), kSysexEnd) << c.what;
        const Parameter p = readParameter(m);
        EXPECT_EQ(p.object, c.object) << c.what;
        EXPECT_EQ(p.program, 9) << c.what;
        EXPECT_EQ(p.bank, 4) << c.what;
        EXPECT_EQ(p.section, c.section) << c.what;
        EXPECT_EQ(p.index, c.index) << c.what;
        EXPECT_EQ(p.indexHigh, 0) << c.what;
        // Address 0 is a real address for key 1's bank, so it is compared whenever the row gives a
        // width. Only rows with address 0 and width -1 skip the check.
        if (c.address != 0 || c.width > 0) {
            EXPECT_EQ(p.address, c.address) << c.what;
        }
        if (c.width > 0) {
            EXPECT_EQ(p.width, c.width) << c.what;
        }
        EXPECT_EQ(p.value(), c.value) << c.what;
    }
}

TEST(ParluneSysex, SystemChangeSendsTheWholeSystemDump) {
    Model model;
    model.setModel(1);
    model.set(kSysBaseChan, 3);
    // The sound kind and the 127/127 target have no effect: the object, program and bank bytes in
    // the expected header are all 0.
    const Bytes m = model.build(kSysexParameter, kObjectSound, 127, 127, kSysBaseChan);
    ASSERT_EQ(m.size(), 67u);
    EXPECT_EQ(Bytes(m.begin(), m.begin() + 14),
              (Bytes{0xF0, 0x0F, 0x09, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x28, 0, 0, 0, 0}));
    EXPECT_EQ(m.back(), kSysexEnd);
    // The same bytes whichever System parameter changed, and those of the System dump.
    EXPECT_EQ(model.build(kSysexParameter, kObjectDrumKit, 0, 0, kSysRewindSound), m);
    SysexBytes dump;
    model.buildSystemDump(dump);
    EXPECT_EQ(Bytes(dump.begin(), dump.end()), m);
}

TEST(ParluneSysex, NameAndWaveformMessages) {
    Model model;
    // Layer 2 must exist, or its name and waveform messages below would be declined.
    model.set(kSoundNumLayers, 2);
    model.setNameValue(kSoundName, "Warm Pad");
    model.setNameValue(kLayer1Name + 1, "abc");
    model.setNameValue(kDrumKitName, "My Kit");
    model.setLayerWaveform(1, 0x0D8C, 0x0102, "");

    const Bytes sound = model.build(kSysexParameter, kObjectSound, 0, 0, kSoundName);
    ASSERT_EQ(sound.size(), 43u);
    EXPECT_EQ(readParameter(sound).address, 8u);
    EXPECT_EQ(readParameter(sound).width, 16);
    EXPECT_EQ(readParameter(sound).section, 1);
    EXPECT_EQ(sound[42], kSysexEnd);

    // "abc": one word of 61 62 63 00, then three zero words.
    const Bytes layer = model.build(kSysexParameter, kObjectSound, 0, 0, kLayer1Name + 1);
    ASSERT_EQ(layer.size(), 43u);
    const Parameter p = readParameter(layer);
    EXPECT_EQ(p.object, 1);
    EXPECT_EQ(p.section, 2);
    EXPECT_EQ(p.index, 1);
    EXPECT_EQ(p.address, 32u);
    // The word 0x61626300 in groups of seven bits, lowest first: 00, 46, 09, 0B, 06. The fifteen
    // zero bytes that follow are the three remaining words of five bytes each.
    EXPECT_EQ(Bytes(layer.begin() + 22, layer.begin() + 27), (Bytes{0x00, 0x46, 0x09, 0x0B, 0x06}));
    EXPECT_EQ(Bytes(layer.begin() + 27, layer.begin() + 42), Bytes(15, 0));

    // The wave number most significant byte first, then the set least significant byte first.
    const Bytes wave = model.build(kSysexParameter, kObjectSound, 0, 0, kLayer1Waveform + 1);
    ASSERT_EQ(wave.size(), 28u);
    EXPECT_EQ(readParameter(wave).address, 76u);
    EXPECT_EQ(readParameter(wave).width, 4);
    EXPECT_EQ(readParameter(wave).index, 1);
    // Wave number 0x0D8C keeps its byte order and set 0x0102 is swapped to 02 01, giving
    // 0x0D8C0201.
    EXPECT_EQ(readParameter(wave).word, 0x0D8C0201u);

    // The kit name only for a stored kit, at 1022.
    model.set(kDrumKitDumpUseBankProg, 1);
    // Starts as true so that the false checked below can only come from the call.
    bool built = true;
    model.build(kSysexParameter, kObjectDrumKit, 0, 0, kDrumKitName, &built);
    EXPECT_FALSE(built);
    model.set(kDrumKitDumpUseBankProg, 2);
    const Bytes kit = model.build(kSysexParameter, kObjectDrumKit, 0, 0, kDrumKitName);
    ASSERT_EQ(kit.size(), 43u);
    // The kit name goes out under object 1 and section 2, not under the object 3 that the kit's
    // drum keys use.
    EXPECT_EQ(readParameter(kit).object, 1);
    EXPECT_EQ(readParameter(kit).section, 2);
    EXPECT_EQ(readParameter(kit).address, 1022u);
    EXPECT_EQ(readParameter(kit).width, 16);
}

// Algorithm 0 keeps editor parameter k in slot entry k of 0 2 3 6 7 8 9 10 11 4 5 1.
TEST(ParluneSysex, InsertEffectFieldsNeedKindTwoAndFollowTheAlgorithm) {
    Model model;
    // The algorithm's value is two 16-bit numbers in one word: 16 and 0 make 0x100000, and 18 and
    // 5 make 0x120005. Kit and sound get different algorithms, so mixing up the two effects shows
    // in the value.
    model.set(kKFXInsertFXAlgo, 33);  // RotarySpeaker: 16 hex 0
    model.set(kSFXInsertFXAlgo, 0);   // Parametric EQ: 12 hex 5
    model.set(kSFXModDest, 1);        // editor parameter 1 lives in slot 2
    model.set(kSFXChorusMix, 7);
    model.set(kKFXModSource, 4);
    model.set(kKFXInsertInputMix, 9);
    struct Case {
        const char* what;
        std::int32_t id;
        std::uint32_t address;
        int width;
        std::int64_t value;  // -1: not checked
    };
    // A parameter's address is 850 plus twice its slot. Parameter 2 has slot 2 and goes to 854;
    // parameter 12 has slot 1 and goes to 852. Beyond the algorithm's twelve the slot is the
    // parameter's own index, so parameter 13 goes to 850 + 24 = 874. The modulation destination is
    // translated through the same list, but in its value: 1 is sent as 2.
    const Case cases[] = {
        {"kit algorithm", kKFXInsertFXAlgo, 830, 4, 0x100000},
        {"sound algorithm", kSFXInsertFXAlgo, 830, 4, 0x120005},
        {"sound destination", kSFXModDest, 721, 1, 2},
        {"sound chorus mix", kSFXChorusMix, 774, 2, 7},
        {"kit source", kKFXModSource, 720, 1, 4},
        {"kit input mix", kKFXInsertInputMix, 792, 2, 9},
        {"sound destination minimum", kSFXModDestMin, 726, 2, -1},
        // Editor parameter 1 of algorithm 0 goes to slot 2.
        {"sound parameter 2", kSFXInsertFXParam1 + 1, 854, 2, -1},
        {"sound parameter 12", kSFXInsertFXParam1 + 11, 852, 2, -1},
        // Past algorithm 0's twelve parameters: 0 at the parameter's own slot.
        {"sound parameter 13", kSFXInsertFXParam1 + 12, 874, 2, 0},
        {"sound parameter 32", kSFXInsertFXParam32, 912, 2, 0},
    };
    for (const Case& c : cases) {
        bool built = false;
        const Bytes m = model.build(kSysexParameter, 2, 127, 127, c.id, &built);
        ASSERT_TRUE(built) << c.what;
        const Parameter p = readParameter(m);
        EXPECT_EQ(p.object, 2) << c.what;
        EXPECT_EQ(p.section, 0) << c.what;
        EXPECT_EQ(p.address, c.address) << c.what;
        EXPECT_EQ(p.width, c.width) << c.what;
        if (c.value >= 0) {
            EXPECT_EQ(p.value(), c.value) << c.what;
        }
        // The same ids must be refused for a stored sound or kit, since these fields are reached
        // only through kind 2.
        for (int kind : {kObjectSound, kObjectDrumKit}) {
            model.build(kSysexParameter, kind, 127, 127, c.id, &built);
            EXPECT_FALSE(built) << c.what << " kind " << kind;
        }
    }
}

TEST(ParluneSysex, InsertEffectSeriesWritesTheWholeEffectInOrder) {
    Model model;
    SysexBytes none;
    // An algorithm of -1 means no effect to describe, so the series adds nothing to the buffer.
    model.set(kSFXInsertFXAlgo, -1);
    model.buildSoundInsertFXMessages(none);
    EXPECT_TRUE(none.empty());

    // Stereo Chorus has five parameters.
    for (const auto& [algorithmId, build] :
         {std::pair{kKFXInsertFXAlgo, &Plug::buildDrumKitInsertFXMessages},
          {kSFXInsertFXAlgo, &Plug::buildSoundInsertFXMessages}}) {
        // Algorithm 9 has five slots, which gives the five addresses from 850 to 858 in the list
        // below.
        model.set(algorithmId, 9);
        SysexBytes out;
        (model.*build)(out);
        // The algorithm comes first, then its parameters by rising slot, then the modulation
        // fields and the mix and send amounts. The last three are not in address order, so sorting
        // this list would break the test.
        const std::vector<std::uint32_t> expected = {830, 850, 852, 854, 856, 858, 720, 721,
                                                     722, 724, 726, 728, 792, 774, 778};
        // The messages are joined without separators, 15 * 28 = 420 bytes, and the loop cuts them
        // apart again by their fixed size.
        ASSERT_EQ(out.size(), 28 * expected.size()) << algorithmId;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Bytes m(out.begin() + 28 * i, out.begin() + 28 * (i + 1));
            const Parameter p = readParameter(m);
            EXPECT_EQ(p.address, expected[i]) << algorithmId << " message " << i;
            EXPECT_EQ(p.object, 2);
            EXPECT_EQ(p.program, 127);
            EXPECT_EQ(p.bank, 127);
        }
        EXPECT_EQ(readParameter(Bytes(out.begin(), out.begin() + 28)).word, 0x00040001u);
    }
}

// The device's two numbers and slot count of every algorithm, as the device documents them.
TEST(ParluneSysex, AlgorithmDeviceCodesAndSlotCounts) {
    struct Row {
        int high, low, slots;
    };
    // The row index is the algorithm number the editor uses, so rows must not be reordered. Row 9
    // holds 4, 1 and 5: the word 0x00040001 and five slots, as the series test above also expects.
    const Row rows[40] = {
        {18, 5, 12},  {1, 2, 21},   {1, 4, 21},   {1, 5, 21},  {1, 6, 12},  {1, 7, 12},
        {1, 8, 21},   {1, 9, 21},   {1, 10, 18},  {4, 1, 5},   {4, 2, 14},  {30, 12, 13},
        {30, 13, 15}, {30, 14, 14}, {30, 4, 12},  {30, 5, 14}, {30, 6, 14}, {30, 8, 16},
        {30, 7, 16},  {30, 0, 22},  {30, 2, 23},  {30, 3, 23}, {30, 1, 25}, {3, 0, 23},
        {30, 9, 26},  {30, 10, 27}, {30, 11, 27}, {14, 0, 13}, {19, 4, 19}, {19, 1, 31},
        {22, 0, 16},  {19, 2, 20},  {19, 3, 25},  {16, 0, 32}, {15, 0, 14}, {17, 3, 31},
        {17, 1, 31},  {17, 2, 32},  {10, 2, 23},  {17, 0, 32},
    };
    Model model;
    for (int a = 0; a < 40; ++a) {
        model.set(kKFXInsertFXAlgo, static_cast<float>(a));
        const Bytes m = model.build(kSysexParameter, 2, 127, 127, kKFXInsertFXAlgo);
        // The high number fills the upper 16 bits: algorithm 1 gives 1 * 65536 + 2 = 0x00010002.
        EXPECT_EQ(readParameter(m).word,
                  static_cast<std::uint32_t>(rows[a].high * 65536 + rows[a].low))
            << a;
        // A chunk is 42 fixed bytes plus two for each slot: 66 for algorithm 0 with its 12 slots,
        // 106 for algorithm 33 with 32.
        EXPECT_EQ(insertFXChunkLength(a), 42u + 2u * static_cast<unsigned>(rows[a].slots)) << a;
    }
}

}  // namespace

namespace {

// Guitar Amp's slot list names slot 5 twice (editor parameters 1 and 11) and slot 4 never: both
// parameters are sent to slot 5, and the kit's dump keeps the later one there.
TEST(ParluneSysex, GuitarAmpSendsItsFirstAndEleventhParametersToSlotFive) {
    Model model;
    model.set(kKFXInsertFXAlgo, 35);
    // A braced list needs elements of one type, which the explicit conversion of the first id
    // provides.
    for (std::int32_t id : {std::int32_t{kKFXInsertFXParam1}, kKFXInsertFXParam1 + 10}) {
        const Bytes m = model.build(kSysexParameter, 2, 127, 127, id);
        // Slot 5 gives 850 + 2 * 5 = 860 for both ids, so in the device the one sent last stays.
        EXPECT_EQ(readParameter(m).address, 860u) << id;
    }
    const Bytes m = model.build(kSysexParameter, 2, 127, 127, kKFXInsertFXParam1 + 2);
    EXPECT_EQ(readParameter(m).address, 866u);  // parameter 3: slot 8
}

}  // namespace
