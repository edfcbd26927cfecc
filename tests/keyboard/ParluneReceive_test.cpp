// The keyboard's SysEx receiver: replies for the sender, dumps and link containers into the
// model, effect-file parameter messages into the kit's or the sound's insert effect, bad
// checksums, bank requests and the copy of user-bank dumps into the bank list.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ParluneDumpTestSupport.h"
#include "ParluneTestSupport.h"
#include "core/QorGlobalPreferences.h"
#include "device/Banks.h"
#include "keyboard/ParluneBanks.h"
#include "tests/device/RecordingSysexTarget.h"

namespace {

using namespace parlune;
using namespace parlune_dump_test;
using plugtest::takeAlerts;

// Joins messages end to end in the order given, so that one receiveSysex call has several to read.
// The order matters to the tests that put a links container before or after its sound.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// ---- Replies -----------------------------------------------------------------------------------

TEST(ParluneReceiver, RepliesReleaseTheSenderOnlyWithTheHandshakeOn) {
    // The two replies differ in their sixth byte alone: 0x42 is the ACK, 0x45 the NAK.
    const Bytes ack = {0xF0, 0x0F, 0x09, 0x02, 0x10, 0x42, 0xF7};
    const Bytes nak = {0xF0, 0x0F, 0x09, 0x02, 0x10, 0x45, 0xF7};
    for (const bool handshake : {false, true}) {
        // A fresh model per pass keeps a wake left pending by one setting from being counted in
        // the next.
        ModelPlug plug;
        plug.setHandshake(handshake);
        EXPECT_TRUE(plug.receiveSysex(ack.data(), ack.size())) << handshake;
        EXPECT_FALSE(plug.sysexSender().waitingForHandshake());
        // Checked before the NAK goes in, so that a wake found afterwards can have come from the
        // NAK alone.
        EXPECT_FALSE(plug.sysexSender().wakePending()) << handshake;
        // NAK makes the sender go round again (it sends the message once more).
        EXPECT_TRUE(plug.receiveSysex(nak.data(), nak.size())) << handshake;
        // With the handshake off the NAK is still taken as a device message (the call returns
        // true) but wakes nothing.
        EXPECT_EQ(plug.sysexSender().wakePending(), handshake);
    }
}

TEST(ParluneReceiver, OnlyTheFamilysModelsAreDeviceMessages) {
    ModelPlug plug;
    // The fourth byte carries the model. The list skips 3, which is tried separately below and
    // must be turned down.
    for (const std::uint8_t model : {0, 1, 2, 4}) {
        const Bytes ack = {0xF0, 0x0F, 0x09, model, 0x00, 0x42, 0xF7};
        EXPECT_TRUE(plug.receiveSysex(ack.data(), ack.size())) << int{model};
    }
    const Bytes model3 = {0xF0, 0x0F, 0x09, 0x03, 0x00, 0x42, 0xF7};
    EXPECT_FALSE(plug.receiveSysex(model3.data(), model3.size()));
    // A null buffer with a length and a real buffer of length 0 both give false. The first would
    // crash if the pointer were read before being checked.
    EXPECT_FALSE(plug.receiveSysex(nullptr, 7));
    EXPECT_FALSE(plug.receiveSysex(model3.data(), 0));
}

// ---- Dumps -------------------------------------------------------------------------------------

TEST(ParluneReceiver, ADumpOfAnotherKindThanAskedIsIgnoredButIsADeviceMessage) {
    std::mt19937 random(1);
    ModelPlug source;
    randomizeSound(source, 4, -1, random);
    const Bytes sound = dumpMessage(kObjectSound, 1, 3, soundBody(source));
    ModelPlug plug;
    const Bytes before = soundBody(plug);

    // The third argument is the kind of dump being waited for. A sound arriving while a kit is
    // expected returns true, because it is a device message, yet leaves the model's sound as it
    // was. A result of -1 from firstDifference means that the two bodies agree.
    EXPECT_TRUE(plug.receiveSysex(sound.data(), sound.size(), kObjectDrumKit));
    EXPECT_EQ(firstDifference(soundBody(plug), before), -1);
    EXPECT_TRUE(plug.receiveSysex(sound.data(), sound.size(), kObjectSound));
    EXPECT_EQ(firstDifference(soundBody(plug), soundBody(source)), -1);
}

TEST(ParluneReceiver, ADumpWithoutItsClosingByteIsStillApplied) {
    std::mt19937 random(2);
    ModelPlug source;
    randomizeDrumKit(source, randomAlgorithm(random), random);
    Bytes kit = dumpMessage(kObjectDrumKit, 2, 9, drumKitBody(source, true));
    // Takes off the closing 0xF7 and nothing else, so the body and its checksum still arrive
    // complete.
    kit.pop_back();
    ModelPlug plug;
    EXPECT_TRUE(plug.receiveSysex(kit.data(), kit.size()));
    EXPECT_EQ(firstDifference(drumKitBody(plug, true), drumKitBody(source, true)), -1);
    // The slot in the message's address, bank 2 program 9, is taken over by the model along with
    // the kit.
    EXPECT_EQ(plug.plain(kDrumKitDumpBank), 2.0f);
    EXPECT_EQ(plug.plain(kDrumKitDumpProg), 9.0f);
    EXPECT_EQ(plug.plain(kDrumKitDumpUseBankProg), 2.0f);
}

TEST(ParluneReceiver, TheModelsOwnDumpsComeBackWhole) {
    std::mt19937 random(9);
    // The rounds vary what the dumps hold. The sound has 1, 6, 11 and 16 layers (1 + round * 5).
    // The kit gets an insert algorithm in rounds 0 and 2 and -1 in rounds 1 and 3, and the sound
    // gets -1 in round 3 alone.
    for (int round = 0; round < 4; ++round) {
        ModelPlug source;
        randomizeSystem(source, random);
        randomizeDrumKit(source, round % 2 ? -1 : randomAlgorithm(random), random);
        randomizeSound(source, 1 + round * 5, round == 3 ? -1 : randomAlgorithm(random), random);
        // Key 1 plays through the kit's insert effect, so that it goes with the kit.
        source.setPlain(kDrumKey1FXBus, 1);
        source.setPlain(kDrumKey1Bank, 3);
        source.setPlain(kDrumKey1Prog, 5);
        source.setPlain(kDrumKitDumpUseBankProg, 2);
        source.setPlain(kDrumKitDumpBank, 2);
        source.setPlain(kDrumKitDumpProg, 30 + round);
        source.setPlain(kSoundDumpBank, 1);
        source.setPlain(kSoundDumpProg, 60 + round);
        // Links one layer parameter id in seven, so the container has both linked and unlinked
        // parameters to carry.
        for (std::int32_t id = kLayer1UseLayer; id <= kLayer16LFOTimebase; id += 7)
            source.setParamLinked(id, true);
        Bytes system, kit, sound, links;
        source.buildSystemDump(system);
        source.buildDrumKitDump(kit);
        source.buildSoundDump(sound);
        source.buildSoundLinksMessage(links);
        // The links go last because a sound dump read after them would clear them.
        const Bytes all = join({system, kit, sound, links});

        ModelPlug plug;
        EXPECT_TRUE(plug.receiveSysex(all.data(), all.size()));
        Bytes again;
        plug.buildSystemDump(again);
        EXPECT_EQ(firstDifference(again, system), -1) << round;
        // The links builder appends to its buffer instead of replacing it, so the buffer is
        // emptied before each build and one message is compared at a time.
        again.clear();
        plug.buildDrumKitDump(again);
        EXPECT_EQ(firstDifference(again, kit), -1) << round;
        again.clear();
        plug.buildSoundDump(again);
        EXPECT_EQ(firstDifference(again, sound), -1) << round;
        again.clear();
        plug.buildSoundLinksMessage(again);
        EXPECT_EQ(again, links) << round;
    }
}

TEST(ParluneReceiver, ASystemDumpArrivesAsOneUndoStep) {
    std::mt19937 random(3);
    ModelPlug source;
    randomizeSystem(source, random);
    Bytes message;
    // The body behind data() is a temporary that lives until this call returns, so the pointer
    // stays valid for the append. The second systemBody call supplies just the length and must
    // give the same size as the first.
    appendDumpMessage(message, {2, 0}, objectAddress(kObjectSystem, 0, 0),
                      systemBody(source).data(), systemBody(source).size());
    ModelPlug plug;
    // A sound is being waited for, yet the system dump is applied. The kind filter that drops a
    // sound when a kit is expected does not hold back system dumps.
    EXPECT_TRUE(plug.receiveSysex(message.data(), message.size(), kObjectSound));
    EXPECT_EQ(firstDifference(systemBody(plug), systemBody(source)), -1);
    ASSERT_FALSE(plug.undoEntries().empty());
    // A group close as the last undo entry shows that the dump's many parameter changes were
    // bracketed together.
    EXPECT_EQ(plug.undoEntries().back().index, UndoEntry::kGroupClose);
}

TEST(ParluneReceiver, TwoMessagesInOneBufferAreReadInTheirOrder) {
    std::mt19937 random(4);
    ModelPlug source;
    randomizeSound(source, 3, -1, random);
    // Adding kLayerParamCount to a layer 1 id gives the same parameter of layer 2. The explicit
    // std::int32_t makes both elements one type, which the braced list needs.
    for (std::int32_t id : {std::int32_t{kLayer1Vol}, kLayer1Pan + kLayerParamCount})
        source.setParamLinked(id, true);
    const Bytes dump = dumpMessage(kObjectSound, 2, 5, soundBody(source));
    // Set before linksMessage runs, so that the container is built with the same slot as the dump
    // above, bank 2 program 5.
    source.setPlain(kSoundDumpBank, 2);
    source.setPlain(kSoundDumpProg, 5);
    const Bytes links = linksMessage(source);

    // The usual order, the container after its sound: both reach the model.
    ModelPlug plug;
    const Bytes both = join({dump, links});
    EXPECT_TRUE(plug.receiveSysex(both.data(), both.size()));
    EXPECT_EQ(firstDifference(soundBody(plug), soundBody(source)), -1);
    EXPECT_TRUE(plug.isParamLinked(kLayer1Vol));
    EXPECT_TRUE(plug.isParamLinked(kLayer1Pan + kLayerParamCount));

    // A container before the dump is read first: the sound that follows clears its links.
    ModelPlug other;
    const Bytes reversed = join({links, dump});
    EXPECT_TRUE(other.receiveSysex(reversed.data(), reversed.size()));
    EXPECT_EQ(firstDifference(soundBody(other), soundBody(source)), -1);
    EXPECT_FALSE(other.isParamLinked(kLayer1Vol));
}

TEST(ParluneReceiver, ABadChecksumAlertsAndChangesNothing) {
    std::mt19937 random(5);
    ModelPlug source;
    randomizeSound(source, 2, -1, random);
    Bytes dump = dumpMessage(kObjectSound, 2, 7, soundBody(source));
    // Flips one bit near the end. The length and the closing byte stay right, so the checksum is
    // what fails.
    dump[dump.size() - 3] ^= 0x01;
    ModelPlug plug;
    plug.setPlain(kSysBaseChan, 3);  // an undo entry the dump must not clear
    const auto undo = plug.undoEntries();
    const Bytes before = soundBody(plug);
    // Empties the alert queue, so that the single alert expected below belongs to this dump.
    takeAlerts();

    EXPECT_TRUE(plug.receiveSysex(dump.data(), dump.size()));
    const auto alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Parlune");
    EXPECT_EQ(alerts[0].second, "Error receiving sysex data, invalid checksum.");
    EXPECT_EQ(firstDifference(soundBody(plug), before), -1);
    EXPECT_EQ(plug.undoEntries(), undo);
    // The refused dump's slot, bank 2 program 7, is not taken over either. This relies on a fresh
    // model holding other values there.
    EXPECT_NE(plug.plain(kSoundDumpBank), 2.0f);
    EXPECT_NE(plug.plain(kSoundDumpProg), 7.0f);
}

TEST(ParluneReceiver, DumpsGoIntoATargetBankWithoutTouchingTheModel) {
    std::mt19937 random(6);
    ModelPlug source;
    randomizeSound(source, 6, randomAlgorithm(random), random);
    source.setName(kSoundName, "Into Slot");
    randomizeDrumKit(source, -1, random);
    source.setName(kDrumKitName, "Kit Slot");
    const Bytes sound = dumpMessage(kObjectSound, 1, 3, soundBody(source));
    const Bytes kit = dumpMessage(kObjectDrumKit, 1, 4, drumKitBody(source, false));
    const Bytes all = join({sound, kit});

    ModelPlug plug;
    const Bytes before = soundBody(plug);
    // The bank is number 2 while both messages are addressed to bank 1. The program number alone
    // picks the slot: 3 for the sound, 4 for the kit.
    Bank bank(2, "RAM002");
    // The kind -1 lets both the sound and the kit through in one call.
    EXPECT_TRUE(plug.receiveSysex(all.data(), all.size(), -1, &bank));
    EXPECT_EQ(firstDifference(soundBody(plug), before), -1);
    EXPECT_EQ(bank.sounds[3].name, "Into Slot");
    EXPECT_EQ(bank.sounds[3].layers, 6);
    EXPECT_FALSE(bank.sounds[3].isDrumKit);
    EXPECT_EQ(bank.sounds[4].name, "Kit Slot");
    EXPECT_TRUE(bank.sounds[4].isDrumKit);
    // Stops the test here if the stored message is too short for the byte reads below.
    ASSERT_GT(bank.sounds[4].data.size(), 9u);
    EXPECT_EQ(bank.sounds[4].data[8], 2);  // the bank's own number
    EXPECT_EQ(bank.sounds[4].data[6], kObjectDrumKit);
}

// ---- Parameter messages of effect files
// ----------------------------------------------------------

Bytes parameterMessage(std::int32_t address, int width, std::int64_t value) {
    Bytes message;
    appendParameterMessage(message, {2, 0}, SysexTarget{0x02, 0, 0, 0, 0, 0}, address, width,
                           value);
    return message;
}

// Gives the device address of a kit effect parameter. These tests address their messages with kit
// ids even where the value should land in the sound. The id must be in the map, as the lookup's
// result is used unchecked.
std::int32_t addressOf(std::int32_t kitId) {
    return drumKitFXParamMap.field(kitId)->offset;
}

TEST(ParluneReceiver, EffectFileMessagesGoToTheKitOrTheSoundNeverFromTheDevice) {
    const Bytes chorus = parameterMessage(addressOf(kKFXChorusMix), 2, 55);
    struct Case {
        int kind;
        float kitChorus;
        float soundChorus;
    };
    // The same message is sent with four kinds. Sound and kit each take the 55 into their own
    // effect and leave the other at 0; with -1 or the system kind neither changes, though the call
    // still returns true.
    for (const Case& c : {Case{-1, 0, 0}, Case{kObjectSound, 0, 55}, Case{kObjectDrumKit, 55, 0},
                          Case{kObjectSystem, 0, 0}}) {
        ModelPlug plug;
        plug.setPlain(kKFXChorusMix, 0);
        plug.setPlain(kSFXChorusMix, 0);
        EXPECT_TRUE(plug.receiveSysex(chorus.data(), chorus.size(), c.kind));
        EXPECT_EQ(plug.plain(kKFXChorusMix), c.kitChorus) << c.kind;
        EXPECT_EQ(plug.plain(kSFXChorusMix), c.soundChorus) << c.kind;
    }
}

TEST(ParluneReceiver, EffectFileMessagesReadAlgorithmsAndSlotsAsDumpsDo) {
    ModelPlug plug;
    // The algorithm comes by its device identifier.
    const int algorithm = 5;
    const InsertFXDeviceColumns& columns = insertFXDeviceColumns[algorithm];
    // The identifier is sent as one value, the high part shifted up 16 bits: a high part of 1 and
    // a low part of 2 would give 0x00010002.
    const Bytes algo =
        parameterMessage(addressOf(kKFXInsertFXAlgo), 4,
                         (std::int64_t{columns.identifierHigh} << 16) | columns.identifierLow);
    // An ASSERT, because the slot message below is read through the algorithm set here.
    ASSERT_TRUE(plug.receiveSysex(algo.data(), algo.size(), kObjectSound));
    EXPECT_EQ(plug.plain(kSFXInsertFXAlgo), static_cast<float>(algorithm));

    // A slot's value lands on the parameter kept in that slot, through its range.
    const InsertFXBlockMapping mapping(plug.soundBlock());
    const InsertFXSlotLayout layout = insertFXSlotLayout(mapping, algorithm);
    ASSERT_GT(layout.parameterCount, 1);
    // Uses the algorithm's last parameter. With more than one parameter, j is at least 1, so a
    // receiver that stored everything in the first one would fail.
    const int j = layout.parameterCount - 1;
    const int slot = insertFXSlotOfParameter(layout, j);
    const std::int32_t raw = mapping.deviceValue(algorithm, j, 0.75);
    // The message is addressed by slot, while the result is read back by parameter index j. The
    // two numberings need not agree.
    const Bytes parameter = parameterMessage(addressOf(kKFXInsertFXParam1 + slot), 2, raw);
    ASSERT_TRUE(plug.receiveSysex(parameter.data(), parameter.size(), kObjectSound));
    // Compared with the value converted back from raw, not with 0.75, since turning it into a
    // whole device number may round it.
    EXPECT_NEAR(plug.getParameter(kSFXInsertFXParam1 + j),
                mapping.normalizedValue(algorithm, j, raw), 1e-6);
    // The kit's effect stays as it was.
    EXPECT_EQ(plug.plain(kKFXInsertFXAlgo), -1.0f);
}

// ---- Bank requests and the bank list
// -------------------------------------------------------------

TEST(ParluneReceiver, ABadChecksumDuringABankRequestSkipsThatSlotAndKeepsTheHistory) {
    std::mt19937 random(7);
    ModelPlug source;
    randomizeSound(source, 2, -1, random);
    Bytes bad = dumpMessage(kObjectSound, 2, 4, soundBody(source));
    bad[bad.size() - 3] ^= 0x01;

    Bank bank(2, "RAM002");
    BankUpdateRequest request;
    request.sounds = {4, 5, 6};
    testsupport::RecordingSysexTarget target;
    // Places the transfer at the first requested sound, slot 4, which is also the slot the damaged
    // dump is addressed to.
    target.transfer = testsupport::transferAt(&bank, &request, 0, 0);
    SysexReceiver receiver(keyboardSysexReceiverProduct(), target);
    EXPECT_TRUE(receiver.receive(bad.data(), bad.size()));
    const std::vector<std::string> expected = {std::string("alert ") + kSysexChecksumAlert,
                                               "advance sound"};
    EXPECT_EQ(target.events, expected);  // nothing applied, no "undo clear"
    // Position 1 in the request is slot 5, so the transfer moves on instead of waiting for slot 4
    // again.
    EXPECT_EQ(target.transfer->soundPosition, 1u);
    EXPECT_TRUE(bank.sounds[4].data.empty());
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F in the same
// suite, and ParluneReceiver is already used with TEST.
class ParluneReceiverBanks : public plugtest::ParlunePlugTest {};

TEST_F(ParluneReceiverBanks, SyncEditorDumpsKeepsOnlyTheUserBanksDumps) {
    // Set before the plug is made; the ASSERT below confirms that the instance has taken the
    // preference up.
    QorGlobalPreferences::instance(QorGlobalPreferences::kParluneKeyPath)
        .setString("Sync Editor Dumps", "On");
    auto plug = makePlug();
    ASSERT_TRUE(plug->isSyncEditorDumps());
    std::mt19937 random(8);
    ModelPlug source;
    randomizeDrumKit(source, -1, random);
    source.setName(kDrumKitName, "Synced Kit");
    const Bytes body = drumKitBody(source, false);

    const BankListPtr list = Banks::instance(kBankProduct).getList(plug->getDeviceId());
    ASSERT_TRUE(list);
    Bank* bank2 = nullptr;
    // Iterates by reference, so that bank2 points at the shared list's own bank and shows what the
    // receiver stores there later.
    for (Bank& bank : *list)
        if (bank.number == 2) bank2 = &bank;
    ASSERT_NE(bank2, nullptr);

    const Bytes user = dumpMessage(kObjectDrumKit, 2, 11, body);
    EXPECT_TRUE(plug->receiveSysex(user.data(), user.size()));
    EXPECT_EQ(bank2->sounds[11].name, "Synced Kit");
    EXPECT_TRUE(bank2->sounds[11].isDrumKit);
    EXPECT_STREQ(plug->getDrumKitName(), "Synced Kit");

    // Bank 96 is no bank of the keyboard's: the model takes the kit, the list keeps nothing.
    source.setName(kDrumKitName, "Card Kit");
    // Uses program 11 again, so a kit wrongly filed under bank 2 would overwrite "Synced Kit".
    const Bytes card = dumpMessage(kObjectDrumKit, 96, 11, drumKitBody(source, false));
    EXPECT_TRUE(plug->receiveSysex(card.data(), card.size()));
    EXPECT_STREQ(plug->getDrumKitName(), "Card Kit");
    EXPECT_EQ(bank2->sounds[11].name, "Synced Kit");
    // Searches the whole list, in case the kit was filed in some other bank or slot.
    for (const Bank& bank : *list)
        for (const BankSound& sound : bank.sounds) EXPECT_NE(sound.name, "Card Kit");
}

}  // namespace
