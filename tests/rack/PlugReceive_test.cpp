// The rack plug-in object's SysEx receiver: received dumps reach the model with their undo steps
// and refresh request, bad ones raise the product's alert, and dumps go into bank slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "PlugTestModel.h"
#include "PlugTestSupport.h"
#include "RackDumpTestModel.h"
#include "device/DeviceEditor.h"
#include "device/SysexReceiver.h"
#include "rack/DummyPlug.h"
#include "rack/Plug.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"
#include "rack/RackSysex.h"
#include "support/DumpMessageBody.h"
#include "support/HeadlessEditor.h"

namespace {

using namespace tobrace;
using namespace rack_dump_test;
using plugtest::makeTestPlug;
using plugtest::PlugTest;
using plugtest::takeAlerts;
using Bytes = std::vector<std::uint8_t>;

constexpr SysexHeader kDevice{0, 0};
const TestInsertFXMapping kMapping;

// A Sound of two layers and no insert effect, addressed to program 5 of bank 3.
EffectTestModel soundModel() {
    EffectTestModel model = rackModel(23);
    model.plain[kSoundNumLayers] = 2;
    model.plain[kSFXInsertFXAlgo] = -1;
    model.plain[kSoundDumpProg] = 5;
    model.plain[kSoundDumpBank] = 3;
    return model;
}

Bytes soundDump(const EffectTestModel& model) {
    Bytes bytes;
    buildSoundDump(bytes, kDevice, model, kMapping, PreservedDumpBytes{});
    return bytes;
}

TEST_F(PlugTest, AReceivedSystemDumpIsOneUndoStepWithTheDumpMarkers) {
    auto plug = makeTestPlug();
    const EffectTestModel model = rackModel(5);
    Bytes dump;
    buildSystemDump(dump, kDevice, model);
    const std::vector<UndoEntry> before = plug->undoEntries();

    EXPECT_TRUE(plug->receiveSysex(dump.data(), dump.size()));
    for (std::int32_t id : {kSysPBDownRange, kSysPBUpRange, kSysTempo, kSysSysexID})
        EXPECT_EQ(plug->getParameterPlain(id), model.plain[id]) << id;
    const std::vector<UndoEntry> after = plug->undoEntries();
    ASSERT_GE(after.size(), before.size() + 4);
    const auto at = [&](std::size_t i) { return after[before.size() + i].index; };
    EXPECT_EQ(at(0), UndoEntry::kGroupOpen);
    EXPECT_EQ(at(1), UndoEntry::kDumpOpen);
    EXPECT_EQ(after[after.size() - 2].index, UndoEntry::kDumpClose);
    EXPECT_EQ(after.back().index, UndoEntry::kGroupClose);

    // The same values again change nothing: the step leaves no trace.
    plug->receiveSysex(dump.data(), dump.size());
    EXPECT_EQ(plug->undoEntries(), after);
}

TEST_F(PlugTest, AReceivedSoundReplacesTheSoundAndAsksTheEditorForARefresh) {
    auto plug = makeTestPlug();
    const EffectTestModel model = soundModel();
    const Bytes dump = soundDump(model);
    HeadlessEditor& editor = headlessEditor(*plug);
    editor.bankListsChanged.testAndClear();
    editor.linkDisplayChanged.testAndClear();

    EXPECT_TRUE(plug->receiveSysex(dump.data(), dump.size()));
    EXPECT_EQ(plug->getParameterPlain(kSoundNumLayers), 2.0f);
    EXPECT_EQ(std::string(plug->getSoundName()), model.names.at(kSoundName));
    EXPECT_EQ(std::string(plug->getLayerName(1)), model.names.at(kLayer1Name + 1));
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpProg), 5.0f);
    EXPECT_EQ(plug->getParameterPlain(kSoundDumpBank), 3.0f);
    // The editor refreshes its bank lists and link marks and is told the names, waveforms and
    // insert-effect link anew.
    EXPECT_TRUE(editor.bankListsChanged.isSet());
    EXPECT_TRUE(editor.linkDisplayChanged.isSet());
    for (std::int32_t tag : {std::int32_t{kSoundName}, std::int32_t{kPerformanceName},
                             std::int32_t{kDrumKitName}, std::int32_t{kLayer1Name + 1}})
        EXPECT_EQ(editor.shownValue(tag), 0.0f) << tag;
    EXPECT_EQ(editor.shownValue(kLayer1Waveform + 1),
              static_cast<float>(plug->getLayerWaveform(1).code()));
    EXPECT_EQ(editor.shownValue(kGUILinkIFX), plug->isInsertFXLinked() ? 1.0f : 0.0f);
    EXPECT_FALSE(plug->isApplyingDump());
}

