/*
 * Feeds byte streams to SysexReceiver and compares the calls it makes on a recording target with
 * expected lists. Helpers build valid messages, which the tests cut, patch or join; feed runs one
 * receiver over the result, in pieces if asked, and returns the recorded events and the combined
 * return value. A received object may end up in the model, in a target bank, in the requested slot
 * of a running bank transfer, or in the device's bank store as well as the model. Because feed
 * works on a copy of the target, stored data is checked through the bank pointers that the copies
 * share.
 */
#include "device/SysexReceiver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RecordingSysexTarget.h"
#include "core/GlobalPreferences.h"
#include "device/BankTestPlug.h"
#include "platform/Resources.h"
#include "rack/RackBanks.h"
#include "rack/RackSysexReceiver.h"
#include "support/TestEnvironment.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Events = std::vector<std::string>;
using testsupport::hexBytes;
using testsupport::RecordingSysexTarget;
using testsupport::transferAt;

// Rack-like (dumps 1-3, containers 1-2) and keyboard-like (dumps 1 and 3, containers 1, a bad
// checksum skips the requested slot) products with small limits.
constexpr SysexReceiverProduct kRackLike{
    .dumpKinds = sysexKindBit(1) | sysexKindBit(2) | sysexKindBit(3),
    .containerKinds = sysexKindBit(1) | sysexKindBit(2),
    .maxDumpBody = 64,
    .maxContainerText = 32,
    .checksumErrorSkipsRequestSlot = false,
    .isUserBank = [](int number) { return number == 1 || number > 95; },
};
// Kind 2 is in neither mask, so a Performance dump or container fed to this product has no effect.
constexpr SysexReceiverProduct kKeyboardLike{
    .dumpKinds = sysexKindBit(1) | sysexKindBit(3),
    .containerKinds = sysexKindBit(1),
    .maxDumpBody = 64,
    .maxContainerText = 32,
    .checksumErrorSkipsRequestSlot = true,
    .isUserBank = [](int number) { return number == 1 || number == 2; },
};

