// The simulated keyboard (model bytes 1 and 2) on the shared protocol engine: what a fresh
// keyboard answers, which dumps it keeps, where parameter messages land in its records, and
// that the rack's messages and another keyboard model's are not for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/SynthRecords.h"
#include "tools/synthsim/SynthDevice.h"

namespace {

using synthsim::Outcome;
using synthsim::SynthDevice;
namespace st = synthtest;

constexpr std::uint8_t kId = 0x10;
constexpr std::uint8_t kModel = 1;
// The model byte comes first here and the device id second, while SynthDevice's constructor takes
// the id first and the model second. Both are plain bytes, so a swapped pair would still compile.
constexpr SysexHeader kHeader{kModel, kId};

// Wraps the bytes after the header into a complete short message. It serves in both directions:
// for the answers a test expects, and for requests or commands written out by hand, such as the
// System request 3, 0, 1, 0.
SysexBytes reply(std::initializer_list<std::uint8_t> bytes) {
    return st::shortReply(kHeader, bytes);
}

// The header defaults to this keyboard's own. The last test passes other headers to send the same
// parameter change under another model byte.
SysexBytes parameter(const SysexTarget& target, std::uint32_t address, int width,
                     std::uint32_t value, SysexHeader header = kHeader) {
    SysexBytes message;
    appendParameterMessage(message, header, target, address, width, value);
    return message;
}

// Replies are collected in the caller's list. Tests that compare the whole list hand in an empty
// one, so they clear it before using it again.
Outcome handle(SynthDevice& device, const SysexBytes& message, std::vector<SysexBytes>& replies) {
    return device.handle(message.data(), message.size(), replies);
}

// The body of a dump message the device sent.
SysexBytes bodyOf(const SysexBytes& dump) {
    DumpMessage message;
    // EXPECT is used because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns one. After a parse error the test is marked failed, but the body is
    // still returned, so callers check its size before reading it.
    EXPECT_EQ(parseDumpMessage(dump.data(), dump.size(), message), DumpMessageError::None);
    return message.body;
}

// The range at to at + count must lie inside the bytes, since nothing is checked here. Zero bytes
// are kept in the string, which the layer name comparison relies on.
std::string text(const SysexBytes& bytes, std::size_t at, std::size_t count) {
    return std::string(bytes.begin() + at, bytes.begin() + at + count);
}

// A kit followed by an insert effect chunk of `slots` two-byte slots.
SysexBytes kitWithEffect(std::size_t slots) {
    // An effect chunk takes 42 bytes plus two per slot, so 21 slots need 84 bytes, and the chunk
    // starts at 412, right behind the kit. The slot count is byte 21 of the chunk and has to agree
    // with that length, or the keyboard refuses the dump.
    SysexBytes body = st::drumKitBody(42 + 2 * slots, 7);
    body[412 + 21] = static_cast<std::uint8_t>(slots);
    return body;
}

// A sound of `layers` layers followed by an insert effect chunk of `slots` slots.
SysexBytes soundWithEffect(std::size_t layers, std::size_t slots) {
    SysexBytes body = st::soundBody(layers, 9);
    // The old end of the body is where the chunk begins, so it is taken before the resize moves
    // that end. With one layer it is 140 + 180 = 320, and 12 slots then add 66 bytes for a body of
    // 386.
    const std::size_t effect = body.size();
    body.resize(effect + 42 + 2 * slots, 0);
    // The length at 0 must cover the appended chunk, and the word at 16 must hold the chunk's
    // offset. A body whose word at 16 stays zero although the chunk is there is refused, as the
    // soundEffectNotNamed case below shows.
    st::putBig32(body, 0, static_cast<std::uint32_t>(body.size()));
    st::putBig32(body, 16, static_cast<std::uint32_t>(effect));
    st::putChunk(body, effect, static_cast<std::uint32_t>(42 + 2 * slots), "IFX1");
    body[effect + 21] = static_cast<std::uint8_t>(slots);
    return body;
}

TEST(KeyboardDevice, FreshDeviceAnswersItsRequests) {
    SynthDevice device(kId, kModel);
    EXPECT_EQ(device.model().name, "keyboard");
    const struct Case {
        const char* what;
        SysexAddress address;
        std::size_t size;
        const char* tag;
    } answered[] = {
        {"System", {kObjectSystem, 0, 0}, 40, "GBL1"},
        {"song edit kit", {kObjectDrumKit, 0, 10}, 412, "DRM1"},
        {"rhythm edit kit", {kObjectDrumKit, 1, 10}, 412, "DRM1"},
        {"sound in flash slot 127", {kObjectSound, 127, 1}, 320, "PRG1"},
    };
    std::vector<SysexBytes> kits;
    for (const Case& c : answered) {
        SCOPED_TRACE(c.what);
        // Type 1 asks as type 3 does.
        for (const int type : {kSysexRequest, kSysexRequestAlt}) {
            SysexBytes request;
            appendDumpRequest(request, kHeader, type, c.address);
            std::vector<SysexBytes> replies;
            // An assertion rather than an expectation, because replies[0] is read below and a
            // missing answer must end the test first.
            ASSERT_EQ(handle(device, request, replies), Outcome::Answered);
            ASSERT_EQ(replies.size(), 1u);
            EXPECT_EQ(replies[0], st::dumpMessage(kHeader, c.address, *device.object(c.address)));
            const SysexBytes body = bodyOf(replies[0]);
            ASSERT_EQ(body.size(), c.size);
            EXPECT_EQ(st::big32(body, 0), c.size);
            EXPECT_EQ(text(body, 4, 4), c.tag);
            // Both request types bring the same body, so kits are collected for one type only.
            // That leaves two entries in table order: the song edit kit first, then the rhythm
            // edit kit.
            if (c.address.kind == kObjectDrumKit && type == kSysexRequest) kits.push_back(body);
        }
    }
    // The edit kits: 11 characters of name closed by 9C and zeros, category 38, 64 records of 6.
    ASSERT_EQ(kits.size(), 2u);
    EXPECT_EQ(text(kits[0], 8, 11), "SongEditKit");
    EXPECT_EQ(text(kits[1], 8, 11), "RthmEditKit");
    for (const SysexBytes& kit : kits) {
        // The nine bytes at 19 to 27 follow the 11 characters that start at 8: 9C at 19, zeros at
        // 20 to 23, the category at 24, 0x40 = 64 as the record count at 26 and the record size 6
        // at 27. The records begin at 28, and 28 + 64 * 6 = 412 is the whole kit.
        EXPECT_EQ(SysexBytes(kit.begin() + 19, kit.begin() + 28),
                  (SysexBytes{0x9C, 0, 0, 0, 0, 38, 0x23, 0x40, 0x06}));
    }
    EXPECT_NE(kits[0], kits[1]);
    // Byte 24 of the System record carries the device id given to the constructor.
    EXPECT_EQ(device.object({kObjectSystem, 0, 0})->at(24), kId);

    // Two refusals are told apart: 7F 43 for a valid address that holds nothing, and 7F 01 for a
    // request the keyboard does not accept at all.
    const struct Refused {
        const char* what;
        SysexBytes message;
        SysexBytes answer;
        Outcome outcome;
    } refused[] = {
        {"an empty sound slot", st::requestMessage(kHeader, {kObjectSound, 126, 1}),
         reply({0x7F, 0x43}), Outcome::Missing},
        {"a kit slot that is not an edit kit", st::requestMessage(kHeader, {kObjectDrumKit, 2, 10}),
         reply({0x7F, 0x43}), Outcome::Missing},
        {"the sound edit buffer, empty", st::requestMessage(kHeader, {kObjectSound, 0x7F, 0x7F}),
         reply({0x7F, 0x43}), Outcome::Missing},
        {"a performance, which no keyboard has",
         st::requestMessage(kHeader, {kObjectPerformance, 0x7F, 0x7F}), reply({0x7F, 0x01}),
         Outcome::Rejected},
        {"a System request with an address", reply({3, 0, 1, 0}), reply({0x7F, 0x01}),
         Outcome::Rejected},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.what);
        std::vector<SysexBytes> replies;
        EXPECT_EQ(handle(device, c.message, replies), c.outcome);
        EXPECT_EQ(replies, std::vector<SysexBytes>{c.answer});
    }
}

