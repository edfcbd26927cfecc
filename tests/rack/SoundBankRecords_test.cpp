// The records of a sound-bank file and their dumps: where each record ends by its length field,
// and what the scratch model makes of each record (the dumps read back into a bank land in the
// slot of the record's place in the file).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/Banks.h"
#include "device/SysexFileCuts.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "rack/RackSoundBankConvert.h"
#include "support/DumpMessageBody.h"
#include "tests/support/SoundBankBodies.h"

namespace {

using namespace tobrace;
using Bytes = std::vector<std::uint8_t>;

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Returns the sizes only, but checks on the way that the records are views into the file's own
// bytes, back to back from the first byte to the last. Nothing may be skipped, copied or left
// over, even when a length field is wrong.
std::vector<std::size_t> recordSizes(const Bytes& bytes) {
    std::vector<std::size_t> sizes;
    std::size_t at = 0;
    for (const auto record : soundBankRecords(bytes)) {
        // Every record is the next piece of the file.
        EXPECT_EQ(record.data(), bytes.data() + at);
        at += record.size();
        sizes.push_back(record.size());
    }
    EXPECT_EQ(at, bytes.size());
    return sizes;
}

TEST(SoundBankRecordsTest, EachRecordEndsWhereItsLengthFieldSays) {
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::size_t> sizes;
    };
    // The length is four big-endian bytes and counts itself, so 6 means the field and two more
    // bytes. A length below 4 could not cover its own field, and one past the end of the file
    // cannot be met; in both cases the record takes all that is left. In the sixth case the second
    // length says 256 with 5 bytes remaining, so the sizes are 5 and 5.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"two whole records", {0, 0, 0, 6, 1, 2, 0, 0, 0, 4}, {6, 4}},
        {"a length of 2 takes the rest", {0, 0, 0, 2, 1, 2, 3, 0, 0, 0, 4}, {11}},
        {"a length of 0 takes the rest", {0, 0, 0, 0, 9, 9}, {6}},
        {"a later length of 3 takes the rest", {0, 0, 0, 5, 7, 0, 0, 0, 3, 1, 2}, {5, 6}},
        {"the last record shorter than its length", {0, 0, 0, 5, 7, 0, 0, 1, 0, 1}, {5, 5}},
        {"a length past any file", {0xFF, 0xFF, 0xFF, 0xFF, 1}, {5}},
        {"fewer bytes than a length field", {0, 0}, {2}},
        {"a big-endian length", {0, 0, 1, 2, 5}, {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recordSizes(c.file), c.sizes);
    }
}

// The names of the slots the dumps fill, read into an empty bank by a model of its own ("" for
// an empty slot), the first `count` slots.
std::vector<std::string> landed(const std::vector<SysexBytes>& dumps, std::size_t count) {
    DummyPlug reader;
    Bank bank(96, "CRD096");
    // Each dump carries its own slot, so the names show where the converter placed a record, not
    // merely the order in which the dumps were read.
    for (const SysexBytes& dump : dumps) reader.receiveSysex(dump.data(), dump.size(), -1, &bank);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(bank.sounds[i].data.empty() ? "" : bank.sounds[i].name);
    return names;
}

// Three good records give three complete messages in slots 0, 1 and 2; the fourth slot is read as
// well, to show that nothing else was filled.
TEST(SoundBankRecordsTest, EveryRecordTheModelTakesBecomesOneDumpInFileOrder) {
    const testsupport::SoundBankBodies r = testsupport::soundBankBodies("SBK");
    ASSERT_FALSE(r.pad.empty());
    ASSERT_FALSE(r.kit.empty());
    const std::vector<SysexBytes> dumps = convertSoundBankRecords(joined({r.pad, r.kit, r.lead}));
    ASSERT_EQ(dumps.size(), 3u);
    for (const SysexBytes& dump : dumps) {
        ASSERT_GT(dump.size(), 9u);
        EXPECT_EQ(dump.front(), 0xF0);
        EXPECT_EQ(dump.back(), 0xF7);
    }
    EXPECT_EQ(landed(dumps, 4), (std::vector<std::string>{"SBK PAD", "SBK KIT", "SBK LEAD", ""}));
}

TEST(SoundBankRecordsTest, ARecordTheModelRefusesGivesNoDumpAndTakesNoSlot) {
    const testsupport::SoundBankBodies r = testsupport::soundBankBodies("SBK");
    // The length 12 is correct for these bytes, so splitting goes on properly after the record and
    // it is the content that is refused.
    const Bytes junk = {0, 0, 0, 12, 'J', 'U', 'N', 'K', 1, 2, 3, 4};
    // A length of 2 makes the record swallow the whole sound behind it, so a perfectly good lead
    // is lost along with the bad field.
    Bytes lengthTwo = {0, 0, 0, 2};
    lengthTwo.insert(lengthTwo.end(), r.lead.begin(), r.lead.end());
    struct Case {
        const char* what;
        Bytes file;
        std::vector<std::string> slots;
    };
    // A refused record gives no dump but still counts as a place in the file: with junk second,
    // the lead lands in slot 2 and slot 1 stays empty. The shortened sound keeps its old length
    // field, is split off as one short record and is then refused.
    const Case cases[] = {
        {"junk between two sounds", joined({r.pad, junk, r.lead}), {"SBK PAD", "", "SBK LEAD"}},
        {"junk only", joined({junk, junk}), {"", "", ""}},
        {"a length field of 2 before a sound", joined({r.pad, lengthTwo}), {"SBK PAD", "", ""}},
        {"a sound cut short", Bytes(r.pad.begin(), r.pad.end() - 5), {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(landed(convertSoundBankRecords(c.file), 3), c.slots);
    }
    // Empty slots alone could also come from dumps that the reader ignored, so this checks that
    // none were made at all.
    EXPECT_TRUE(convertSoundBankRecords(joined({junk, junk})).empty());
}

// Slots run from 0 to 127. All 129 records are the same valid sound, so the last one can be
// dropped only because of its place in the file.
TEST(SoundBankRecordsTest, RecordsPastTheLastProgramGiveNoDump) {
    const testsupport::SoundBankBodies r = testsupport::soundBankBodies("SBK");
    Bytes file;
    for (int i = 0; i < 129; ++i) file.insert(file.end(), r.pad.begin(), r.pad.end());
    EXPECT_EQ(convertSoundBankRecords(file).size(), 128u);
}

}  // namespace