TEST_F(PlugTest, ABadChecksumRaisesTheProductsAlertAndChangesNothing) {
    auto plug = makeTestPlug();
    Bytes dump = soundDump(soundModel());
    dump[dump.size() - 3] ^= 0x01;
    takeAlerts();
    const std::vector<UndoEntry> undo = plug->undoEntries();
    const float layers = plug->getParameterPlain(kSoundNumLayers);

    EXPECT_TRUE(plug->receiveSysex(dump.data(), dump.size()));
    const auto alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Tobrace");
    EXPECT_EQ(alerts[0].second, "Error receiving sysex data, invalid checksum.");
    EXPECT_EQ(plug->undoEntries(), undo);
    EXPECT_EQ(plug->getParameterPlain(kSoundNumLayers), layers);
    EXPECT_STREQ(plug->getSoundName(), "New Sound");

    // A device error report raises its own.
    const Bytes rejected = {0xF0, 0x0F, 0x09, 0x00, 0x00, 0x7F, 0x01, 0xF7};
    EXPECT_TRUE(plug->receiveSysex(rejected.data(), rejected.size()));
    const auto errors = takeAlerts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].second, "Error: hardware rejected SysEx message.");
}

TEST_F(PlugTest, DumpsGoIntoATargetBankWithoutTouchingTheModel) {
    auto plug = makeTestPlug();
    const EffectTestModel model = soundModel();
    const Bytes sound = soundDump(model);
    EffectTestModel performanceSource = rackModel(31);
    performanceSource.plain[kFXInsertFXAlgo] = -1;
    performanceSource.plain[kPerfDumpUseBankProg] = 1;
    performanceSource.plain[kPerfDumpBank] = 6;
    performanceSource.plain[kPerfDumpProg] = 7;
    Bytes performance;
    buildPerformanceDump(performance, kDevice, performanceSource, kMapping, PreservedDumpBytes{});

    Bank bank(97, "Card");
    const Bytes both = [&] {
        Bytes all = sound;
        all.insert(all.end(), performance.begin(), performance.end());
        return all;
    }();
    EXPECT_TRUE(plug->receiveSysex(both.data(), both.size(), -1, &bank));

    const BankSound& slot = bank.sounds[5];
    EXPECT_EQ(slot.name, model.names.at(kSoundName));
    EXPECT_EQ(slot.layers, 2);
    EXPECT_FALSE(slot.hasFX);
    EXPECT_EQ(slot.bank, 97);
    ASSERT_EQ(slot.data.size(), sound.size());
    EXPECT_EQ(slot.data[7], 5);
    EXPECT_EQ(slot.data[8], 97);

    const BankPerformance& p = bank.performances[7];
    EXPECT_EQ(p.name, performanceSource.names.at(kPerformanceName));
    ASSERT_EQ(p.data.size(), performance.size());
    EXPECT_EQ(p.data[7], (97 % 4) * 32 + 7);
    EXPECT_EQ(p.data[8], 97 / 4);

    EXPECT_STREQ(plug->getSoundName(), "New Sound");
    EXPECT_STREQ(plug->getPerformanceName(), "New Performance");
}

TEST_F(PlugTest, InsertEffectParameterMessagesApplyOnlyFromAFileReadWithAKind) {
    auto plug = makeTestPlug();
    Bytes message;
    appendParameterMessage(message, kDevice, SysexTarget{2, 127, 127, 0, 0, 0}, 720, 1, 7);
    const float before = plug->getParameterPlain(kFXModSource);
    ASSERT_NE(before, 7.0f);
    plug->receiveSysex(message.data(), message.size());
    EXPECT_EQ(plug->getParameterPlain(kFXModSource), before);
    plug->receiveSysex(message.data(), message.size(), kObjectPerformance);
    EXPECT_EQ(plug->getParameterPlain(kFXModSource), 7.0f);
}

// ---- Sound-bank records --------------------------------------------------------------------

// Record bodies as the product's own writers make them.
struct SoundBankRecords {
    Bytes sound, drumKit, performance;
};

