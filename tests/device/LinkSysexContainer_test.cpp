/*
 * Builds messages that carry link flags as JSON text, takes them apart again and checks what is
 * refused. Going out, appendLinkContainer wraps the text in a header, a length, a checksum and an
 * end byte. Coming back, parseLinkContainer checks this frame and yields address, size and text,
 * and readLinkText applies the text to a set of links. The layout decides which ids are covered
 * and whether waveform links take part.
 */
#include "device/LinkSysexContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DumpModelTestDoubles.h"
#include "core/JsonText.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A small sound-like layout: ids 40-99 in 4 elements, with waveform links.
constexpr LinkContainerLayout kLayout{kObjectSound, 40, 99, true};

// Parameter id n is bit n % 32 of element n / 32, so 40 is bit 8 of element 1 and 99 is bit 3 of
// element 3. Id 39 lies just below the layout's range and must not travel.
TestLinks someLinks() {
    TestLinks links;
    links.parameters[40] = true;
    links.parameters[63] = true;  // bit 31 of element 1: a negative number
    links.parameters[99] = true;
    links.parameters[39] = true;  // not covered
    links.waveform[0] = true;
    links.group[15] = true;
    return links;
}

Bytes container(const TestLinks& links, SysexAddress address = {kObjectSound, 5, 6}) {
    Bytes msg;
    EXPECT_TRUE(appendLinkContainer(msg, kLayout, address, links));
    return msg;
}

TEST(LinkSysexContainer, MessageLayoutAndText) {
    const Bytes msg = container(someLinks());
    EXPECT_EQ(Bytes(msg.begin(), msg.begin() + 13),
              (Bytes{0xF0, 'Q', 'o', 'r', 'v', 'a', 'n', 'i', 'x', 0x64, 1, 5, 6}));
    const std::string text = linkContainerText(kLayout, someLinks());
    EXPECT_EQ(unpackWord(&msg[13]), text.size() + 1);
    // The header takes 13 bytes, the length word 5, the checksum 2 and the end 1. Text and
    // terminating zero go in words of four bytes, rounded up, and a word takes five bytes because
    // 32 bits do not fit in four groups of seven. Ten characters and the zero make 3 words, 15
    // bytes, and a message of 36.
    EXPECT_EQ(msg.size(), 13 + 5 + 5 * ((text.size() + 1 + 3) / 4) + 2 + 1);
    EXPECT_EQ(msg.back(), kSysexEnd);
    // In MIDI a byte with the top bit set is a status byte, so nothing between the first and last
    // byte may reach 0x80.
    for (std::size_t i = 1; i + 1 < msg.size(); ++i) EXPECT_LT(msg[i], 0x80) << i;

    // Keys in order: the array, the waveform links, the groups.
    const auto array = text.find("\"linkArray\"");
    const auto waveform = text.find("\"waveformLinks\"");
    const auto group = text.find("\"linkGroup\"");
    ASSERT_NE(array, std::string::npos);
    EXPECT_LT(array, waveform);
    EXPECT_LT(waveform, group);
    const JsonPtr json = parseJson(text);
    const cJSON* elements = jsonArrayMember(json.get(), "linkArray");
    ASSERT_EQ(cJSON_GetArraySize(elements), 4);  // 99 / 32 + 1
    EXPECT_EQ(cJSON_GetArrayItem(elements, 0)->valuedouble, 0);
    // Bit 31 makes the signed element negative: 256 - 2147483648 = -2147483392. Id 39 would add
    // bit 7, 128, if it were not left out.
    EXPECT_EQ(cJSON_GetArrayItem(elements, 1)->valuedouble, (1 << 8) - 2147483648.0);
    EXPECT_EQ(cJSON_GetArrayItem(elements, 3)->valuedouble, 8);
    EXPECT_EQ(jsonNumberMember(json.get(), "waveformLinks")->valueint, 1);
    EXPECT_EQ(jsonNumberMember(json.get(), "linkGroup")->valueint, 1 << 15);
}

TEST(LinkSysexContainer, RoundTripThroughTheMessage) {
    const Bytes msg = container(someLinks());
    Bytes stream = msg;
    stream.push_back(0xF0);  // the next message is not looked at
    LinkContainerMessage parsed;
    ASSERT_TRUE(parseLinkContainer(stream.data(), stream.size(), parsed));
    EXPECT_EQ(parsed.size, msg.size());
    EXPECT_EQ(parsed.address, (SysexAddress{kObjectSound, 5, 6}));
    EXPECT_EQ(parsed.text, linkContainerText(kLayout, someLinks()));

    TestLinks received;
    // These flags differ from the sent ones beforehand: 39 is outside the range and must survive,
    // while group 0 is covered and must be cleared.
    received.parameters[39] = true;
    received.group[0] = true;
    ASSERT_TRUE(readLinkText(parsed.text, kLayout, received));
    const TestLinks sent = someLinks();
    for (std::int32_t id = 40; id <= 99; ++id)
        EXPECT_EQ(received.parameters[id], sent.parameters[id]) << id;
    EXPECT_TRUE(received.parameters[39]);
    EXPECT_EQ(received.group, sent.group);
    EXPECT_EQ(received.waveform, sent.waveform);
}