TEST(KeyboardDevice, KeepsOnlyRecordsOfItsOwnLayout) {
    const SysexBytes ack = reply({0x42});
    const SysexBytes reject = reply({0x7F, 0x01});
    SysexBytes kitBadShape = st::drumKitBody(0, 1);
    // The body keeps its 412 bytes, while 65 records of 6 would need 28 + 390 = 418.
    kitBadShape[26] = 0x41;  // 65 key records
    SysexBytes kitSlotsDisagree = kitWithEffect(21);
    // 20 slots would make a chunk of 82 bytes, but the chunk is still 84 bytes long.
    kitSlotsDisagree[412 + 21] = 20;
    SysexBytes soundGap = st::soundBody(3, 2);
    // The layer table starts at 76 with one four-byte offset per layer, so 80 belongs to layer 2
    // and 84 to layer 3. Sixteen entries fill it up to 140, where the first layer record begins.
    st::putBig32(soundGap, 80, 0);  // layer 2 missing, layer 3 still listed
    SysexBytes soundMoved = st::soundBody(2, 3);
    // Layer records lie back to back, 180 bytes each, so layer 2 belongs at 140 + 180 = 320. An
    // offset of 321 is one byte off and must be refused even though it points inside the body.
    st::putBig32(soundMoved, 80, 140 + 181);
    SysexBytes soundCommonAt = st::soundBody(1, 4);
    // The word at 20 gives the offset of the common record, which has its place at 32.
    st::putBig32(soundCommonAt, 20, 36);
    SysexBytes soundEffectNotNamed = soundWithEffect(1, 12);
    st::putBig32(soundEffectNotNamed, 16, 0);
    SysexBytes soundLayerTag = st::soundBody(2, 5);
    // A record starts with its four-byte length, so its tag stands at 4 to 7. This changes the
    // first letter of layer 2's tag and leaves all lengths and offsets correct.
    soundLayerTag[140 + 180 + 4] = 'X';
    SysexBytes noLayers = st::soundBody(1, 6);
    st::putBig32(noLayers, 76, 0);
    SysexBytes system(40, 0);
    st::putChunk(system, 0, 40, "GBL1");
    SysexBytes soundDump = st::dumpMessage(kHeader, {kObjectSound, 5, 1}, st::soundBody(1, 8));
    // Flipping the lowest bit leaves bit 7 clear, so the byte is still valid message data and the
    // dump fails on its checksum, not on its form.
    soundDump[soundDump.size() - 3] ^= 0x01;

    const struct Case {
        const char* what;
        SysexAddress address;
        SysexBytes body;
        bool kept;
    } cases[] = {
        {"a kit without insert effect", {kObjectDrumKit, 4, 96}, st::drumKitBody(0, 1), true},
        {"a kit with an effect of 21 slots", {kObjectDrumKit, 4, 96}, kitWithEffect(21), true},
        {"a sound of one layer", {kObjectSound, 5, 1}, st::soundBody(1, 2), true},
        {"a sound of 16 layers", {kObjectSound, 5, 1}, st::soundBody(16, 3), true},
        {"a sound with an effect of 32 slots", {kObjectSound, 5, 1}, soundWithEffect(16, 32), true},
        {"the sound edit buffer", {kObjectSound, 0x7F, 0x7F}, st::soundBody(2, 4), true},
        {"a System of 40 bytes", {kObjectSystem, 0, 0}, system, true},
        {"the rack's System of 28 bytes", {kObjectSystem, 0, 0}, st::systemBody(1), false},
        {"a performance", {kObjectPerformance, 0x7F, 0x7F}, st::performanceBody(1), false},
        {"a kit of 65 key records", {kObjectDrumKit, 4, 96}, kitBadShape, false},
        {"a kit whose effect slots disagree with its length",
         {kObjectDrumKit, 4, 96},
         kitSlotsDisagree,
         false},
        {"a sound with a gap in its layer table", {kObjectSound, 5, 1}, soundGap, false},
        {"a sound with a layer record moved", {kObjectSound, 5, 1}, soundMoved, false},
        {"a sound whose common record is elsewhere", {kObjectSound, 5, 1}, soundCommonAt, false},
        {"a sound with an effect chunk its table does not name",
         {kObjectSound, 5, 1},
         soundEffectNotNamed,
         false},
        {"a sound whose second layer is not LYR1", {kObjectSound, 5, 1}, soundLayerTag, false},
        {"a sound without layers", {kObjectSound, 5, 1}, noLayers, false},
        {"a kit body sent as a sound", {kObjectSound, 5, 1}, st::drumKitBody(0, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh device for each case keeps a body stored by one case from passing as the result
        // of the next, since several cases share an address.
        SynthDevice device(kId, kModel);
        const auto before = device.object(c.address);
        const SysexBytes dump = st::dumpMessage(kHeader, c.address, c.body);
        std::vector<SysexBytes> replies;
        EXPECT_EQ(handle(device, dump, replies), c.kept ? Outcome::Stored : Outcome::Rejected);
        EXPECT_EQ(replies, std::vector<SysexBytes>{c.kept ? ack : reject});
        // A refused dump must leave the address as it was, whether it held a record or was empty.
        // Comparing the optional covers both.
        EXPECT_EQ(device.object(c.address), c.kept ? c.body : before);
    }

    // A dump damaged on the way is refused with NAK, so that the sender tries again.
    SynthDevice device(kId, kModel);
    std::vector<SysexBytes> replies;
    EXPECT_EQ(handle(device, soundDump, replies), Outcome::BadChecksum);
    EXPECT_EQ(replies, std::vector<SysexBytes>{reply({0x45})});
    EXPECT_FALSE(device.object({kObjectSound, 5, 1}).has_value());

    // What a fresh keyboard holds, it takes back.
    for (const SysexAddress address :
         {synthsim::kSystemAddress, synthsim::kSongEditKitAddress, synthsim::kRhythmEditKitAddress,
          synthsim::kFlashSoundAddress}) {
        // The damaged dump changed nothing, so this device still holds its initial records. They
        // go back unaltered, which ties the built-in records to the layout checks that incoming
        // dumps have to pass.
        const SysexBytes again = st::dumpMessage(kHeader, address, *device.object(address));
        EXPECT_EQ(handle(device, again, replies), Outcome::Stored);
    }
}

TEST(KeyboardDevice, ParameterMessagesLandInTheRecordTheyAddress) {
    SynthDevice device(kId, kModel);
    const SysexAddress sound{kObjectSound, 3, 1};
    const SysexBytes soundBefore = st::soundBody(2, 0x20);
    // Stored directly and not through a dump message. The sound has two layers, so a message to a
    // third has no record to land in.
    device.storeObject(sound, soundBefore);
    const SysexAddress kit{kObjectDrumKit, 1, 10};
    const SysexBytes kitBefore = *device.object(kit);

    // Addresses count from the start of the section that the target names. For a kit that is the
    // first key record at 28, so address 8 lands at 36, the third byte of key 2's record at 34. A
    // sound's common section starts at 32 and is 36 bytes long. Its layer section starts at 140 +
    // 180 * layer, with layers counted from 0.
    const struct Case {
        const char* what;
        SysexTarget target;
        std::uint32_t address;
        int width;
        std::uint32_t value;
        SysexAddress object;
        std::size_t at;  // record offset of the field's first byte
        // When false, the message is still acknowledged and remembered, but no record may change,
        // and the offset above is not used.
        bool inRecord;
    } cases[] = {
        {"key 1's bank", {3, 1, 10, 0, 0, 0}, 0, 1, 0x11, kit, 28, true},
        {"key 2's pan", {3, 1, 10, 0, 0, 0}, 8, 1, 0x22, kit, 36, true},
        {"key 64's effect bus", {3, 1, 10, 0, 0, 0}, 383, 1, 0x33, kit, 411, true},
        {"past the key records", {3, 1, 10, 0, 0, 0}, 384, 1, 0x44, kit, 0, false},
        {"the kit's insert effect", {2, 1, 10, 0, 0, 0}, 720, 1, 0x55, kit, 0, false},
        {"the sound's insert effect",
         {2, 0x7F, 0x7F, 0, 0, 0},
         830,
         4,
         0x00120005,
         sound,
         0,
         false},
        {"the sound's bend range", {1, 3, 1, 1, 0, 0}, 25, 1, 0x0A, sound, 32 + 25, true},
        {"the sound's last common byte", {1, 3, 1, 1, 0, 0}, 35, 1, 0x66, sound, 32 + 35, true},
        {"past the common record", {1, 3, 1, 1, 0, 0}, 36, 1, 0x77, sound, 0, false},
        {"layer 1's use-layer word", {1, 3, 1, 2, 0, 0}, 8, 2, 0x1234, sound, 140 + 8, true},
        {"layer 2's bend and sustain bits",
         {1, 3, 1, 2, 1, 0},
         101,
         1,
         0x03,
         sound,
         140 + 180 + 101,
         true},
        {"layer 2's waveform", {1, 3, 1, 2, 1, 0}, 76, 4, 0x01020304, sound, 140 + 180 + 76, true},
        {"layer 3 of a two-layer sound", {1, 3, 1, 2, 2, 0}, 8, 1, 0x5A, sound, 0, false},
        {"a kit name addressed as layer 1", {1, 3, 1, 2, 0, 0}, 1022, 1, 0x5B, sound, 0, false},
        {"a kit addressed as a sound", {1, 1, 10, 2, 0, 0}, 8, 1, 0x5C, kit, 0, false},
        {"a sound addressed as a kit", {3, 3, 1, 0, 0, 0}, 8, 1, 0x5D, sound, 0, false},
        {"a kit with a layer number", {3, 1, 10, 0, 1, 0}, 8, 1, 0x5E, kit, 0, false},
    };
    // All cases run on one device, so these copies gather the expected changes as the loop goes
    // on. The device's records are compared once at the end.
    SysexBytes soundExpected = soundBefore;
    SysexBytes kitExpected = kitBefore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SysexBytes> replies;
        EXPECT_EQ(handle(device, parameter(c.target, c.address, c.width, c.value), replies),
                  Outcome::Parameter);
        EXPECT_EQ(replies, std::vector<SysexBytes>{reply({0x42})});
        // Every message is kept in the parameter memory, whether or not it reached a record.
        const auto kept = device.parameter(c.target, c.address);
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->width, c.width);
        EXPECT_EQ(kept->inRecord, c.inRecord);
        if (c.inRecord) {
            SysexBytes& expected = c.object == kit ? kitExpected : soundExpected;
            // Values land with the highest byte first. For width 2 and 0x1234, i = 0 shifts by 8
            // and puts 0x12 at 148, then i = 1 shifts by 0 and puts 0x34 at 149.
            for (int i = 0; i < c.width; ++i)
                expected[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * (c.width - 1 - i)));
        }
    }
    // Comparing whole bodies also catches a message that was reported as outside a record but
    // still wrote somewhere in one.
    EXPECT_EQ(device.object(sound), soundExpected);
    EXPECT_EQ(device.object(kit), kitExpected);
    // The other edit kit is untouched.
    EXPECT_EQ(device.object(synthsim::kSongEditKitAddress),
              synthsim::keyboardEditKitBody("SongEditKit"));

    // A layer name lands at 32 of its layer record.
    SysexBytes name;
    appendNameParameterMessage(name, kHeader, {1, 3, 1, 2, 1, 0}, 32, "Bright Strings");
    std::vector<SysexBytes> replies;
    EXPECT_EQ(handle(device, name, replies), Outcome::Parameter);
    // The name has 14 characters and the comparison covers 16 bytes, so the two zeros behind it
    // are checked as well. The expected string needs its explicit length, because without it the
    // literal would end at the first zero.
    EXPECT_EQ(text(*device.object(sound), 140 + 180 + 32, 16),
              std::string("Bright Strings\0\0", 16));
}

