/*
 * Drives DevicePlug through a minimal subclass and a product record whose ids and sizes are chosen
 * for these tests. The tests change state through calls such as markParamDirty, setParamLinked or
 * setParameterPlain, then read it back through the matching queries. Controller tests go one step
 * further: they run a process call and collect the MIDI that the plug passes to the fake host. The
 * parameter table is shared by pointer, so it has to outlive the plugs built on it.
 */
#include "device/DevicePlug.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ParamInfo.h"
#include "support/FakeHost.h"

// The shared model mechanics over a product that is not the rack: 2308 device parameters, 32
// System parameters, 16 layers of 112 from 466 and the controller tags at 3692. Every id below
// is this fixture's; a mechanic that still reads one of the rack's ids or sizes answers wrongly.
namespace {

using testsupport::FakeHost;
using testsupport::HostCall;
using testsupport::RecordedEvent;

constexpr std::int32_t kParams = 2308;
constexpr std::int32_t kSysBaseChan = 6;
constexpr std::int32_t kSysCtrl1 = 7;
constexpr std::int32_t kSysLast = 31;  // the last System parameter (the rack has 25)
constexpr std::int32_t kKitAlgo = 425;
constexpr std::int32_t kSoundAlgo = 2268;
constexpr std::int32_t kNumLayersParam = 465;  // the fixture's own
constexpr std::int32_t kKeyboardChan = 2307;
constexpr std::int32_t kSysexId = 20;
constexpr std::int32_t kLayer1Name = 3500;  // the fixture's own name tags
constexpr std::int32_t kSoundName = 3520;
// The first of 16 consecutive tags, one for each layer: 3618 to 3633.
constexpr std::int32_t kLayer1Waveform = 3618;
constexpr std::int32_t kPitchBend = 3692;
constexpr std::int32_t kModWheel = 3693;
constexpr std::int32_t kCtrl1 = 3694;
constexpr std::int32_t kCtrl4 = 3697;

// The two algorithm ids that takeNextDirtyParam must pass over while leaving their dirty marks in
// place.
constexpr std::int32_t kScanSkipped[] = {kKitAlgo, kSoundAlgo};
// Each run is a first tag and a count: 3500 to 3515 for the layers, and 3520 alone for the sound.
constexpr DeviceTagRun kNameTags[] = {{kLayer1Name, 16}, {kSoundName, 1}};

// The rows are static, so the pointer stays valid after the function returns. They are
// zero-initialised.
ParamInfo* insertFXTable() {
    static std::array<ParamInfo, kParams> rows{};
    return rows.data();
}

// Built on first use and shared from then on. The two sides' extra blocks start at kParams and one
// kInsertFXBlockSize later, which is why FixturePlug is constructed with kParams plus two blocks.
const InsertFXBlocks& insertFXBlocks() {
    static const InsertFXBlocks blocks(
        InsertFXLayout{InsertFXSideIds{416, 417, 3728, kParams, 449, 450, 453, 454, 455, 456, 457},
                       InsertFXSideIds{2258, 2259, 4529, kParams + kInsertFXBlockSize, 2291, 2292,
                                       2295, 2296, 2297, 2298, 2299},
                       kParams + 2 * kInsertFXBlockSize, false, &insertFXTable});
    return blocks;
}

// The function must return a reference and there is no map to refer to, so a call ends the run at
// once.
MIDIMap& noMap() {
    // Nothing in these tests reaches the map.
    std::abort();
}

const BankProduct kBanks{
    "SOFTWARE\\Qorvane\\DeviceFixture", "Qorvane", "DeviceFixture", {}, "", 128, 0};

// The layer block holds 16 layers of 112 ids from 466, so it ends just before 466 + 1792 = 2258,
// the first id of the second insert effect side. The System count is the last id plus one, 32.
const DeviceModelProduct kProduct{.numParams = kParams,
                                  .numSystemParams = kSysLast + 1,
                                  .layerParams = ParamBlock{466, 112, 16},
                                  .numLayersParam = kNumLayersParam,
                                  .layerWaveformTag = kLayer1Waveform,
                                  .sysexIdParam = kSysexId,
                                  .pitchBendTag = kPitchBend,
                                  .sysCtrl1Param = kSysCtrl1,
                                  .keyboardChanParam = kKeyboardChan,
                                  .baseChanParam = kSysBaseChan,
                                  .scanSkippedIds = kScanSkipped,
                                  .nameTags = kNameTags,
                                  .insertFX = &insertFXBlocks,
                                  .midiMap = &noMap,
                                  .banks = &kBanks};

std::vector<ParamInfo> productTable() {
    // Integers 0..127 throughout, default 0.
    return std::vector<ParamInfo>(kParams, ParamInfo{"P", "", 0, 0, 127, kCurveInteger, 0, 0});
}

// Supplies the overrides the base class needs. Both process bodies just send the queued MIDI, so a
// process call with no audio is enough to see it; the remaining overrides do nothing.
class FixturePlug : public DevicePlug {
public:
    explicit FixturePlug(std::vector<ParamInfo>& table)
        : DevicePlug(FakeHost::callback, kProduct, fourCharCode('Q', 'D', 'P', 'T'), table.data(),
                     kParams + 2 * kInsertFXBlockSize) {}