TEST(LinkSysexContainer, ReadingKeysWithoutCaseAndSkippingWhatIsNoNumber) {
    TestLinks links;
    links.parameters[70] = true;
    links.parameters[97] = true;
    links.waveform[4] = true;
    // Element 2 is no number (ids 64-95 keep their flags); element 3 in unsigned form.
    ASSERT_TRUE(readLinkText(R"({"LINKARRAY": [1, 256, "x", 4294967295], "LinkGroup": 6})", kLayout,
                             links));
    EXPECT_TRUE(links.parameters[40]);  // element 1 bit 8
    EXPECT_FALSE(links.parameters[41]);
    EXPECT_TRUE(links.parameters[70]);
    // 4294967295 has its 32 bits set, for ids 96 to 127, but the layout ends at 99.
    EXPECT_TRUE(links.parameters[96]);
    EXPECT_TRUE(links.parameters[99]);
    EXPECT_FALSE(links.parameters[100]);  // not covered
    EXPECT_FALSE(links.parameters[0]);    // element 0 bit 0: below the range
    EXPECT_TRUE(links.group[1]);
    EXPECT_TRUE(links.group[2]);
    EXPECT_FALSE(links.group[0]);
    EXPECT_TRUE(links.waveform[4]);  // no "waveformLinks": unchanged
}

TEST(LinkSysexContainer, TextThatIsNotAJsonObjectChangesNothing) {
    for (const char* text :
         {"", "not json", "{\"linkGroup\": 3", "[1, 2]", "42", "\"linkGroup\""}) {
        TestLinks links = someLinks();
        EXPECT_FALSE(readLinkText(text, kLayout, links)) << text;
        EXPECT_EQ(links.changes, 0) << text;
    }
    // The text is read with its length: a value cut short by the length is not JSON.
    TestLinks links;
    const std::string whole = R"({"linkGroup": 3})";
    // The closing brace is still in memory behind the view, so a reader that ignored the length
    // would accept this text.
    EXPECT_FALSE(readLinkText(std::string_view(whole).substr(0, whole.size() - 1), kLayout, links));
    EXPECT_EQ(links.changes, 0);
    // What follows a whole value (the terminating zero) is ignored.
    EXPECT_TRUE(readLinkText(std::string_view(whole.c_str(), whole.size() + 1), kLayout, links));
    EXPECT_TRUE(links.group[0]);
}

TEST(LinkSysexContainer, MalformedMessagesAreRefused) {
    const Bytes good = container(someLinks());
    LinkContainerMessage parsed;
    for (std::size_t n = 0; n < good.size(); ++n) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(parseLinkContainer(cut.data(), cut.size(), parsed)) << n;
    }
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    // The text starts at 13 + 5 = 18, so byte 20 lies inside it. Flipping the lowest bit of a
    // checksum byte keeps it within seven bits, so that just the sum is wrong.
    const Case cases[] = {
        {"tag", 3, 'R'},
        {"type", 9, 0x65},
        {"kind 3", 10, 3},
        {"kind 0", 10, 0},
        {"X not 7-bit", 11, 0x85},
        {"length word not 7-bit", 13, 0x81},
        {"text byte not 7-bit", 20, 0x80},
        {"checksum", good.size() - 3, static_cast<std::uint8_t>(good[good.size() - 3] ^ 1)},
        {"missing F7", good.size() - 1, 0x7F},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(parseLinkContainer(bad.data(), bad.size(), parsed)) << c.what;
    }
    // A length word that promises more than the message holds, and one of zero.
    for (std::uint32_t length : {0u, 100000u, 0xFFFFFFFFu}) {
        Bytes bad = good;
        Bytes word;
        appendPackedWord(word, length);
        std::copy(word.begin(), word.end(), bad.begin() + 13);
        EXPECT_FALSE(parseLinkContainer(bad.data(), bad.size(), parsed)) << length;
    }
    EXPECT_FALSE(parseLinkContainer(nullptr, 100, parsed));
    // Recognition needs nine bytes, the start byte and the eight tag characters, and so does not
    // depend on the type byte at index 9.
    EXPECT_FALSE(isLinkContainer(good.data(), 8));
    EXPECT_TRUE(isLinkContainer(good.data(), 9));
}

TEST(LinkSysexContainer, PerformanceLayoutHasNoWaveformLinks) {
    constexpr LinkContainerLayout parts{kObjectPerformance, 25, 824, false};
    TestLinks links;
    links.waveform[0] = true;
    const std::string text = linkContainerText(parts, links);
    EXPECT_EQ(text.find("waveformLinks"), std::string::npos);
    // The text does hold the key with 0, which would clear the flag if this layout read it.
    ASSERT_TRUE(readLinkText(R"({"waveformLinks": 0, "linkGroup": 0})", parts, links));
    EXPECT_TRUE(links.waveform[0]);
}

}  // namespace