TEST(KeyboardDevice, CommandOneEmptiesASoundOrKitSlot) {
    const struct Case {
        const char* what;
        SysexAddress address;
    } cases[] = {
        {"the sound of flash slot 127", synthsim::kFlashSoundAddress},
        {"the rhythm edit kit", synthsim::kRhythmEditKitAddress},
        {"an empty sound slot", {kObjectSound, 9, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SynthDevice device(kId, kModel);
        SysexBytes command;
        // y goes in before x here, the reverse of the order in which the message bytes and the 47
        // reply list them.
        appendCommand(command, kHeader, c.address.kind, c.address.y, c.address.x, 1);
        std::vector<SysexBytes> replies;
        EXPECT_EQ(handle(device, command, replies), Outcome::Erased);
        EXPECT_EQ(replies, std::vector<SysexBytes>{reply({0x42})});
        EXPECT_FALSE(device.object(c.address).has_value());
        replies.clear();
        EXPECT_EQ(handle(device, st::requestMessage(kHeader, c.address), replies),
                  Outcome::Missing);
        EXPECT_EQ(replies, std::vector<SysexBytes>{reply({0x7F, 0x43})});
    }
    // With status replies on, an emptied sound slot is told with 47 instead of ACK.
    SynthDevice device(kId, kModel);
    device.setStatusReplies(true);
    SysexBytes command;
    appendCommand(command, kHeader, kObjectSound, 1, 127, 1);
    std::vector<SysexBytes> replies;
    EXPECT_EQ(handle(device, command, replies), Outcome::Erased);
    // After 47 come the kind 1, the slot as 127 and 1, the command 1 and a closing 0.
    EXPECT_EQ(replies, std::vector<SysexBytes>{reply({0x47, 1, 127, 1, 1, 0})});
    // Only command 1, and only on sounds and kits.
    for (const SysexBytes& other : {reply({7, 1, 127, 1, 2, 0}), reply({7, 2, 0x7F, 0x7F, 1, 0}),
                                    reply({7, 0, 0, 0, 1, 0})}) {
        replies.clear();
        EXPECT_EQ(handle(device, other, replies), Outcome::Rejected);
        EXPECT_EQ(replies, std::vector<SysexBytes>{reply({0x7F, 0x01})});
    }
    EXPECT_TRUE(device.object(synthsim::kRhythmEditKitAddress).has_value());
}

TEST(KeyboardDevice, MessagesForAnotherModelAreNotForIt) {
    // The keyboard of model byte 2, the one of model byte 1 and the rack share id and family.
    SynthDevice vexa76(kId, 2);
    SynthDevice vexa61(kId, 1);
    SynthDevice rack(kId, 0);
    EXPECT_EQ(vexa76.model().name, "keyboard");
    EXPECT_EQ(rack.model().name, "rack");
    const SysexAddress kitAddress = synthsim::kRhythmEditKitAddress;
    const SysexBytes kit = st::drumKitBody(0, 3);
    // Model byte 4 belongs to none of the three devices, so all of them must ignore it.
    for (const std::uint8_t model : {0, 1, 2, 4}) {
        // The cast makes the trace print a number, because a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(int(model));
        const SysexHeader header{model, kId};
        // The command comes last because it empties the rhythm edit kit that the messages before
        // it ask for and write to. The dump goes to another slot, 5 and 96, so it survives and can
        // be checked at the end.
        const std::vector<SysexBytes> messages = {
            st::requestMessage(header, kitAddress),
            st::dumpMessage(header, {kObjectDrumKit, 5, 96}, kit),
            parameter({3, 1, 10, 0, 0, 0}, 0, 1, 0x12, header),
            st::shortReply(header, {7, 3, 1, 10, 1, 0}),
        };
        for (SynthDevice* device : {&vexa76, &vexa61, &rack}) {
            const bool mine = device == &vexa76   ? model == 2
                              : device == &vexa61 ? model == 1
                                                  : model == 0;
            for (const SysexBytes& message : messages) {
                std::vector<SysexBytes> replies;
                const Outcome outcome = handle(*device, message, replies);
                // Only ignored or not ignored is compared, and in both directions: a device must
                // react to its own model byte and stay silent for the others. How it reacts is
                // left open, since rack and keyboard need not answer alike.
                EXPECT_EQ(outcome == Outcome::Ignored, !mine);
                if (!mine) {
                    EXPECT_TRUE(replies.empty());
                }
            }
        }
    }
    // Each device took exactly the messages of its own model byte.
    EXPECT_FALSE(vexa76.object(kitAddress).has_value());  // emptied by its command
    EXPECT_EQ(vexa76.object({kObjectDrumKit, 5, 96}), kit);
    // One parameter message was sent per model byte, so a count of 2 or more would mean that a
    // message for another model had been taken in.
    EXPECT_EQ(vexa76.parameterCount(), 1u);
    EXPECT_FALSE(vexa61.object(kitAddress).has_value());
    EXPECT_EQ(rack.parameterCount(), 1u);
    EXPECT_FALSE(rack.object(kitAddress).has_value());
    EXPECT_EQ(rack.object({kObjectDrumKit, 5, 96}), kit);
}

}  // namespace