SoundBankRecords soundBankRecords() {
    DummyPlug source;
    source.setNameValue(kSoundName, "BANK PAD");
    source.setParameterPlain(kSoundNumLayers, 3, false);
    source.setNameValue(kDrumKitName, "BANK KIT");
    source.setParameterPlain(kDrumKitFinderCat, 12, false);
    // A kit of its own slot carries its name and category (the edit kit's are fixed).
    source.setParameterPlain(kDrumKitDumpUseBankProg, 1, false);
    source.setParameterPlain(kDrumKitDumpBank, 11, false);
    source.setParameterPlain(kDrumKitDumpProg, 4, false);
    source.setParameterPlain(kDrumKey1Prog + 6 * 4, 77, false);
    source.setNameValue(kPerformanceName, "BANK PERF");
    Bytes sound, drumKit, performance;
    source.buildSoundDump(sound);
    source.buildDrumKitDump(drumKit);
    source.buildPerformanceDump(performance);
    return {testsupport::bodyOfDump(sound), testsupport::bodyOfDump(drumKit),
            testsupport::bodyOfDump(performance)};
}

std::string stateOf(Plug& plug) {
    void* data = nullptr;
    const VstInt32 size = plug.getChunk(&data, false);
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// What the editor's sound-bank import relies on: each record lands in the scratch model as the
// object it is, from the user bank's slot of its program (a sound comes back whole from the
// model's own writer).
TEST_F(PlugTest, ASoundBankRecordLandsAsTheSoundOrDrumKitItIs) {
    const SoundBankRecords records = soundBankRecords();
    ASSERT_FALSE(records.sound.empty());
    ASSERT_FALSE(records.drumKit.empty());

    {
        DummyPlug scratch;
        EXPECT_EQ(scratch.importSoundBankRecord(records.sound.data(), records.sound.size(), 9),
                  kObjectSound);
        EXPECT_STREQ(scratch.getSoundName(), "BANK PAD");
        EXPECT_EQ(scratch.getParameterPlain(kSoundNumLayers), 3.0f);
        EXPECT_EQ(scratch.getParameterPlain(kSoundDumpProg), 9.0f);
        EXPECT_EQ(scratch.getParameterPlain(kSoundDumpBank), 1.0f);
        EXPECT_STREQ(scratch.getDrumKitName(), "New Drum Kit");
        Bytes rebuilt;
        scratch.buildSoundDump(rebuilt);
        EXPECT_EQ(testsupport::bodyOfDump(rebuilt), records.sound);
    }
    {
        DummyPlug scratch;
        EXPECT_EQ(scratch.importSoundBankRecord(records.drumKit.data(), records.drumKit.size(), 4),
                  kObjectDrumKit);
        EXPECT_STREQ(scratch.getDrumKitName(), "BANK KIT");
        EXPECT_EQ(scratch.getParameterPlain(kDrumKitFinderCat), 12.0f);
        EXPECT_EQ(scratch.getParameterPlain(kDrumKitDumpProg), 4.0f);
        EXPECT_EQ(scratch.getParameterPlain(kDrumKitDumpBank), 1.0f);
        EXPECT_EQ(scratch.getParameterPlain(kDrumKey1Prog + 6 * 4), 77.0f);
        EXPECT_STREQ(scratch.getSoundName(), "New Sound");
    }
}

// A record that is not a whole Sound or Drum Kit body is refused before anything is applied: no
// value, name, address or undo history of the model changes.
TEST_F(PlugTest, ABadSoundBankRecordIsRefusedAndChangesNothing) {
    const SoundBankRecords records = soundBankRecords();
    const auto cut = [](const Bytes& record, std::size_t size) {
        return Bytes(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(size));
    };
    Bytes longerThanItsLength = records.sound;
    longerThanItsLength.push_back(0);
    Bytes foreignTag = records.drumKit;
    foreignTag[4] = 'X';
    const Bytes noise = {0x00, 0x00, 0x00, 0x0C, 'J', 'U', 'N', 'K', 1, 2, 3, 4};
    struct Case {
        const char* what;
        Bytes record;
        int program;
    };
    const Case cases[] = {
        {"a sound cut short", cut(records.sound, records.sound.size() - 1), 9},
        {"a sound cut to its length field", cut(records.sound, 4), 9},
        {"a drum kit cut short", cut(records.drumKit, 300), 4},
        {"a sound with bytes past its length", longerThanItsLength, 9},
        {"a drum kit chunk of another tag", foreignTag, 4},
        {"a performance", records.performance, 9},
        {"a foreign record", noise, 9},
        {"nothing", {}, 9},
        {"a whole sound for a program past 127", records.sound, 128},
        {"a whole drum kit for a negative program", records.drumKit, -1},
    };

    auto plug = makeTestPlug();
    plug->clearUndoHistory();
    plug->setParameterWithEdit(kSoundNumLayers, plug->plainToNormalized(kSoundNumLayers, 5), false);
    const std::vector<UndoEntry> undo = plug->undoEntries();
    ASSERT_FALSE(undo.empty());
    const std::string state = stateOf(*plug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plug->importSoundBankRecord(c.record.data(), c.record.size(), c.program),
                  kSysexNoKind);
        EXPECT_EQ(stateOf(*plug), state);
        EXPECT_EQ(plug->undoEntries(), undo);
    }
    EXPECT_EQ(plug->importSoundBankRecord(nullptr, 12, 0), kSysexNoKind);
    EXPECT_EQ(stateOf(*plug), state);
}