    void processBody(float**, float**, VstInt32, float) override { sendMidiToHost(); }
    void processDoubleBody(double**, double**, VstInt32, double) override { sendMidiToHost(); }
    void setDumpInProgress(float) override {}
    void requestEditorBankRefresh() override {}
    void receiveSysexIntoBank(const std::uint8_t*, std::size_t, Bank&) override {}

    using DevicePlug::setSystemEditOpen;
};

class DevicePlugTest : public ::testing::Test {
protected:
    using Message = std::array<unsigned, 3>;

    // The MIDI the plug hands to the host in one process call.
    std::vector<Message> processedMidi() {
        // Clearing the host first limits the result to the events of this one call. Null buffers
        // are fine here because the frame count is zero and the process bodies ignore them.
        host.clear();
        plug.processReplacing(nullptr, nullptr, 0);
        std::vector<Message> messages;
        for (const HostCall& call : host.calls())
            for (const RecordedEvent& e : call.events)
                if (e.type == kVstMidiType)
                    messages.push_back({e.bytes[0], e.bytes[1], e.bytes[2]});
        return messages;
    }

    FakeHost host;
    // Declared before plug, which keeps a pointer to these rows: members are constructed in this
    // order and destroyed in reverse.
    std::vector<ParamInfo> table = productTable();
    FixturePlug plug{table};
};

TEST_F(DevicePlugTest, DirtyScanWrapsAtTheProductsLastParameterAndSkipsItsIds) {
    for (const std::int32_t id : {10, kSysLast, kKitAlgo, kSoundAlgo, kKeyboardChan})
        plug.markParamDirty(id);
    plug.markParamDirty(kParams);  // not a device parameter of this product
    EXPECT_FALSE(plug.isParamDirty(kParams));
    // While its edit is open, a dirty System parameter is held back from the scan.
    plug.setSystemEditOpen(kSysLast, true);
    EXPECT_TRUE(plug.isSystemEditOpen(kSysLast));

    // The scan starts at the given id and clears the mark it returns. From 2300 it finds 2307, the
    // last id. The next start, 2308, lies past the end, so it continues at 0 and finds 10.
    EXPECT_EQ(plug.takeNextDirtyParam(2300), kKeyboardChan);
    EXPECT_EQ(plug.takeNextDirtyParam(kKeyboardChan + 1), 10);  // wrapped to 0
    // The algorithms are left to the pump and the System parameter waits for its gesture.
    EXPECT_EQ(plug.takeNextDirtyParam(11), -1);
    EXPECT_TRUE(plug.isParamDirty(kKitAlgo));
    EXPECT_TRUE(plug.isParamDirty(kSoundAlgo));

    plug.setSystemEditOpen(kSysLast, false);
    // With the gesture closed, 31 is released. A negative start is accepted and doesn't hide the
    // mark.
    EXPECT_EQ(plug.takeNextDirtyParam(-5), kSysLast);
    // Asking for an algorithm by its id does take the mark, unlike the scan, so the second request
    // finds nothing.
    EXPECT_TRUE(plug.takeDirtyParam(kKitAlgo));
    EXPECT_FALSE(plug.takeDirtyParam(kKitAlgo));
}

TEST_F(DevicePlugTest, LinkFlagsCoverTheProductsParametersLayersAndWaveformTags) {
    plug.setParamLinked(kKeyboardChan, true);
    plug.setParamLinked(kParams, true);  // ignored
    // 3633 is the waveform tag of the sixteenth layer, index 15. The same flag must be visible
    // through layerLinks().
    plug.setParamLinked(kLayer1Waveform + 15, true);
    plug.setParamLinked(kLayer1Waveform + 16, true);  // ignored: there is no 17th layer
    EXPECT_TRUE(plug.isParamLinked(kKeyboardChan));
    EXPECT_FALSE(plug.isParamLinked(kParams));
    EXPECT_TRUE(plug.isParamLinked(kLayer1Waveform + 15));
    EXPECT_TRUE(plug.layerLinks().waveformLinked(15));
    EXPECT_FALSE(plug.isParamLinked(kLayer1Waveform + 16));

    const std::vector<std::uint32_t> words = plug.getLinkFlagBits(0, 5000);
    // Flags are packed 32 to a word, and 2308 of them need 73 words. The requested range up to
    // 5000 is cut to the product's ids.
    ASSERT_EQ(words.size(), 73u);  // up to id 2307, not the rack's 3125
    // 2307 = 72 * 32 + 3, so the flag is bit 3 of word 72.
    EXPECT_EQ(words[72], 1u << (kKeyboardChan % 32));

    FixturePlug other{table};
    other.setLinkFlagsFromBits(words, 0, 5000);
    EXPECT_TRUE(other.isParamLinked(kKeyboardChan));

    // A layer's link group counts while the sound has that many layers.
    plug.setParameterPlain(kNumLayersParam, 4, true);
    // With 4 layers in the sound, groups 0 to 3 count. Group 4 keeps its stored flag, but
    // getLayerLinkGroup reports it as off. Index 16 is beyond the last layer and reads as not
    // linked.
    plug.layerLinks().setGroupLinked(3, true);
    plug.layerLinks().setGroupLinked(4, true);
    EXPECT_TRUE(plug.getLayerLinkGroup(3));
    EXPECT_FALSE(plug.getLayerLinkGroup(4));
    EXPECT_TRUE(plug.layerLinks().groupLinked(4));
    EXPECT_FALSE(plug.layerLinks().groupLinked(16));

    // One call has to clear all three kinds: parameter flags, waveform tags and layer groups.
    plug.clearAllLinks();
    EXPECT_FALSE(plug.isParamLinked(kKeyboardChan));
    EXPECT_FALSE(plug.isParamLinked(kLayer1Waveform + 15));
    EXPECT_FALSE(plug.layerLinks().groupLinked(3));
}

// Names are cut to 16 characters. Tag 3515 is the last layer name; 3516 is refused, and reading it
// gives an empty string, not null.
TEST_F(DevicePlugTest, NamesBelongToTheProductsNameTags) {
    EXPECT_TRUE(plug.setName(kSoundName, "A sound name longer than sixteen"));
    EXPECT_TRUE(plug.setName(kLayer1Name + 15, "Top"));
    EXPECT_FALSE(plug.setName(kLayer1Name + 16, "x"));
    EXPECT_STREQ(plug.nameOf(kSoundName), "A sound name lon");
    EXPECT_STREQ(plug.nameOf(kLayer1Name + 15), "Top");
    EXPECT_STREQ(plug.nameOf(kLayer1Name), "");
    EXPECT_STREQ(plug.nameOf(kLayer1Name + 16), "");
}

TEST_F(DevicePlugTest, KeyboardControllersUseTheProductsTagsAndChannels) {
    // 16 is one past the highest channel index, 15, and means "follow the base channel". With that
    // set to 3, the status bytes become 0xE3 and 0xB3.
    plug.setParameterPlain(kKeyboardChan, 16, true);  // the base channel
    plug.setParameterPlain(kSysBaseChan, 3, true);
    // Controller tags look up their number in the System parameters from kSysCtrl1 on. kCtrl4 uses
    // the fourth and sends controller 74, while kCtrl1 uses the first, left at 0, and sends
    // controller 0.
    plug.setParameterPlain(kSysCtrl1 + 3, 74, true);
    struct Case {
        std::int32_t tag;
        float value;
        std::vector<Message> expected;
    };
    const Case cases[] = {
        {kPitchBend, 0, {{0xE3, 0x00, 0x40}}},  // the first value always goes out
        {kPitchBend, 0, {}},
        {kModWheel, 5, {{0xB3, 1, 5}}},
        {kCtrl1, 9, {{0xB3, 0, 9}}},
        {kCtrl4, 100, {{0xB3, 74, 100}}},
    };
    // The cases run in order on one plug, because the second depends on the first: repeating a
    // value is accepted but sends no message. Pitch bend 0 is the centre, 0x40 * 128 = 8192.
    for (const Case& c : cases) {
        EXPECT_TRUE(plug.sendKeyboardController(c.tag, c.value));
        EXPECT_EQ(processedMidi(), c.expected) << c.tag << " = " << c.value;
    }
    EXPECT_EQ(plug.lastControllerValue(kCtrl4), 100);
    // The tags just outside 3692 to 3697 and one further away are refused and leave no MIDI
    // queued.
    for (const std::int32_t other : {kPitchBend - 1, kCtrl4 + 1, 3808})
        EXPECT_FALSE(plug.sendKeyboardController(other, 1)) << other;
    EXPECT_TRUE(processedMidi().empty());

    // A channel below 16 is used directly, so the base channel 3 no longer counts and the status
    // byte becomes 0xB2.
    plug.setParameterPlain(kKeyboardChan, 2, true);
    EXPECT_TRUE(plug.sendKeyboardController(kModWheel, 6));
    EXPECT_EQ(processedMidi(), (std::vector<Message>{{0xB2, 1, 6}}));
}

}  // namespace