// The text as the target records it: "alert " in front of the receiver's own message.
const std::string kChecksumAlert = std::string("alert ") + kSysexChecksumAlert;
const std::string kRejectedAlert = std::string("alert ") + kSysexRejectedAlert;

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Takes the view's length, so no terminating zero is added; container appends its own.
Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A dump message with `body`; `type` 2, 65 or 67.
Bytes dump(int kind, int x, int y, std::string_view body, int type = kSysexDump, int id = 0) {
    Bytes message;
    appendDumpMessage(message, SysexHeader{0, static_cast<std::uint8_t>(id)},
                      SysexAddress{static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(x),
                                   static_cast<std::uint8_t>(y)},
                      reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    // The type is patched in after building; the checksum stays right, as it covers the body
    // alone.
    message[5] = static_cast<std::uint8_t>(type);
    return message;
}

// A link container of `kind` at X, Y carrying `text` and its terminating zero.
Bytes container(int kind, int x, int y, std::string_view text) {
    // A container has no device header: the tag follows F0 directly, then come type, kind, X and
    // Y, the length, the packed text, the checksum and F7.
    Bytes message = {kSysexStart};
    for (char c : kLinkContainerTag) message.push_back(static_cast<std::uint8_t>(c));
    message.insert(message.end(), {kLinkContainerType, static_cast<std::uint8_t>(kind),
                                   static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
    Bytes data = bytesOf(text);
    data.push_back(0);
    // The length goes in before packSysexData pads data in place: "{}" and its zero are 3 bytes
    // and must be announced as 3, not as the padded 4.
    appendPackedWord(message, static_cast<std::uint32_t>(data.size()));
    // The packing runs first, being an argument of the call, so the words are in message before
    // the checksum is appended.
    appendChecksum(message, packSysexData(message, data));
    message.push_back(kSysexEnd);
    return message;
}

// A device message without body: the header of device 5 and the given bytes, then F7.
Bytes reply(std::initializer_list<std::uint8_t> tail) {
    // These messages carry no length and no checksum, so the tail is the type byte and its
    // arguments as they stand.
    Bytes message = {0xF0, 0x0F, 0x09, 0x00, 0x05};
    message.insert(message.end(), tail);
    message.push_back(kSysexEnd);
    return message;
}

Bytes parameterMessage(std::int32_t address, int width, std::int64_t value) {
    Bytes message;
    appendParameterMessage(message, SysexHeader{0, 0}, SysexTarget{2, 127, 127, 0, 0, 0}, address,
                           width, value);
    return message;
}

// Must match the format of RecordingSysexTarget::applyObjectDump, since events are compared as
// text.
std::string objectEvent(int kind, int x, int y, std::string_view body) {
    return "object " + std::to_string(kind) + " " + std::to_string(x) + " " + std::to_string(y) +
           " " + hexBytes(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
}

// What an applied Sound, Performance or Drum Kit does around its parser.
Events appliedObject(int kind, int x, int y, std::string_view body) {
    // Echo is off and applying is on while the parser runs, and the refresh is requested before
    // either is restored. Comparing with this list fixes that order.
    return {"undo clear", "echo off", "applying on", objectEvent(kind, x, y, body),
            "refresh",    "echo on",  "applying off"};
}

struct Fed {
    Events events;
    // True once one of the receive calls has returned true.
    bool result = false;
};

// Feeds `bytes` to one receiver in pieces that end at the given offsets (and at the end).
Fed feed(const Bytes& bytes, const std::vector<std::size_t>& cuts = {},
         SysexReceiveOptions options = {}, const SysexReceiverProduct& product = kRackLike,
         RecordingSysexTarget target = {}) {
    // target came in by value, so the caller's events and transfer position stay as they were and
    // one prepared target serves several calls. The bank pointers in it still lead to the caller's
    // banks.
    SysexReceiver receiver(product, target, options);
    Fed fed;
    std::size_t from = 0;
    // Offsets must not fall and must stay within bytes. An offset of 0 or of the full size gives
    // an empty piece, which the receiver has to take too.
    std::vector<std::size_t> ends = cuts;
    ends.push_back(bytes.size());
    for (std::size_t to : ends) {
        // |= keeps an earlier true and, unlike a short-circuiting ||, still runs receive for the
        // later pieces.
        fed.result |= receiver.receive(bytes.data() + from, to - from);
        from = to;
    }
    fed.events = target.events;
    return fed;
}

// ---- Framing ------------------------------------------------------------------------------------

// Everything a stream may hold: good messages of every kind, stray bytes, a stray F7, a cut-off
// message, a corrupt one, replies and a name list.
Bytes mixedStream() {
    // Packed words and plain zero-terminated names alternate in this message, so a zero in the
    // middle does not mark its end. It leaves no event.
    Bytes nameList = {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x46, 0x01};
    appendPackedWord(nameList, 2);
    appendPackedWord(nameList, 0x00030102);
    nameList.insert(nameList.end(), {'A', 'b', 0});
    appendPackedWord(nameList, 0x00040000);
    nameList.insert(nameList.end(), {'C', 0, kSysexEnd});
    Bytes cut = dump(kObjectSound, 1, 1, "SND:Lost");
    // Takes away F7, both checksum bytes and the last three bytes of the second word; the F0 of
    // the reply that follows ends this message.
    cut.resize(cut.size() - 6);
    Bytes corrupt = dump(kObjectSound, 2, 1, "SND:Corrupt");
    // A byte with its top bit set in the packed body: the message is dropped there, before its
    // checksum could raise an alert.
    corrupt[14] = 0x85;
    return join({{0x00, 0x41, kSysexEnd, 0x7F},
                 dump(kObjectSound, 5, 1, "SND:Pad"),
                 container(kObjectSound, 5, 1, "{\"linkGroup\": 3}"),
                 reply({0x42}),
                 {0x12, 0x34},
                 dump(kObjectSystem, 0, 0, "GBL1 system"),
                 cut,
                 reply({0x45}),
                 corrupt,
                 dump(kObjectDrumKit, 0, 10, "KIT:Edit", kSysexDumpAlt67),
                 nameList,
                 reply({0x7F, 0x01}),
                 dump(kObjectPerformance, 127, 127, "PRF:Buffer", kSysexDumpAlt65),
                 {kSysexEnd, kSysexEnd}});
}

TEST(SysexReceiver, FeedingByteByByteOrInAnyTwoPiecesEqualsFeedingWhole) {
    const Bytes stream = mixedStream();
    // Without the handshake the replies in the stream would record no release, and their order
    // among the dumps would go unchecked.
    RecordingSysexTarget withHandshake;
    withHandshake.handshake = true;
    const Fed whole = feed(stream, {}, {}, kRackLike, withHandshake);

    // The cut-off and the corrupt Sound, the name list and the stray bytes add nothing. The reply
    // right behind the cut-off message still counts and gives "release wake".
    Events expected;
    const auto append = [&](const Events& events) {
        expected.insert(expected.end(), events.begin(), events.end());
    };
    append(appliedObject(kObjectSound, 5, 1, "SND:Pad"));
    expected.push_back("links 1 {\"linkGroup\": 3}");
    expected.push_back("release");
    // The vector made by bytesOf lives until the end of the full expression, so its data is still
    // valid inside hexBytes.
    append({"undo open", "echo off", "system " + hexBytes(bytesOf("GBL1 system").data(), 11),
            "echo on", "undo close"});
    expected.push_back("release wake");
    append(appliedObject(kObjectDrumKit, 0, 10, "KIT:Edit"));
    append({kRejectedAlert, "request rejected", "release"});
    append(appliedObject(kObjectPerformance, 127, 127, "PRF:Buffer"));
    EXPECT_EQ(whole.events, expected);
    EXPECT_TRUE(whole.result);

    std::vector<std::size_t> everyByte;
    // Cuts at 1 to size - 1 make each piece one byte long.
    for (std::size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(feed(stream, everyByte, {}, kRackLike, withHandshake).events, whole.events);
    // Both ends are included, so an empty first and an empty last piece are tried as well. The
    // assertion stops at the first cut that differs and names its offset.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut)
        ASSERT_EQ(feed(stream, {cut}, {}, kRackLike, withHandshake).events, whole.events) << cut;
}

TEST(SysexReceiver, AMessageSplitAcrossCallsIsHandledWhenItsLastByteArrives) {
    const Bytes message = dump(kObjectSound, 3, 1, "SND:Split");
    RecordingSysexTarget target;
    SysexReceiver receiver(kRackLike, target);
    EXPECT_TRUE(receiver.receive(message.data(), 9));  // up to Y: the type byte is in
    EXPECT_TRUE(target.events.empty());
    EXPECT_FALSE(receiver.idle());
    // The return value concerns the type byte alone: this piece completes the Sound and still
    // returns false, because the type came with the piece before.
    EXPECT_FALSE(receiver.receive(message.data() + 9, message.size() - 10));  // all but F7
    EXPECT_EQ(target.events, appliedObject(kObjectSound, 3, 1, "SND:Split"));

    // reset drops a message in progress.
    target.events.clear();
    // Byte 20 lies in the packed body, and the rest of the message has no F0 of its own, so after
    // reset it is passed over as stray bytes.
    receiver.receive(message.data(), 20);
    receiver.reset();
    receiver.receive(message.data() + 20, message.size() - 20);
    EXPECT_TRUE(target.events.empty());
}

TEST(SysexReceiver, ResultTellsWhetherADeviceMessageReachedItsTypeByte) {
    // A true result means that the header matched and a type byte followed, not that something was
    // applied. An unknown type and a dump of a kind outside the product return true, while a link
    // container, which has no device header, returns false. Model bytes 0 and 4 are accepted, 3 is
    // not.
    const struct {
        const char* name;
        Bytes bytes;
        bool result;
    } cases[] = {
        {"empty", {}, false},
        {"stray bytes", {0x01, kSysexEnd, 0x40}, false},
        {"header only", {0xF0, 0x0F, 0x09, 0x00, 0x05, kSysexEnd}, false},
        {"model byte 3", {0xF0, 0x0F, 0x09, 0x03, 0x05, 0x42, kSysexEnd}, false},
        {"family byte 0A", {0xF0, 0x0F, 0x0A, 0x00, 0x05, 0x42, kSysexEnd}, false},
        {"model byte 4", {0xF0, 0x0F, 0x09, 0x04, 0x05, 0x42, kSysexEnd}, true},
        {"unknown type", reply({0x10}), true},
        {"link container", container(2, 0, 0, "{}"), false},
        {"dump of a kind the product lacks", dump(2, 0, 0, "PRF:x"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard-like product takes neither dumps nor containers of kind 2, so those two
        // rows leave no event either.
        const Fed fed = feed(c.bytes, {}, {}, kKeyboardLike);
        EXPECT_EQ(fed.result, c.result);
        EXPECT_TRUE(fed.events.empty());
    }
}

TEST(SysexReceiver, ABadByteInsideAMessageEndsItAndF0StartsTheNext) {
    const Bytes good = dump(kObjectSound, 1, 1, "SND:Good");
    Bytes realtime = dump(kObjectSound, 2, 1, "SND:Clock");
    // F8 lands after the first packed body byte and ends the message; what remains of it is passed
    // over until the next F0.
    realtime.insert(realtime.begin() + 15, 0xF8);
    Bytes restarted = dump(kObjectSound, 3, 1, "SND:Cut");
    restarted.resize(17);  // cut inside its body; the next F0 starts over
    Bytes highAddress = dump(kObjectSound, 4, 1, "SND:High");
    // The address bytes are held to seven bits like the body, so 0x84 ends the message at X.
    highAddress[7] = 0x84;
    const Fed fed = feed(join({realtime, restarted, good, highAddress}));
    EXPECT_EQ(fed.events, appliedObject(kObjectSound, 1, 1, "SND:Good"));
}

TEST(SysexReceiver, ADumpIsHandledAtItsLastChecksumByteWithOrWithoutF7) {
    // The F0 of the second message comes where F7 would be. The first Sound must have been applied
    // by then, and the second must still be recognised.
    Bytes first = dump(kObjectSound, 1, 1, "SND:One");
    first.pop_back();  // no F7
    const Bytes second = dump(kObjectSound, 2, 1, "SND:Two");
    Events expected = appliedObject(kObjectSound, 1, 1, "SND:One");
    const Events two = appliedObject(kObjectSound, 2, 1, "SND:Two");
    expected.insert(expected.end(), two.begin(), two.end());
    EXPECT_EQ(feed(join({first, second})).events, expected);
}

TEST(SysexReceiver, RejectsBodyLongerThanAnyRecord) {
    // A body of 64 bytes, the limit itself, is taken; 65 bytes are refused without an alert.
    const std::string longest(kRackLike.maxDumpBody, 'x');
    EXPECT_EQ(feed(dump(kObjectSound, 0, 1, longest)).events,
              appliedObject(kObjectSound, 0, 1, longest));
    EXPECT_TRUE(feed(dump(kObjectSound, 0, 1, longest + "x")).events.empty());

    // A length word that claims 4 GB is refused before a body byte is read.
    Bytes huge = {0xF0, 0x0F, 0x09, 0x00, 0x00, 0x02, 0x01, 0x00, 0x01};
    appendPackedWord(huge, 0xFFFFFFF0u);
    // The filler consists of valid seven-bit bytes, so the length alone can be the reason for the
    // refusal.
    huge.insert(huge.end(), 5000, 0x11);
    huge.push_back(kSysexEnd);
    EXPECT_TRUE(feed(huge).events.empty());

    // 31 letters and the zero make 32; one letter more makes 33, over the limit.
    const std::string text(kRackLike.maxContainerText - 1, 'y');  // its zero makes the limit
    EXPECT_EQ(feed(container(1, 0, 0, text)).events, Events{"links 1 " + text});
    EXPECT_TRUE(feed(container(1, 0, 0, text + "y")).events.empty());
}

TEST(SysexReceiver, TheRackReadsItsLargestSoundAndNothingLonger) {
    // The rack's limit is held between two bounds instead of being compared with one number: the
    // part behind the layers takes at least 42 + 50 = 92 and at most 42 + 64 = 106 bytes.
    const SysexReceiverProduct& rack = tobrace::rackSysexReceiverProduct();
    // 16 layers and the insert effect with the most slots (32 generic parameters at most).
    EXPECT_GE(rack.maxDumpBody, kSoundFixedSize + 16 * kSoundLayerSize + 42 + 2 * 25);
    EXPECT_LE(rack.maxDumpBody, kSoundFixedSize + 16 * kSoundLayerSize + 42 + 2 * 32);
    EXPECT_EQ(rack.dumpKinds, sysexKindBit(1) | sysexKindBit(2) | sysexKindBit(3));
    EXPECT_EQ(rack.containerKinds, sysexKindBit(1) | sysexKindBit(2));
}

// ---- Kinds and parameter messages ------------------------------------------------------------

TEST(SysexReceiver, KindFilterPassesOnlyItsKindAndTheSystem) {
    // With filter 1 the Performance dump and the containers of kinds 2 and 3 are dropped, while
    // the System dump passes although its kind is 0.
    const Bytes stream =
        join({dump(kObjectPerformance, 0, 0, "PRF:p"), dump(kObjectSound, 1, 2, "s"),
              dump(kObjectSystem, 0, 0, "GBL1"), container(2, 0, 0, "{}"), container(1, 0, 0, "{}"),
              container(3, 0, 0, "{}")});
    Events expected = appliedObject(kObjectSound, 1, 2, "s");
    expected.insert(expected.end(), {"undo open", "echo off", "system 47 42 4C 31", "echo on",
                                     "undo close", "links 1 {}"});
    EXPECT_EQ(feed(stream, {}, {.kindFilter = 1}).events, expected);
}

TEST(SysexReceiver, ParameterMessagesApplyOnlyWhenReadWithAKind) {
    const Bytes stream = join({parameterMessage(850, 2, 0x1234), parameterMessage(720, 1, 0x7F),
                               parameterMessage(830, 4, 0x00040001)});
    // The default options name no kind, so the same three messages leave nothing.
    EXPECT_TRUE(feed(stream).events.empty());
    // The event fields are address, value, width and kind, all in decimal: 0x1234 is 4660 and
    // 0x00040001 is 262145.
    EXPECT_EQ(
        feed(stream, {}, {.kindFilter = 2}).events,
        (Events{"parameter 850 4660 2 2", "parameter 720 127 1 2", "parameter 830 262145 4 2"}));
    // The last field is the caller's filter: the target in the message begins with 2, and the
    // event says 1.
    EXPECT_EQ(feed(parameterMessage(850, 2, 5), {}, {.kindFilter = 1}).events,
              Events{"parameter 850 5 2 1"});

    // A name message's width says 16: the value is its first word, read whole.
    Bytes name;
    appendNameParameterMessage(name, SysexHeader{0, 0}, SysexTarget{2, 0, 0, 0, 0, 0}, 8, "ABCD");
    // The width is reported as 4, the size of the word that was read, and "ABCD" becomes
    // 0x41424344 with its first letter on top.
    EXPECT_EQ(feed(name, {}, {.kindFilter = 2}).events,
              Events{"parameter 8 " + std::to_string(0x41424344) + " 4 2"});
}

// ---- Replies ----------------------------------------------------------------------------------

TEST(SysexReceiver, RepliesReleaseTheSenderAndReportErrors) {
    Bytes nameList = {0xF0, 0x0F, 0x09, 0x00, 0x05, 0x46, 0x00};
    appendPackedWord(nameList, 1);
    appendPackedWord(nameList, 0x00010200);
    nameList.insert(nameList.end(), {'N', 'a', 'm', 'e', 0, kSysexEnd});
    // handshakeOn and handshakeOff hold the events for the same bytes with the switch on and off.
    // The dump behind the ACK is complete and its checksum is right, 1 + 2 + 3 + 4 = 10, so it is
    // dropped for its place after a reply and not for damage.
    const struct {
        const char* name;
        Bytes bytes;
        Events handshakeOn;
        Events handshakeOff;
    } cases[] = {
        {"ACK", reply({0x42}), {"release"}, {}},
        {"NAK", reply({0x45}), {"release wake"}, {}},
        {"two ACKs before F7", reply({0x42, 0x42}), {"release", "release"}, {}},
        // Nothing but replies may follow a reply: a dump's type there ends the message.
        {"a Sound dump after an ACK",
         reply({0x42, 0x02, 0x01, 0x05, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04,
                0x00, 0x0A, 0x00}),
         {"release"},
         {}},
        {"name list", nameList, {}, {}},
        {"status outside a transfer", reply({0x47, 0x01, 0x03, 0x01, 0x01, 0x00}), {}, {}},
        // A rejection answers an outstanding dump request, which ends without a time-out.
        {"rejected",
         reply({0x7F, 0x01}),
         {kRejectedAlert, "request rejected", "release"},
         {kRejectedAlert, "request rejected"}},
        {"missing outside a transfer",
         reply({0x7F, 0x43}),
         {kRejectedAlert, "request rejected", "release"},
         {kRejectedAlert, "request rejected"}},
        {"other error", reply({0x7F, 0x02}), {"release"}, {}},
        {"type 49", reply({0x49, 0x01}), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSysexTarget on;
        on.handshake = true;
        const Fed withHandshake = feed(c.bytes, {}, {}, kRackLike, on);
        EXPECT_EQ(withHandshake.events, c.handshakeOn);
        // The rows that leave no event still return true, because their type byte was reached.
        EXPECT_TRUE(withHandshake.result);
        EXPECT_EQ(feed(c.bytes).events, c.handshakeOff);
    }
}

TEST(SysexReceiver, CompletionStatusOfTheBankItemJustSentWakesTheSender) {
    Bank bank(1, "RAM001");
    BankUpdateRequest request{.bank = 1, .sounds = {3, 7}, .performances = {}, .send = true};
    RecordingSysexTarget target;
    target.handshake = true;
    // Position 1 points at the slot to send next, 7; the item just sent is the one before it.
    target.transfer = transferAt(&bank, &request, 1, 0);  // slot 3 went out
    const auto status = [](int x, int y, int low, int high) {
        return reply({0x47, 0x01, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                      static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high)});
    };
    // Slot, bank and value all have to match. The value is low + 128 * high and only 1 wakes the
    // sender, so the pair 1, 1 reads as 129 and is passed over. Slot 7 has not gone out yet, and
    // bank 2 is not the one being sent.
    EXPECT_EQ(feed(status(3, 1, 1, 0), {}, {}, kRackLike, target).events, Events{"release wake"});
    EXPECT_TRUE(feed(status(3, 1, 2, 0), {}, {}, kRackLike, target).events.empty());
    EXPECT_TRUE(feed(status(3, 1, 1, 1), {}, {}, kRackLike, target).events.empty());  // 129
    EXPECT_TRUE(feed(status(7, 1, 1, 0), {}, {}, kRackLike, target).events.empty());
    EXPECT_TRUE(feed(status(3, 2, 1, 0), {}, {}, kRackLike, target).events.empty());
    // The same matching status leaves no event once the handshake is off.
    target.handshake = false;
    EXPECT_TRUE(feed(status(3, 1, 1, 0), {}, {}, kRackLike, target).events.empty());
}

TEST(SysexReceiver, MissingObjectSkipsTheRequestedSlotAndEmptiesItWhenAsked) {
    // The requested slots start with names, so emptying shows as a lost name. The receiver reaches
    // this bank through the pointer in the transfer.
    const auto filledBank = [] {
        Bank bank(2, "RAM002");
        bank.sounds[3].name = "Three";
        bank.sounds[3].data = {1, 2, 3};
        bank.sounds[7].name = "Seven";
        bank.performances[1].name = "One";
        return bank;
    };
    const Bytes missing = reply({0x7F, 0x43});
    for (const bool emptyAsCommand : {true, false}) {
        SCOPED_TRACE(emptyAsCommand);
        Bank bank = filledBank();
        BankUpdateRequest request{
            .bank = 2, .sounds = {3, 7}, .performances = {1}, .emptyAsCommand = emptyAsCommand};
        RecordingSysexTarget target;
        target.transfer = transferAt(&bank, &request, 0, 0);
        SysexReceiver receiver(kRackLike, target);
        // Three replies answer the three requested slots, sounds before performances; the fourth
        // finds nothing outstanding and leaves no event.
        for (int i = 0; i < 4; ++i) receiver.receive(missing.data(), missing.size());
        EXPECT_EQ(target.events, (Events{"advance sound", "advance sound", "advance performance"}));
        // Both runs advance alike; the slots are emptied only when the request has emptyAsCommand
        // set.
        EXPECT_EQ(bank.sounds[3].name.empty(), emptyAsCommand);
        EXPECT_EQ(bank.sounds[3].data.empty(), emptyAsCommand);
        EXPECT_EQ(bank.sounds[3].prog, 3);  // the slot keeps its place
        EXPECT_EQ(bank.sounds[7].name.empty(), emptyAsCommand);
        EXPECT_EQ(bank.performances[1].name.empty(), emptyAsCommand);
    }

    // While a transfer sends, its position is the next slot to go out: the report is an error
    // and that slot stays as it is.
    Bank bank = filledBank();
    // emptyAsCommand is set here too, so it is send that keeps the slot from being emptied.
    BankUpdateRequest sending{
        .bank = 2, .sounds = {3, 7}, .performances = {}, .send = true, .emptyAsCommand = true};
    RecordingSysexTarget target;
    target.transfer = transferAt(&bank, &sending, 0, 0);
    EXPECT_EQ(feed(missing, {}, {}, kRackLike, target).events,
              (Events{kRejectedAlert, "request rejected"}));
    EXPECT_EQ(bank.sounds[3].name, "Three");
}

// ---- Checksums ----------------------------------------------------------------------------------

TEST(SysexReceiver, ABadChecksumRaisesOneAlertAndAppliesNothing) {
    Bytes bad = dump(kObjectSound, 1, 1, "SND:Bad");
    bad[bad.size() - 3] ^= 0x01;  // checksum off by one
    const Bytes good = dump(kObjectSound, 2, 1, "SND:Good");
    Events expected = {kChecksumAlert};
    const Events applied = appliedObject(kObjectSound, 2, 1, "SND:Good");
    expected.insert(expected.end(), applied.begin(), applied.end());
    // The bad message gives one alert and none of the undo, echo or refresh calls; the good one
    // behind it is applied as usual.
    EXPECT_EQ(feed(join({bad, good})).events, expected);

    // Into a bank nothing is stored either.
    Bank bank(1, "RAM001");
    EXPECT_EQ(feed(bad, {}, {.targetBank = &bank}).events, Events{kChecksumAlert});
    EXPECT_TRUE(bank.sounds[1].data.empty());
}

TEST(SysexReceiver, ABadChecksumOnARequestedSlotSkipsItWhereTheProductSaysSo) {
    Bank bank(1, "FLS001");
    BankUpdateRequest request{.bank = 1, .sounds = {4}, .performances = {}};
    Bytes bad = dump(kObjectSound, 4, 1, "SND:Bad");
    // This flips a bit in the high checksum half, so the sum is off by 128.
    bad[bad.size() - 2] ^= 0x01;
    // Both products get the same bytes and the same transfer; checksumErrorSkipsRequestSlot
    // decides whether the position moves on.
    for (const auto* product : {&kKeyboardLike, &kRackLike}) {
        RecordingSysexTarget target;
        target.transfer = transferAt(&bank, &request, 0, 0);
        const Events events = feed(bad, {}, {}, *product, target).events;
        if (product == &kKeyboardLike)
            EXPECT_EQ(events, (Events{kChecksumAlert, "advance sound"}));
        else
            EXPECT_EQ(events, Events{kChecksumAlert});  // the request waits for its time-out
        EXPECT_TRUE(bank.sounds[4].data.empty());
    }
}

// ---- Bank slots --------------------------------------------------------------------------------

// The stored copy of a dump: type 2, X the slot, Y the bank (or the performance address).
Bytes storedCopy(Bytes message, int kind, int x, int y) {
    // Type, kind, X and Y lie outside the checksum, so the copy stays a valid message without a
    // new sum. Header, device id and body remain as received.
    message[5] = kSysexDump;
    message[6] = static_cast<std::uint8_t>(kind);
    message[7] = static_cast<std::uint8_t>(x);
    message[8] = static_cast<std::uint8_t>(y);
    return message;
}

TEST(SysexReceiver, DumpsIntoATargetBankFillTheirSlots) {
    // Bank 9 differs from the banks the dumps are addressed to, so the expected copies show that
    // the address is rewritten for the target bank.
    Bank bank(9, "RAM009");
    const Bytes sound = dump(kObjectSound, 5, 1, "SND:Pad", kSysexDumpAlt65);
    const Bytes links = container(kObjectSound, 5, 1, "{}");
    const Bytes kit = dump(kObjectDrumKit, 6, 10, "KIT:Kit");
    // A Sound address around a kit body: the copy is stored with kind 3 instead of 1, to go with
    // the parser that took it.
    const Bytes kitAsSound = dump(kObjectSound, 7, 1, "KIT:Alt");
    const Bytes performance = dump(kObjectPerformance, 35, 0, "PRF:Split");
    const Bytes unknown = dump(kObjectSound, 8, 1, "XXXX");
    const Bytes strayLinks = container(kObjectSound, 9, 1, "{}");
    const Bytes performanceLinks = container(kObjectPerformance, 35, 0, "{}");
    // A container joins the slot that its dump has filled, so links has to come after sound and
    // performanceLinks after performance.
    const Fed fed = feed(
        join({sound, links, kit, kitAsSound, performance, performanceLinks, unknown, strayLinks}),
        {}, {.targetBank = &bank});
    EXPECT_TRUE(fed.events.empty());  // nothing reaches the model

    const BankSound& pad = bank.sounds[5];
    // The container is appended as it came, with bank 1 still in its address; only the dump is
    // readdressed.
    EXPECT_EQ(pad.data, join({storedCopy(sound, 1, 5, 9), links}));
    EXPECT_EQ(pad.name, "Pad");
    EXPECT_EQ(pad.bank, 9);
    EXPECT_EQ(pad.prog, 5);
    EXPECT_EQ(pad.layers, 2);
    EXPECT_EQ(pad.category, 5);
    EXPECT_FALSE(pad.isDrumKit);

    EXPECT_EQ(bank.sounds[6].data, storedCopy(kit, 3, 6, 9));
    EXPECT_TRUE(bank.sounds[6].isDrumKit);
    EXPECT_TRUE(bank.sounds[6].hasFX);
    // A sound body the sound parser refuses but the drum kit parser takes is stored as a kit.
    EXPECT_EQ(bank.sounds[7].data, storedCopy(kitAsSound, 3, 7, 9));
    EXPECT_EQ(bank.sounds[7].name, "Alt");

    // Performance 35 is slot 3 of its bank; the copy is addressed to that slot of bank 9.
    const BankPerformance& split = bank.performances[3];
    // 9 * 32 + 3 = 291 is the address of the slot, which splits into X 35 and Y 2. X keeps its
    // value because moving from bank 1 to bank 9 adds 256, a multiple of 128.
    EXPECT_EQ(split.data, join({storedCopy(performance, 2, 1 * 32 + 3, 2), performanceLinks}));
    EXPECT_EQ(split.name, "Split");
    EXPECT_EQ(split.bank, 9);
    EXPECT_EQ(split.prog, 3);

    EXPECT_TRUE(bank.sounds[8].data.empty());  // no parser took it
    EXPECT_TRUE(bank.sounds[9].data.empty());  // a container without its dump
}

TEST(SysexReceiver, ProgramOverridePicksTheSlot) {
    Bank bank(1, "RAM001");
    const Bytes sound = dump(kObjectSound, 5, 1, "SND:Moved");
    // 148 is cut to seven bits and gives 20. The override replaces X 5 of the message both in the
    // choice of slot and in the stored address.
    feed(sound, {}, {.targetBank = &bank, .programOverride = 20 + 128});
    EXPECT_TRUE(bank.sounds[5].data.empty());
    EXPECT_EQ(bank.sounds[20].data, storedCopy(sound, 1, 20, 1));
    EXPECT_EQ(bank.sounds[20].prog, 20);
}

TEST(SysexReceiver, RepliesToABankRequestGoToTheRequestedSlots) {
    Bank bank(2, "RAM002");
    BankUpdateRequest request{.bank = 2, .sounds = {4, 9}, .performances = {1}};
    RecordingSysexTarget target;
    // At positions 0, 0 the transfer waits for slot 4; storing that dump moves it on to 9, and
    // Performance 1 comes last.
    target.transfer = transferAt(&bank, &request, 0, 0);
    const Bytes four = dump(kObjectSound, 4, 2, "SND:Four");
    const Bytes other = dump(kObjectSound, 5, 2, "SND:Other");
    const Bytes nine = dump(kObjectSound, 9, 2, "SND:Nine");
    // The address is 65, below 128, so it fits into X and Y is 0.
    const Bytes one = dump(kObjectPerformance, 2 * 32 + 1, 0, "PRF:One");  // bank 2, perf 1
    const Fed fed = feed(join({four, other, nine, one}), {}, {}, kRackLike, target);

    // Sound 5 was not requested: it goes to the model in the middle of the transfer and leaves the
    // positions alone, so slot 9 is still matched afterwards.
    Events expected = {"advance sound"};
    const Events applied = appliedObject(kObjectSound, 5, 2, "SND:Other");  // not asked for
    expected.insert(expected.end(), applied.begin(), applied.end());
    expected.insert(expected.end(), {"advance sound", "advance performance"});
    EXPECT_EQ(fed.events, expected);
    EXPECT_EQ(bank.sounds[4].name, "Four");
    EXPECT_TRUE(bank.sounds[5].data.empty());
    EXPECT_EQ(bank.sounds[9].name, "Nine");
    EXPECT_EQ(bank.performances[1].data, storedCopy(one, 2, 2 * 32 + 1, 0));

    // A dump that arrives while a transfer sends lands in no slot.
    Bank sent(2, "RAM002");
    BankUpdateRequest sending{.bank = 2, .sounds = {4}, .performances = {}, .send = true};
    target.transfer = transferAt(&sent, &sending, 0, 0);
    target.events.clear();
    // The same bytes filled a slot above; with send set they are applied to the model like an
    // unrequested dump.
    EXPECT_EQ(feed(four, {}, {}, kRackLike, target).events,
              appliedObject(kObjectSound, 4, 2, "SND:Four"));
    EXPECT_TRUE(sent.sounds[4].data.empty());
}

// Dumps of user banks that arrive unasked are kept in the device's bank list.
class SysexReceiverSyncTest : public ::testing::Test {
protected:
    // The resource table is saved before it is cleared, and the cleared table and the registry
    // path have to be in place before the store is built and the instance is added. home_ is
    // declared ahead of plug_ and store_, so it is destroyed after them.
    SysexReceiverSyncTest() : resources_(platform::moduleResources()) {
        platform::setModuleResources(nullptr);  // no factory dump: bank 1 starts empty
        const std::string root = home_.home() + "/Qorvane/Tobrace";
        std::filesystem::create_directories(root + "/Data/Devices/");
        GlobalPreferences::writeRegistryStringAt(tobrace::kBankProduct.keyPath, "Path",
                                                 root.c_str());
        store_ = std::make_unique<Banks>(tobrace::kBankProduct);
        store_->addInstance(&plug_, kDevice);  // no bank file: bank 1 "RAM001"
        target_.sync = true;
        target_.banks = store_.get();
    }
    ~SysexReceiverSyncTest() override {
        // The instance is taken out while store_ and plug_ are both still alive, since members are
        // destroyed after this body. The saved resource table is then put back for tests that run
        // later.
        store_->removeInstance(&plug_);
        platform::setModuleResources(resources_);
    }

    // A reference into the store's own list, so it sees what the receiver stored through the
    // copied target.
    Bank& bank1() { return store_->getList(kDevice)->front(); }

    // A dump has to carry this id in its header to be stored.
    static constexpr int kDevice = 5;
    const platform::ResourceTable* resources_;
    testsupport::IsolatedHome home_;
    testsupport::BankTestPlug plug_;
    std::unique_ptr<Banks> store_;
    RecordingSysexTarget target_;
};

TEST_F(SysexReceiverSyncTest, UserBankDumpsAreAlsoStoredWhenSyncIsOn) {
    const Bytes sound = dump(kObjectSound, 3, 1, "SND:Synced", kSysexDump, kDevice);
    // The bank store is filled before the model is touched, so "banks changed" comes ahead of the
    // usual seven events.
    Events expected = {"banks changed"};
    const Events applied = appliedObject(kObjectSound, 3, 1, "SND:Synced");
    expected.insert(expected.end(), applied.begin(), applied.end());
    EXPECT_EQ(feed(sound, {}, {}, kRackLike, target_).events, expected);
    EXPECT_EQ(bank1().sounds[3].name, "Synced");
    EXPECT_EQ(bank1().sounds[3].data, storedCopy(sound, 1, 3, 1));

    // Performance address 36 is bank 1, slot 4, and bank 1 is a user bank of the rack-like
    // product.
    const Bytes performance = dump(kObjectPerformance, 32 + 4, 0, "PRF:P", kSysexDump, kDevice);
    feed(performance, {}, {}, kRackLike, target_);
    EXPECT_EQ(bank1().performances[4].name, "P");
}

TEST_F(SysexReceiverSyncTest, OtherDumpsOnlyReachTheModel) {
    // The rows go through the conditions for storing: sync on, the device's own id, a user bank, a
    // slot rather than the edit buffer, no kind filter, and a store that can be locked. A
    // kindFilter of -1 acts as no filter.
    const struct {
        const char* name;
        Bytes bytes;
        bool sync;
        int kindFilter;
        bool storeBusy;
    } cases[] = {
        {"sync off", dump(1, 3, 1, "SND:a", kSysexDump, kDevice), false, -1, false},
        {"another device", dump(1, 3, 1, "SND:a", kSysexDump, kDevice + 1), true, -1, false},
        {"a factory bank", dump(1, 3, 2, "SND:a", kSysexDump, kDevice), true, -1, false},
        {"the performance edit buffer", dump(2, 127, 127, "PRF:a", kSysexDump, kDevice), true, -1,
         false},
        {"read with a kind", dump(1, 3, 1, "SND:a", kSysexDump, kDevice), true, 1, false},
        {"store busy", dump(1, 3, 1, "SND:a", kSysexDump, kDevice), true, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target_.sync = c.sync;
        if (c.storeBusy) {
            // Holding the lock keeps the receiver from storing; the dump still has to reach the
            // model instead of waiting.
            ASSERT_TRUE(store_->tryLock());
        }
        const Events events =
            feed(c.bytes, {}, {.kindFilter = c.kindFilter}, kRackLike, target_).events;
        // Unlocked before the checks, because a failed ASSERT leaves the test body at once and
        // would skip the unlock.
        if (c.storeBusy) store_->unlock();
        ASSERT_EQ(events.size(), 7u);  // applied to the model, no "banks changed"
        EXPECT_EQ(events[0], "undo clear");
        EXPECT_TRUE(bank1().sounds[3].data.empty());
        // The edit buffer address 127, 127 would fall on slot 127 % 32 = 31 if it were stored.
        EXPECT_TRUE(bank1().performances[31].data.empty());
    }
}

// ---- Dispatch
// ------------------------------------------------------------------------------------

TEST(SysexReceiver, DispatchBracketsTheSystemAsOneUndoStepAndReplacesOtherObjects) {
    const std::uint8_t body[] = {'G', 'B', 'L', '1'};
    // The System gets an undo step of its own, while the Drum Kit clears the undo history instead.
    // A container of kind 3 and a name list cause no call on the target.
    const struct {
        int type;
        int kind;
        Events events;
    } cases[] = {
        {kSysexDump, 0, {"undo open", "echo off", "system 47 42 4C 31", "echo on", "undo close"}},
        {kSysexDumpAlt67, 3, appliedObject(3, 7, 9, "GBL1")},
        {kSysexLinkContainer, 2, {"links 2 GBL1"}},
        {kSysexLinkContainer, 3, {}},
        {kSysexNameList, 1, {}},
    };
    for (const auto& c : cases) {
        // Type times ten plus kind names the row: type 67 with kind 3 shows as 673.
        SCOPED_TRACE(c.type * 10 + c.kind);
        RecordingSysexTarget target;
        // Y comes before X in this call: 9, 7 is recorded as "object 3 7 9", with X first.
        // Swapping the two would address another slot without a compile error.
        dispatchReceivedDump(target, body, sizeof body, c.type, c.kind, 9, 7);
        EXPECT_EQ(target.events, c.events);
    }
}

}  // namespace