// ---- Replies without a body ------------------------------------------------------------------

// A stream a fuzzer found: stray bytes, two "object missing" reports, and an ACK whose message goes
// on with a performance dump's type, kind, address and a 7-byte body (twice, the second time
// without its F0).
const std::uint8_t kBytesAfterAnAck[] = {
    0x08, 0x39, 0x1A, 0x05, 0x6F, 0x64, 0x15, 0x53, 0x05, 0x5A, 0x03, 0xF7, 0xF0, 0x0F, 0x09, 0x00,
    0x05, 0x7F, 0x43, 0xF7, 0xF0, 0x0F, 0x09, 0x00, 0x00, 0x42, 0x02, 0x02, 0x41, 0x00, 0x07, 0x00,
    0x00, 0x00, 0x00, 0x3A, 0x0C, 0x49, 0x02, 0x05, 0x00, 0x4A, 0x39, 0x7B, 0x04, 0x18, 0x03, 0xF7,
    0x08, 0x39, 0x1A, 0x05, 0x6F, 0x64, 0x15, 0x53, 0x05, 0x5A, 0x03, 0xF7, 0xF0, 0x0F, 0x09, 0x00,
    0x05, 0x7F, 0x43, 0xF7, 0xF0, 0x0F, 0x03, 0xF7, 0xF0, 0x0F, 0x09, 0x00, 0x05, 0x7F, 0x43, 0xF7,
    0x09, 0x00, 0x00, 0x02, 0x02, 0x41, 0x00, 0x07, 0x00, 0x32, 0x00, 0x00, 0x3A, 0x0C, 0x00, 0x49,
    0x02, 0x05, 0x00, 0x4A, 0x39, 0x7B, 0x04, 0x18, 0x03, 0xF7};

// Only more replies may follow an ACK or NAK in its message. Read on as another type byte, a dump
// there once became one whose stored copy held nothing but its F7, and storing it into a slot
// wrote the type and address bytes past that copy's end.
TEST_F(PlugTest, WhatFollowsAnAckOrNakBeforeTheNextMessageIsNeitherStoredNorApplied) {
    DummyPlug source;
    source.setNameValue(kPerformanceName, "AFTER THE REPLY");
    source.setParameterPlain(kPerfDumpUseBankProg, 1, false);
    source.setParameterPlain(kPerfDumpBank, 2, false);
    source.setParameterPlain(kPerfDumpProg, 1, false);
    Bytes performance;
    source.buildPerformanceDump(performance);
    ASSERT_GT(performance.size(), 9u);
    // The reply's header and type byte, then the dump from its own type byte on.
    const auto behindReply = [&](std::uint8_t reply) {
        Bytes bytes = {0xF0, 0x0F, 0x09, 0x00, 0x00, reply};
        bytes.insert(bytes.end(), performance.begin() + 5, performance.end());
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"the fuzzer's stream", Bytes(std::begin(kBytesAfterAnAck), std::end(kBytesAfterAnAck))},
        {"a whole performance body after an ACK", behindReply(kSysexAck)},
        {"a whole performance body after a NAK", behindReply(kSysexNak)},
    };

    auto plug = makeTestPlug();
    const std::string state = stateOf(*plug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bank bank(97, "Card");
        plug->receiveSysex(c.bytes.data(), c.bytes.size(), -1, &bank);
        EXPECT_EQ(bank, Bank(97, "Card"));
        plug->receiveSysex(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(stateOf(*plug), state);

        // The next message is read as usual.
        Bytes then = c.bytes;
        then.insert(then.end(), performance.begin(), performance.end());
        plug->receiveSysex(then.data(), then.size(), -1, &bank);
        EXPECT_EQ(bank.performances[1].name, "AFTER THE REPLY");
        EXPECT_EQ(bank.performances[1].data.size(), performance.size());
    }
    takeAlerts();  // the stream's "object missing" reports, outside a bank request
}

}  // namespace
