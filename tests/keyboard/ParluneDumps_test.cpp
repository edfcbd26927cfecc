// The keyboard's dumps built from the model: the System record, the drum kit with and without its
// insert effect, the sound with its layers, kept bytes and insert effect, and the sound's links
// container. Bodies are unpacked with the codec's readers and checked byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/JsonText.h"
#include "device/LinkSysexContainer.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/ParluneSysex.h"
#include "platform/Resources.h"
#include "support/DumpMessageBody.h"

// Takes a bare model through set, build, unpack and compare: values go in as plain parameters, a
// builder writes a dump, bodyOfDump returns its body, and wordAt and textAt read that body at
// fixed offsets. Neither reader checks its range, so the body's length has to be asserted before
// they are called. The builders treat their output differently: the system dump replaces what the
// vector held, while the kit dump is added after it. The last test runs the other way and parses
// an embedded dump, found through the resource table declared here, back into addresses and names.
const platform::ResourceTable& parluneResources();

namespace {

using namespace parlune;
using Bytes = std::vector<std::uint8_t>;
using testsupport::bodyOfDump;

// Needs no host or editor, since it is default-constructed, and opens the base's setter and kept
// bytes to the tests. kept() returns a reference, so bytes written through it are in the model
// when the next dump is built.
class Model : public DummyPlug {
public:
    void set(std::int32_t id, float plain) { setParameterPlain(id, plain, true); }
    KeptSoundBytes& kept() { return keptBytes; }
    // Every key away from the insert bus.
    void keysOffInsertBus() {
        // A key owns six consecutive ids, so the bus of key 40 (index 39) lies 234 ids after that
        // of key 1. Bus 0 is the insert bus in these tests; 1 is simply a bus that is not it.
        for (int k = 0; k < kNumDrumKeys; ++k) set(kDrumKey1FXBus + 6 * k, 1);
    }
};

// Reads four bytes, most significant first: 00 00 01 40 gives 320. at + 4 must not go past the end
// of the body.
std::uint32_t wordAt(const SysexBytes& body, std::size_t at) {
    return readBigEndian(&body[at], 4);
}
// Zero bytes are copied like any others, because the string is built from a range. A caller can
// therefore ask for one byte more than a name's length and check its terminator as well.
std::string textAt(const SysexBytes& body, std::size_t at, std::size_t size) {
    return std::string(body.begin() + static_cast<std::ptrdiff_t>(at),
                       body.begin() + static_cast<std::ptrdiff_t>(at + size));
}

// The device's fine-tune codes for -50 ... -1, then 0 ... 49 cents.
constexpr std::uint8_t kFineTuneCodes[100] = {
    128, 130, 132, 135, 137, 140, 143, 145, 148, 150, 153, 155, 158, 160, 163, 166, 168,
    171, 173, 176, 178, 181, 184, 186, 189, 191, 194, 196, 199, 201, 204, 207, 209, 212,
    214, 217, 219, 222, 224, 227, 230, 232, 235, 237, 240, 242, 245, 248, 250, 253, 0,
    3,   6,   8,   11,  14,  16,  19,  21,  24,  26,  29,  32,  34,  37,  39,  42,  44,
    47,  49,  52,  55,  57,  60,  62,  65,  67,  70,  72,  75,  78,  80,  83,  85,  88,
    90,  93,  96,  98,  101, 103, 106, 108, 111, 113, 116, 119, 121, 124, 126};

// cents + 50 is the table index: -50 reads entry 0 (128), 0 reads entry 50 (0) and 49 reads entry
// 99 (126). Taken as signed bytes, neighbouring codes lie two or three apart, so a code that is
// off by one matches no neighbour and is caught.
TEST(ParluneDumps, SystemDumpStoresEveryFineTuneByItsCode) {
    Model model;
    for (int cents = -50; cents <= 49; ++cents) {
        model.set(kSysFineTune, static_cast<float>(cents));
        SysexBytes dump = {0x55};  // replaced, not appended to
        model.buildSystemDump(dump);
        // Nine header bytes, five for the length, 50 packed bytes for the body's 40, two for the
        // sum and one closing byte make 67. Had the builder appended, the leading 0x55 would make
        // it 68.
        ASSERT_EQ(dump.size(), 67u);
        const SysexBytes body = bodyOfDump(dump);
        ASSERT_EQ(body.size(), 40u);
        EXPECT_EQ(body[10], kFineTuneCodes[cents + 50]) << cents;
    }
    // The three the device manual names.
    EXPECT_EQ(kFineTuneCodes[0], 0x80);
    EXPECT_EQ(kFineTuneCodes[99], 0x7E);
    EXPECT_EQ(kFineTuneCodes[50], 0x00);
}

TEST(ParluneDumps, SystemChunkHoldsFieldsFlagsAndOutputs) {
    Model model;
    model.set(kSysPBDownRange, 2);
    model.set(kSysPBUpRange, 12);
    model.set(kSysBaseChan, 9);
    model.set(kSysSysexID, 3);
    model.set(kSysPBMode, 1);
    // Both loops need the ids between their ends to be consecutive. With all outputs off first,
    // the reverb output set afterwards is the one source of the 0x02 expected in byte 38.
    for (std::int32_t id = kSysAllNotesOffRcv; id <= kSysResetCtrlRcv; ++id) model.set(id, 0);
    for (std::int32_t id = kSysIFXOut; id <= kSysDryOut; ++id) model.set(id, 0);
    model.set(kSysReverbOut, 1);

    SysexBytes dump;
    model.buildSystemDump(dump);
    SysexBytes body = bodyOfDump(dump);
    ASSERT_EQ(body.size(), 40u);
    EXPECT_EQ(wordAt(body, 0), 40u);
    EXPECT_EQ(textAt(body, 4, 4), "GBL1");
    // The ranges are stored inverted, so a wider bend gives a smaller byte. Using two different
    // settings also shows that the down range comes before the up range.
    EXPECT_EQ(body[8], 10);  // 12 - 2
    EXPECT_EQ(body[9], 0);   // 12 - 12
    EXPECT_EQ(body[18], 9);
    EXPECT_EQ(body[24], 3);
    EXPECT_EQ(body[26], 1);
    EXPECT_EQ(body[23], 0);  // the device id and the PB mode have bytes of their own
    EXPECT_EQ(body[38], 0x02);

    // Each receive flag in bit (id - 11); bits 5-7 stay clear.
    for (std::int32_t id = kSysAllNotesOffRcv; id <= kSysResetCtrlRcv; ++id) {
        model.set(id, 1);
        model.buildSystemDump(dump);
        body = bodyOfDump(dump);
        ASSERT_EQ(body.size(), 40u);
        // The whole byte is compared, so a stray bit from another flag fails too. For id 13 the
        // shift is 2 and the byte must be 4. This works because each pass clears its flag before
        // the next one sets its own.
        EXPECT_EQ(body[23], 1 << (id - kSysAllNotesOffRcv)) << id;
        model.set(id, 0);
    }

    // The packed chunk alone: the length word, the packed block and its sum of the dump.
    SysexBytes chunk = {0x77};
    model.writeSystemChunk(chunk);
    // The dump has to be built again: the loop's last pass built it with a flag set and cleared
    // that flag only afterwards, so the old bytes would not match the chunk.
    model.buildSystemDump(dump);
    ASSERT_EQ(chunk.size(), 1u + 5 + 50 + 2);
    // Leaves out the chunk's own 0x77 and, in the dump, the nine header bytes and the closing
    // byte. Both ranges are then 57 bytes long.
    EXPECT_EQ(SysexBytes(chunk.begin() + 1, chunk.end()),
              SysexBytes(dump.begin() + 9, dump.end() - 1));
}

// Targets 0 and 1 must ignore the name, category, bank and program set here and go to programs 0
// and 1 of bank 10. Target 2 must use all four. The set values differ from the fixed ones, so a
// mix-up between the targets shows.
TEST(ParluneDumps, EditKitsCarryTheirFixedNamesAndCategory) {
    Model model;
    model.keysOffInsertBus();
    model.setNameValue(kDrumKitName, "Stored Kit");
    model.set(kDrumKitFinderCat, 5);
    model.set(kDrumKitDumpBank, 20);
    model.set(kDrumKitDumpProg, 30);
    struct Case {
        int target;
        std::uint8_t program, bank;
        Bytes name;
        std::uint8_t category;
    };
    const auto fixed = [](const char* letters) {
        // Reads exactly 11 characters, so a literal passed here must have that many. The name then
        // gets the byte 0x9C and is filled with zeros to 16; the stored name below has the zeros
        // but not the 0x9C.
        Bytes name(letters, letters + 11);
        name.push_back(0x9C);
        name.resize(16, 0);
        return name;
    };
    Bytes stored(16, 0);
    const std::string storedName = "Stored Kit";
    std::copy(storedName.begin(), storedName.end(), stored.begin());
    const Case cases[] = {
        {0, 0, 10, fixed("SongEditKit"), 38},
        {1, 1, 10, fixed("RthmEditKit"), 38},
        {2, 30, 20, stored, 5},
    };
    for (const Case& c : cases) {
        model.set(kDrumKitDumpUseBankProg, static_cast<float>(c.target));
        SysexBytes dump = {0x42};  // appended to
        model.buildDrumKitDump(dump);
        ASSERT_GT(dump.size(), 10u);
        EXPECT_EQ(dump[0], 0x42);
        // Drops the byte that was in the vector beforehand, so that the indices below count from
        // the start of the message.
        const SysexBytes message(dump.begin() + 1, dump.end());
        EXPECT_EQ(message[5], kSysexDump);
        EXPECT_EQ(message[6], kObjectDrumKit);
        EXPECT_EQ(message[7], c.program) << c.target;
        EXPECT_EQ(message[8], c.bank) << c.target;
        const SysexBytes body = bodyOfDump(message);
        // The key records start at byte 28 and take six bytes each; 412 - 28 = 384 leaves room for
        // 64 of them. No effect block follows, because the keys were moved off the insert bus.
        ASSERT_EQ(body.size(), 412u) << c.target;
        EXPECT_EQ(textAt(body, 4, 4), "DRM1");
        EXPECT_EQ(Bytes(body.begin() + 8, body.begin() + 24), c.name) << c.target;
        EXPECT_EQ(body[24], c.category) << c.target;
        EXPECT_EQ(Bytes(body.begin() + 25, body.begin() + 28), (Bytes{35, 64, 6}));
    }
}

TEST(ParluneDumps, DrumKeysAreWrittenInRecordOrder) {
    Model model;
    model.keysOffInsertBus();
    // Key 3: bank, program, volume, pan, tuning shift, FX bus as ids 44-49.
    const std::int32_t key3 = kDrumKey1Bank + 12;
    const float values[6] = {10, 11, 12, 13, 14, 2};
    // Six different values, so that two swapped fields cannot pass unseen. Key 3's record starts
    // at 28 + 2 * 6 = 40. Its bus is 2, not 0, which keeps the body at 412 bytes.
    for (int f = 0; f < 6; ++f) model.set(key3 + f, values[f]);
    SysexBytes dump;
    model.buildDrumKitDump(dump);
    const SysexBytes body = bodyOfDump(dump);
    ASSERT_EQ(body.size(), 412u);
    // Pan (id 47) before Vol (id 46) in the record.
    EXPECT_EQ(Bytes(body.begin() + 40, body.begin() + 46), (Bytes{10, 11, 13, 12, 14, 2}));
}

TEST(ParluneDumps, KitInsertEffectFollowsOnlyWhenAKeyUsesTheInsertBus) {
    Model model;
    model.set(kDrumKitDumpUseBankProg, 2);
    model.set(kKFXInsertFXAlgo, 1);  // Hall Reverb: 21 slots
    model.set(kKFXChorusMix, 12);
    model.set(kKFXReverbAmt, 34);
    model.set(kKFXInsertInputMix, 56);
    struct Case {
        const char* what;
        int algorithm, bus, bank, program;
        std::size_t length;
    };
    const Case cases[] = {
        {"a key on the insert bus", 1, 0, 0, 0, 496},
        {"no key on the insert bus", 1, 1, 0, 0, 412},
        {"the insert-bus key plays bank 18", 1, 0, 18, 0, 412},
        {"the insert-bus key plays program 127", 1, 0, 0, 127, 412},
        {"no algorithm", -1, 0, 0, 0, 412},
    };
    // Each case first moves all keys off the insert bus and then sets the algorithm and key 40's
    // three fields again, so nothing carries over from the case before. A key on bus 0 does not
    // count if it plays bank 18 or program 127.
    for (const Case& c : cases) {
        model.keysOffInsertBus();
        model.set(kKFXInsertFXAlgo, static_cast<float>(c.algorithm));
        // Key 40 decides.
        model.set(kDrumKey1FXBus + 6 * 39, static_cast<float>(c.bus));
        model.set(kDrumKey1Bank + 6 * 39, static_cast<float>(c.bank));
        model.set(kDrumKey1Prog + 6 * 39, static_cast<float>(c.program));
        SysexBytes dump;
        model.buildDrumKitDump(dump);
        const SysexBytes body = bodyOfDump(dump);
        ASSERT_EQ(body.size(), c.length) << c.what;
        // The first word covers the whole body, so it grows from 412 to 496 when the effect block
        // is attached.
        EXPECT_EQ(wordAt(body, 0), c.length) << c.what;
        if (c.length == 412) continue;
        // The block is 42 bytes plus two for each slot: 42 + 2 * 21 = 84 for this algorithm. The
        // slot count itself is in byte 21 of the block.
        EXPECT_EQ(wordAt(body, 412), 84u);
        EXPECT_EQ(textAt(body, 416, 4), "IFX1");
        EXPECT_EQ(body[412 + 18], 12);
        EXPECT_EQ(body[412 + 19], 34);
        EXPECT_EQ(body[412 + 20], 56);
        EXPECT_EQ(body[412 + 21], 21);
        EXPECT_EQ(wordAt(body, 412 + 22), 0x00010002u);
        EXPECT_EQ(textAt(body, 412 + 26, 11), "Hall Reverb");
        EXPECT_EQ(body[412 + 37], 0);
    }
}

// The parts follow one another without gaps: an offset table of 24 bytes at 8, the common part of
// 36 at 32, the layer table of 72 at 68 and one layer of 180 at 140, which ends at 320. Changing
// the size of one part moves the offsets of those after it.
TEST(ParluneDumps, OneLayerSoundWithoutEffect) {
    Model model;
    model.set(kSoundNumLayers, 1);
    model.set(kSFXInsertFXAlgo, -1);
    model.set(kSoundDumpBank, 3);
    model.set(kSoundDumpProg, 77);
    model.set(kSoundPBUpRange, 2);
    model.set(kSFXProgFXBus, 2);
    model.setNameValue(kSoundName, "Solo");
    model.setNameValue(kLayer1Name, "Lead");
    SysexBytes dump;
    model.buildSoundDump(dump);
    ASSERT_GT(dump.size(), 9u);
    EXPECT_EQ(dump[6], kObjectSound);
    EXPECT_EQ(dump[7], 77);
    EXPECT_EQ(dump[8], 3);
    const SysexBytes body = bodyOfDump(dump);
    ASSERT_EQ(body.size(), 320u);
    EXPECT_EQ(wordAt(body, 0), 320u);
    EXPECT_EQ(textAt(body, 4, 4), "PRG1");
    EXPECT_EQ(wordAt(body, 8), 24u);
    EXPECT_EQ(textAt(body, 12, 4), "OFST");
    // Offset of the effect block, where 0 means there is none. The sixteen-layer test below finds
    // 3020 here.
    EXPECT_EQ(wordAt(body, 16), 0u);
    EXPECT_EQ(wordAt(body, 20), 32u);
    EXPECT_EQ(wordAt(body, 24), 68u);
    EXPECT_EQ(wordAt(body, 28), 0u);  // kept bytes of a model that applied no sound
    EXPECT_EQ(wordAt(body, 32), 36u);
    EXPECT_EQ(textAt(body, 36, 4), "PGP1");
    EXPECT_EQ(textAt(body, 40, 5), std::string("Solo", 5));
    EXPECT_EQ(body[32 + 25], 10);  // 12 - 2
    EXPECT_EQ(body[32 + 29], 2);
    EXPECT_EQ(wordAt(body, 68), 72u);
    EXPECT_EQ(textAt(body, 72, 4), "OFST");
    EXPECT_EQ(wordAt(body, 76), 140u);
    // The table keeps its 16 entries however few layers there are; entries without a layer stay 0.
    for (std::size_t i = 1; i < 16; ++i) EXPECT_EQ(wordAt(body, 76 + 4 * i), 0u) << i;
    EXPECT_EQ(wordAt(body, 140), 180u);
    EXPECT_EQ(textAt(body, 144, 4), "LYR1");
    EXPECT_EQ(textAt(body, 140 + 32, 5), std::string("Lead", 5));
    for (std::size_t tag : {104, 124, 144}) EXPECT_EQ(textAt(body, 140 + tag, 4), "ENV1");
    EXPECT_EQ(textAt(body, 140 + 164, 4), "LFO1");
}

// Sixteen layers of 180 bytes from 140 on end at 3020, where the effect block starts. With 32
// slots it takes 42 + 64 = 106 bytes, so the body ends at 3126.
TEST(ParluneDumps, SixteenLayersWithRotarySpeakerAndKeptBytes) {
    Model model;
    model.set(kSoundNumLayers, 16);
    model.set(kSFXInsertFXAlgo, 33);  // RotarySpeaker: 32 slots
    for (std::size_t i = 0; i < 8; ++i)
        model.kept().soundCommon[i] = static_cast<std::uint8_t>(i + 1);
    for (std::size_t k = 0; k < 23; ++k)
        model.kept().layers[15][k] = static_cast<std::uint8_t>(100 + k);
    SysexBytes dump;
    model.buildSoundDump(dump);
    const SysexBytes body = bodyOfDump(dump);
    ASSERT_EQ(body.size(), 3126u);
    EXPECT_EQ(wordAt(body, 0), 3126u);
    EXPECT_EQ(wordAt(body, 16), 3020u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(wordAt(body, 76 + 4 * i), 140 + 180 * i);
    EXPECT_EQ(wordAt(body, 3020), 106u);
    EXPECT_EQ(textAt(body, 3024, 4), "IFX1");
    EXPECT_EQ(body[3020 + 21], 32);
    EXPECT_EQ(wordAt(body, 3020 + 22), 0x00100000u);

    EXPECT_EQ(Bytes(body.begin() + 28, body.begin() + 32), (Bytes{1, 2, 3, 4}));
    // The eight common bytes are not stored in one run: four sit at 28-31 and four here, on either
    // side of the effect bus in byte 29 of the common part.
    EXPECT_EQ(body[32 + 27], 5);
    EXPECT_EQ(body[32 + 28], 6);
    EXPECT_EQ(body[32 + 30], 7);
    EXPECT_EQ(body[32 + 31], 8);
    const std::size_t layer16 = 140 + 180 * 15;
    const std::size_t keptAt[23] = {29, 30, 31, 54, 58, 64,  65,  67,  73,  74,  75, 86,
                                    87, 95, 96, 98, 99, 100, 102, 123, 143, 163, 179};
    // The last layer is used, so a wrong layer stride would show as well. The 23 bytes are
    // scattered through its 180, and their distinct values 100-122 tie each one to its own
    // position.
    for (std::size_t k = 0; k < 23; ++k) EXPECT_EQ(body[layer16 + keptAt[k]], 100 + k) << k;
}

TEST(ParluneDumps, LinksContainerCarriesSeventyOneWords) {
    Model model;
    model.set(kSoundDumpBank, 4);
    model.set(kSoundDumpProg, 8);
    // The unlinked pass has to come first, because the same model is used again and its links stay
    // set. Id / 32 gives the word and id % 32 the bit: 466 = 14 * 32 + 18.
    for (bool linked : {false, true}) {
        if (linked) {
            model.set(kSoundNumLayers, 16);
            model.setParamLinked(kLayer1UseLayer, true);      // 466: word 14, bit 18
            model.setParamLinked(kLayer16LFOTimebase, true);  // 2257: word 70, bit 17
        }
        SysexBytes container;
        model.buildSoundLinksMessage(container);
        LinkContainerMessage message;
        ASSERT_TRUE(parseLinkContainer(container.data(), container.size(), message));
        EXPECT_EQ(message.address, (SysexAddress{kObjectSound, 8, 4}));
        const JsonPtr json = parseJson(message.text);
        ASSERT_NE(json, nullptr);
        const cJSON* array = cJSON_GetObjectItem(json.get(), "linkArray");
        ASSERT_NE(array, nullptr);
        // Asserted before the loop, since cJSON_GetArrayItem returns null for an index past the
        // end and the loop dereferences its result.
        ASSERT_EQ(cJSON_GetArraySize(array), 71);
        for (int i = 0; i < 71; ++i) {
            double expected = 0;
            if (linked && i == 14) expected = 1u << 18;
            if (linked && i == 70) expected = 1u << 17;
            EXPECT_EQ(cJSON_GetArrayItem(array, i)->valuedouble, expected) << i;
        }
        EXPECT_NE(cJSON_GetObjectItem(json.get(), "waveformLinks"), nullptr);
        EXPECT_NE(cJSON_GetObjectItem(json.get(), "linkGroup"), nullptr);
    }
}

TEST(ParluneDumps, SendWrappersSendWhatTheBuildersBuild) {
    Model model;
    std::vector<SysexBytes> sent;
    model.setSysexPortWriter([&](std::span<const std::uint8_t> bytes) {
        // Copies the bytes, because the span only views them and the comparison happens after the
        // calls have returned.
        sent.emplace_back(bytes.begin(), bytes.end());
        return true;
    });
    EXPECT_TRUE(model.sendSystemDump());
    EXPECT_TRUE(model.sendDrumKitDump());
    EXPECT_TRUE(model.sendSoundDump());
    ASSERT_EQ(sent.size(), 3u);
    SysexBytes expected;
    model.buildSystemDump(expected);
    EXPECT_EQ(sent[0], expected);
    // The kit builder appends, so without this the system dump would still stand in front of the
    // kit's.
    expected.clear();
    model.buildDrumKitDump(expected);
    EXPECT_EQ(sent[1], expected);
    expected.clear();
    model.buildSoundDump(expected);
    EXPECT_EQ(sent[2], expected);
}

}  // namespace

namespace {

// The placeholder factory dump the build embeds: dumps the bank store reads into the flash bank.
TEST(ParluneDumps, FactoryDumpHoldsTheFlashBanksSoundsThenItsKits) {
    const platform::ResourceView dump = platform::findResource(parluneResources(), "FLS001", "syx");
    ASSERT_TRUE(dump.found);
    std::vector<std::string> sounds, kits;
    std::size_t at = 0;
    while (at < dump.size) {
        DumpMessage message;
        ASSERT_EQ(parseDumpMessage(dump.data + at, dump.size - at, message), DumpMessageError::None)
            << at;
        // Messages lie back to back, so the size the parser reports leads to the next one. The
        // assertion above ends the test at the first message that does not parse.
        at += message.size;
        EXPECT_EQ(message.address.y, 1);  // bank 1
        const SysexBytes& body = message.body;
        if (message.address.kind == kObjectSound) {
            const auto summary = readSoundSummary(kKeyboardSoundLayout, body.data(), body.size());
            ASSERT_TRUE(summary);
            // Compared before the name is added, so the count so far is the expected program: 0
            // for the first sound and 127 for the last. A gap, a repeat or a wrong order fails
            // here.
            EXPECT_EQ(message.address.x, sounds.size());
            sounds.push_back(summary->name);
        } else {
            ASSERT_EQ(message.address.kind, kObjectDrumKit);
            const auto summary = readDrumKitSummary(body.data(), body.size(), 0);
            ASSERT_TRUE(summary);
            // Kits fill programs 120 to 127, while their names count from 1: program 120 is "Kit
            // 121".
            EXPECT_EQ(message.address.x, 120 + kits.size());
            kits.push_back(summary->name);
        }
    }
    ASSERT_EQ(sounds.size(), 128u);
    EXPECT_EQ(sounds.front(), "Sound 001");
    EXPECT_EQ(sounds.back(), "Sound 128");
    EXPECT_EQ(kits, (std::vector<std::string>{"Kit 121", "Kit 122", "Kit 123", "Kit 124", "Kit 125",
                                              "Kit 126", "Kit 127", "Kit 128"}));
}

}  // namespace
