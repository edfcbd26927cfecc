/*
 * Exercises how a plug-in object saves its state to a chunk and loads it back, either as plain
 * JSON text closed by a zero byte or as that text in a compressed envelope. The preset flag
 * chooses between a single program and a bank with a "presets" and an "ab" list. Small helpers
 * copy a chunk out, turn it into text or inflate it, and feed hand-written JSON in, so that the
 * tests can compare exact text, parameter values and program names. A FakeHost stands beside the
 * plug-in and records what the plug-in reports to it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "StateTestPlug.h"
#include "core/ZipEnvelope.h"

using statetest::StatePlug;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testsupport::FakeHost;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Level 0 gives plain text and level 9 the envelope; the level stays set on the object afterwards.
// getChunk hands out a pointer into memory the plug-in owns, so the bytes are copied before a
// later call can replace or release them. A failed call gives an empty result.
Bytes chunkOf(StatePlug& plug, bool isPreset, VstInt32 level) {
    plug.setCompressionLevel(level);
    void* data = nullptr;
    const VstInt32 size = plug.getChunk(&data, isPreset);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return Bytes(bytes, bytes + size);
}

// The text of a plain chunk, which must end with exactly one zero byte.
std::string plainText(const Bytes& chunk) {
    EXPECT_FALSE(chunk.empty());
    // EXPECT only records a failure and carries on, so this return keeps back() below from being
    // called on an empty vector.
    if (chunk.empty()) return {};
    EXPECT_EQ(chunk.back(), 0);
    const std::string text(chunk.begin(), chunk.end() - 1);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    return text;
}

// Inflates an envelope with zlib directly; the stream must end exactly at the chunk's end.
Bytes inflateEnvelope(const Bytes& chunk) {
    EXPECT_GE(chunk.size(), 4u);
    if (chunk.size() < 4) return {};
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    // Z_FINISH reports Z_STREAM_END in one call only if the whole output fits, so the buffer of 1
    // MiB must exceed any chunk inflated here.
    Bytes out(1 << 20);
    z.next_in = const_cast<Bytef*>(chunk.data() + 4);
    z.avail_in = static_cast<uInt>(chunk.size() - 4);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    // Cuts the buffer to the bytes actually produced; otherwise the unused tail would spoil the
    // comparison with the plain chunk.
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

// A copy of the current values, to be compared after later calls have had their chance to change
// them.
std::vector<float> valuesOf(StatePlug& plug) {
    std::vector<float> values;
    for (VstInt32 i = 0; i < statetest::kNumTestParams; ++i) values.push_back(plug.getParameter(i));
    return values;
}

std::string programName(StatePlug& plug, VstInt32 index = 0) {
    // Starts as an empty string, so a call that writes nothing reads as an empty name.
    char name[80] = "";
    plug.getProgramNameIndexed(0, index, name, sizeof name);
    return name;
}

VstInt32 setText(StatePlug& plug, const std::string& text, bool isPreset) {
    // An exact-size heap copy: no terminating zero, so a read past the end is caught.
    std::vector<char> data(text.begin(), text.end());
    // The vector may hold no storage when empty, so an empty text is passed as an explicit null
    // with size 0.
    return plug.setChunk(data.empty() ? nullptr : data.data(), static_cast<VstInt32>(data.size()),
                         isPreset);
}

// A parameters member as written: the key is the first name registered for the id (other tests
// of this program may have registered names for the same ids before ours).
std::string member(VstInt32 id, const char* number) {
    // An id without a name gives the key "?", which makes the text comparison fail instead of
    // building a string from a null pointer.
    const char* name = paramNameForId(id);
    return std::string("\"") + (name ? name : "?") + "\":\t" + number;
}

// Members are built from top to bottom, so the host exists and the table is filled before the
// plug-in is made, and they are destroyed in the reverse order. Each test gets a fixture of its
// own.
class PlugBaseJSONTest : public ::testing::Test {
protected:
    FakeHost host;
    std::vector<ParamInfo> table = statetest::productTable();
    StatePlug plug{table};
};

TEST_F(PlugBaseJSONTest, AFreshObjectWritesDefaultAndItsName) {
    // This flag tells the host to save and load state through chunks rather than as separate
    // parameter values.
    EXPECT_EQ(plug.getAeffect()->flags & effFlagsProgramChunks, effFlagsProgramChunks);
    EXPECT_EQ(plug.compressionLevel, 9);
    const Bytes chunk = chunkOf(plug, true, 0);
    EXPECT_EQ(plainText(chunk), "{\n\t\"parameters\":\t\"default\",\n\t\"name\":\t\"-\"\n}");
    // In the bank form the same program is an element of "presets"; "ab" is empty because no
    // snapshot slots have been allocated.
    EXPECT_EQ(plainText(chunkOf(plug, false, 0)),
              "{\n\t\"presets\":\t[{\n\t\t\t\"parameters\":\t\"default\",\n\t\t\t\"name\":\t\"-\"\n"
              "\t\t}],\n\t\"ab\":\t[]\n}");
}

TEST_F(PlugBaseJSONTest, OnlyValuesThatDifferFromTheirDefaultsAreWritten) {
    struct Case {
        VstInt32 index;
        float value;
        const char* written;  // the number as printed, or null when left out
    };
    // A value is written once it is further than about 1e-9 from its default: 1e-10 is left out,
    // 2e-9 is written. A whole number such as 1.0 is printed without decimals.
    const Case cases[] = {
        {statetest::kLevel, 1e-10f, nullptr},  // differs bit for bit, but below 1e-9
        {statetest::kLevel, 2e-9f, "2.000000e-09"},
        {statetest::kP3, 0.25f, "0.2500000000"},
        {statetest::kP4, 0.5f, nullptr},  // its default
        {statetest::kTranspose, 1.0f, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // A new object for each case, so that a value set by one case cannot show up in the text
        // of the next.
        std::vector<ParamInfo> freshTable = statetest::productTable();
        StatePlug fresh(freshTable);
        fresh.setParameter(c.index, c.value);
        const std::string text = plainText(chunkOf(fresh, true, 0));
        if (c.written) {
            EXPECT_THAT(text, HasSubstr(member(c.index, c.written)));
        } else if (c.index == statetest::kLevel) {
            // Two different tests are at work: the short form "default" needs values exactly equal
            // to their defaults, while a single member is left out within the tolerance. With
            // 1e-10 the first fails and the second holds, which leaves an empty object.
            EXPECT_EQ(text, "{\n\t\"parameters\":\t{\n\t},\n\t\"name\":\t\"-\"\n}");
        } else {
            EXPECT_THAT(text, HasSubstr("\"parameters\":\t\"default\""));
        }
    }
}

TEST_F(PlugBaseJSONTest, TheEnvelopeInflatesToThePlainChunk) {
    plug.setParameter(statetest::kP3, 0.25f);
    plug.setProgramName("Envelope");
    for (const bool isPreset : {true, false}) {
        SCOPED_TRACE(isPreset);
        // chunkOf returns a copy, so the plain bytes survive the second getChunk on the same
        // object.
        const Bytes plain = chunkOf(plug, isPreset, 0);
        const Bytes zipped = chunkOf(plug, isPreset, 9);
        ASSERT_GT(zipped.size(), 4u);
        EXPECT_EQ(std::memcmp(zipped.data(), "ZIP ", 4), 0);
        // The envelope was made last, so chunkSize must describe it and not the longer or shorter
        // plain text before it.
        EXPECT_EQ(plug.chunkSize, static_cast<VstInt32>(zipped.size()));
        EXPECT_EQ(inflateEnvelope(zipped), plain);  // including the zero byte
    }
}

TEST_F(PlugBaseJSONTest, StatesTravelToAnotherInstanceInEveryFormAndLocale) {
    plug.setParameter(statetest::kLevel, 0.125f);
    plug.setParameter(statetest::kTranspose, 0.75f);
    plug.setParameter(statetest::kSwitch, 0.0f);
    // Has no exact binary form. It is printed with ten decimals as 0.0001000000, so the value read
    // back may differ by a tiny amount; the other three values are exact.
    plug.setParameter(statetest::kP7, 0.0001f);
    plug.setProgramName("Travelled");
    const std::vector<float> expected = valuesOf(plug);
    // A German locale: "de_DE" where no UTF-8 one is known by that name (Windows).
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8" : "de_DE";
    std::setlocale(LC_NUMERIC, "C");
    // The German decimal sign is a comma. Numbers printed or read by the rules of the locale would
    // turn 0.125 into 0,125, which breaks the JSON, so both directions run under both locales.
    for (const char* locale : {"C", german}) {
        ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr);
        for (const bool isPreset : {true, false}) {
            for (const VstInt32 level : {0, 9}) {
                SCOPED_TRACE(std::string(locale) + (isPreset ? " preset " : " bank ") +
                             std::to_string(level));
                const Bytes chunk = chunkOf(plug, isPreset, level);
                std::vector<ParamInfo> otherTable = statetest::productTable();
                StatePlug other(otherTable);
                // Drops whatever was recorded while the object was being made, so the count of
                // automation calls below covers the load alone.
                host.clear();
                Bytes copy = chunk;
                EXPECT_EQ(other.setChunk(copy.data(), static_cast<VstInt32>(copy.size()), isPreset),
                          static_cast<VstInt32>(copy.size()));
                // Ten printed decimals are off by at most 5e-11, well inside the tolerance of
                // 1e-9.
                for (VstInt32 i = 0; i < statetest::kNumTestParams; ++i)
                    EXPECT_NEAR(other.getParameter(i), expected[static_cast<std::size_t>(i)], 1e-9)
                        << i;
                EXPECT_EQ(programName(other), "Travelled");
                // The load ends with the program applied: the host hears every value.
                EXPECT_EQ(host.trace(audioMasterAutomate).size(),
                          static_cast<std::size_t>(statetest::kNumTestParams));
            }
        }
    }
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(PlugBaseJSONTest, PlainTextIsReadUpToItsEndOrItsZero) {
    plug.setParameter(statetest::kP4, 0.75f);  // not named below: returns to its default
    // Member names are found in any case; identifier names only exactly.
    const std::string text =
        "{\"PARAMETERS\": {\"kSttP3\": 0.25, \"KSTTP5\": 0.75, \"kSttTranspose\": 0.25},"
        " \"Name\": \"By hand\"}";
    // The result is the number of bytes passed in.
    EXPECT_EQ(setText(plug, text, true), static_cast<VstInt32>(text.size()));
    EXPECT_EQ(plug.getParameter(statetest::kP3), 0.25f);
    EXPECT_EQ(plug.getParameter(statetest::kP4), 0.5f);
    // "KSTTP5" differs from the registered name in case, so its 0.75 is ignored and the parameter
    // takes its default.
    EXPECT_EQ(plug.getParameter(statetest::kP5), 0.5f);
    EXPECT_EQ(plug.getParameter(statetest::kTranspose), 0.25f);
    EXPECT_EQ(programName(plug), "By hand");

    // What follows the first zero byte is not part of the text.
    const std::string withZero =
        std::string("{\"parameters\": {\"kSttP6\": 0.25}}") + '\0' + "junk";
    // The size passed includes the zero and the junk after it; the load must still succeed with
    // the text before the zero.
    setText(plug, withZero, true);
    EXPECT_EQ(plug.getParameter(statetest::kP6), 0.25f);
}

TEST_F(PlugBaseJSONTest, KeysOfOtherIdsAndValuesOfOtherTypesAreSkipped) {
    // Records the index and value pairs that reach the editor, which the check on kGUITag below
    // depends on.
    statetest::RecordingEditor* editor = plug.attachEditor();
    plug.setProgramName("Kept");
    setText(plug,
            "{\"name\": 5, \"parameters\": {\"kSttGUITag\": 1, \"kNoSuchName\": 0.3, "
            "\"kSttP3\": \"0.25\", \"kSttP4\": null, \"kSttP5\": [0.1], \"kSttP6\": 1e999, "
            "\"kSttP7\": 0.75}}",
            true);
    EXPECT_EQ(programName(plug), "Kept");
    // A member with an unusable value is treated like one that is absent: the parameter gets its
    // default, and the members after it are still read.
    EXPECT_EQ(plug.getParameter(statetest::kP3), 0.5f);
    EXPECT_EQ(plug.getParameter(statetest::kP4), 0.5f);
    EXPECT_EQ(plug.getParameter(statetest::kP5), 0.5f);
    EXPECT_EQ(plug.getParameter(statetest::kP6), 1.0f);  // saturates, then clamps into 0..1
    EXPECT_EQ(plug.getParameter(statetest::kP7), 0.75f);
    // The tag's name appears in the text with a number, yet it must not be passed on to the editor
    // as a parameter.
    for (const auto& [index, value] : editor->taken()) EXPECT_NE(index, statetest::kGUITag);

    // A "parameters" member of another type counts as missing: every value is its default.
    setText(plug, "{\"parameters\": 7}", true);
    // Was 0.75 after the load above, so 0.5 shows that the default was really put back.
    EXPECT_EQ(plug.getParameter(statetest::kP7), 0.5f);
}

TEST(PlugBaseJSONBank, ProgramsAreReadInOrderAndOnlyAsManyAsTheObjectHas) {
    FakeHost host;
    std::vector<ParamInfo> table = statetest::productTable();
    const std::string bank =
        "{\"presets\": [{\"parameters\": {\"kSttP3\": 0.25}, \"name\": \"First\"},"
        " 17,"
        " {\"parameters\": {\"kSttP3\": 0.75}, \"name\": \"Third\"}]}";
    // With room for one program, the load takes the first element and ignores the other two.
    StatePlug one(table, 1);
    setText(one, bank, false);
    EXPECT_EQ(one.getParameter(statetest::kP3), 0.25f);
    EXPECT_EQ(programName(one), "First");

    StatePlug three(table, 3);
    // Named beforehand so that the check below can tell a skipped program from one that was
    // overwritten.
    three.setProgramNameIndexed("Second stays", 1);
    setText(three, bank, false);
    EXPECT_EQ(programName(three, 0), "First");
    EXPECT_EQ(programName(three, 1), "Second stays");  // not an object: skipped
    // The skipped element still uses up its place: the third element goes to program 2 and does
    // not move up to program 1.
    EXPECT_EQ(programName(three, 2), "Third");
    // getParameter takes no program index, so this value is read straight from the program's
    // record.
    EXPECT_EQ(three.programs[2].values[statetest::kP3], 0.75f);

    // The preset form takes the values of the first element of "presets".
    StatePlug preset(table, 1);
    setText(preset, bank, true);
    EXPECT_EQ(preset.getParameter(statetest::kP3), 0.25f);
}

TEST(PlugBaseJSONBank, SnapshotsAreWrittenAndRead) {
    FakeHost host;
    std::vector<ParamInfo> table = statetest::productTable();
    StatePlug plug(table);
    plug.allocateABSlots(2);
    // Only the second snapshot is changed, so the first one must be written in the short form
    // "default". Snapshots carry parameters but no name.
    plug.abSlots[1].values[statetest::kP5] = 0.25f;
    const std::string text = plainText(chunkOf(plug, false, 0));
    EXPECT_THAT(text, HasSubstr("\"ab\":\t[{\n\t\t\t\"parameters\":\t\"default\"\n\t\t}, {\n\t\t\t"
                                "\"parameters\":\t{\n\t\t\t\t" +
                                member(statetest::kP5, "0.2500000000\n\t\t\t}\n\t\t}]")));

    StatePlug other(table);
    // The receiving object gets slots of its own before the load, so there is a second slot for
    // the second element of "ab" to fill.
    other.allocateABSlots(2);
    Bytes copy(text.begin(), text.end());
    other.setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false);
    EXPECT_EQ(other.abSlots[1].values[statetest::kP5], 0.25f);

    // A bank without "ab" starts every snapshot from the loaded values.
    setText(other, "{\"presets\": [{\"parameters\": {\"kSttP6\": 0.75}}]}", false);
    // Slot 1 held 0.25 for kP5 from the load before; finding 0.5 in both slots shows that old
    // snapshot values do not survive.
    for (const ProgramRecord& slot : other.abSlots) {
        EXPECT_EQ(slot.values[statetest::kP6], 0.75f);
        EXPECT_EQ(slot.values[statetest::kP5], 0.5f);
    }
}

// Bytes that are no state document must leave the object exactly as it was.
TEST_F(PlugBaseJSONTest, CorruptChunksChangeNothing) {
    // Value and name both differ from those of a new object, so a load that wrongly reset the
    // state would be noticed as well as one that applied the chunk.
    plug.setParameter(statetest::kP3, 0.25f);
    plug.setProgramName("Before");
    const std::string good = "{\"parameters\": {\"kSttP4\": 0.75}, \"name\": \"After\"}";
    const Bytes envelope = ZipEnvelope::wrap(good.c_str(), good.size() + 1, 9);
    // Builds an intact envelope, so that a refusal must come from the text inside it or from its
    // inflated size.
    const auto zipOf = [](const std::string& text) {
        return ZipEnvelope::wrap(text.c_str(), text.size() + 1, 9);
    };
    // "{" then more spaces than any state holds, then "}": valid JSON beyond the inflate cap.
    const std::string huge = "{" + std::string(StatePlug::kMaxStateBytes + 16, ' ') + "}";

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Case> cases = {
        {"envelope of random bytes", {'Z', 'I', 'P', ' ', 0x78, 0x9c, 0x01, 0x02, 0x03, 0xff}},
        {"magic only", {'Z', 'I', 'P', ' '}},
        {"truncated stream", Bytes(envelope.begin(), envelope.begin() + envelope.size() / 2)},
        {"stream with a flipped byte",
         [&] {
             Bytes b = envelope;
             // Flips bits in the middle of the envelope, leaving its size and its magic as they
             // were.
             b[b.size() / 2] ^= 0x55;
             return b;
         }()},
        {"envelope of a text that is no JSON", zipOf("parameters: default")},
        {"envelope beyond the size cap", zipOf(huge)},
        {"truncated text without a zero byte", Bytes(good.begin(), good.begin() + 30)},
        {"three bytes", {'Z', 'I', 'P'}},
        {"a zero byte first", {0, '{', '}'}},
        {"an array", {'[', '1', ']'}},
        {"a string", {'"', 'd', '"'}},
        {"a number", {'4', '2'}},
    };
    const std::vector<float> before = valuesOf(plug);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.clear();
        // An exact-size heap copy: a read past the end is caught by the address sanitizer.
        auto data = std::make_unique<std::uint8_t[]>(c.bytes.size());
        std::memcpy(data.get(), c.bytes.data(), c.bytes.size());
        // A refused chunk still returns its full size, so the return value does not tell whether
        // the state was taken; the checks below do.
        EXPECT_EQ(plug.setChunk(data.get(), static_cast<VstInt32>(c.bytes.size()), true),
                  static_cast<VstInt32>(c.bytes.size()));
        EXPECT_EQ(valuesOf(plug), before);
        EXPECT_EQ(programName(plug), "Before");
        // The trace was cleared before the call: a refused chunk must not cause a single recorded
        // call to the host.
        EXPECT_THAT(host.trace(), IsEmpty());
    }
    // A null pointer or a size of zero or less returns 0, unlike the refused chunks above.
    EXPECT_EQ(plug.setChunk(nullptr, 10, true), 0);
    std::uint8_t one = '{';
    EXPECT_EQ(plug.setChunk(&one, -1, true), 0);
    EXPECT_EQ(plug.setChunk(&one, 0, true), 0);
    EXPECT_EQ(valuesOf(plug), before);

    // The same envelope, whole, is a state.
    Bytes whole = envelope;
    // Shows that the shortened and altered copies were refused for their damage and not for their
    // content. kP3 is not named in this state, so it goes from 0.25 to its default of 0.5.
    plug.setChunk(whole.data(), static_cast<VstInt32>(whole.size()), true);
    EXPECT_EQ(programName(plug), "After");
    EXPECT_EQ(plug.getParameter(statetest::kP4), 0.75f);
    EXPECT_EQ(plug.getParameter(statetest::kP3), 0.5f);
}

TEST_F(PlugBaseJSONTest, ResumeReleasesTheChunk) {
    void* data = nullptr;
    ASSERT_GT(plug.getChunk(&data, false), 0);
    // The host receives a pointer into the plug-in's own buffer, which stays usable only until
    // that buffer is changed or released, as resume does next.
    EXPECT_EQ(data, plug.chunkBuffer.data());
    plug.resume();
    EXPECT_TRUE(plug.chunkBuffer.empty());
    EXPECT_EQ(plug.chunkSize, 0);
    // Without a place to store the pointer there is nothing to hand out, so the size is 0.
    EXPECT_EQ(plug.getChunk(nullptr, false), 0);
}

TEST(PlugBaseJSONHeader, OnlyTheInstanceThatMadeAHeaderOwnsIt) {
    FakeHost host;
    std::vector<ParamInfo> table = statetest::productTable();
    auto maker = std::make_unique<StatePlug>(table);
    maker->setProgramName("Shared name");
    // The header carries the brand, product and program names and, under "plug", a tag that ties
    // it to the instance that made it.
    JsonPtr header = maker->makeHeaderJson();
    ASSERT_TRUE(header);
    EXPECT_STREQ(jsonStringMember(header.get(), "brandname")->valuestring, "ZelkAudio");
    EXPECT_STREQ(jsonStringMember(header.get(), "plugname")->valuestring, "Testbrace");
    EXPECT_STREQ(jsonStringMember(header.get(), "progname")->valuestring, "Shared name");
    const std::string tag = jsonStringMember(header.get(), "plug")->valuestring;
    EXPECT_TRUE(maker->isOwnHeader(header.get()));

    // Same vendor, product and program name, but another instance.
    StatePlug sibling(table);
    // With all the names equal, only the tag can tell the two instances apart.
    sibling.setProgramName("Shared name");
    EXPECT_FALSE(sibling.isOwnHeader(header.get()));
    // A later instance (which may sit at the same address) does not own it either.
    maker.reset();
    // Made after the first instance is destroyed, so it may reuse that memory; a tag built from
    // the address alone could then match by accident.
    auto later = std::make_unique<StatePlug>(table);
    EXPECT_FALSE(later->isOwnHeader(header.get()));

    EXPECT_FALSE(sibling.isOwnHeader(nullptr));
    // Holds the first instance's tag under a key in capitals. It is the counterpart to ownUpper
    // below: same key, but a tag that does not belong to the instance asked.
    JsonPtr upper = parseJson("{\"PLUG\": \"" + tag + "\"}");
    JsonPtr wrongType = parseJson("{\"plug\": 5}");
    EXPECT_FALSE(later->isOwnHeader(wrongType.get()));
    JsonPtr own = later->makeHeaderJson();
    JsonPtr ownUpper = parseJson(
        "{\"PLUG\": \"" + std::string(jsonStringMember(own.get(), "plug")->valuestring) + "\"}");
    // This header has no names at all, so a matching tag is enough, and its key is found in any
    // case.
    EXPECT_TRUE(later->isOwnHeader(ownUpper.get()));
    EXPECT_FALSE(later->isOwnHeader(upper.get()));
}

}  // namespace
