/*
 * Exercises the JSON text layer and the compressed envelope built around such text. The JSON tests
 * build or parse a cJSON tree held by a JsonPtr, then compare the printed text or the members
 * looked up in it. The envelope tests wrap a text together with its terminating zero, unwrap it
 * and compare the bytes, then pass in damaged or foreign data that must give no result. The number
 * test switches the process-wide LC_NUMERIC locale, so it has to put "C" back for the tests that
 * run after it.
 */
#include "core/JsonText.h"
#include "core/ZipEnvelope.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

namespace {

TEST(JsonNumber, FollowsTheProductRuleInAnyLocale) {
    struct Case {
        double value;
        const char* text;
    };
    // Integral values print without a fraction even beyond 32 bits, as 3e10 shows. Other values
    // get ten decimals, or an exponent form when tiny or huge: 0.000001 still prints as
    // 0.0000010000, while 1e-7 becomes 1.000000e-07. The exponent form keeps six decimals, so
    // 1500000000.5 loses its half.
    const Case cases[] = {
        {3, "3"},
        {-2147483648.0, "-2147483648"},
        {2147483647.0, "2147483647"},
        {3e10, "30000000000"},
        {-3e10, "-30000000000"},
        {1e-7, "1.000000e-07"},
        {-1e-7, "-1.000000e-07"},
        {1500000000.5, "1.500000e+09"},
        {0.25, "0.2500000000"},
        {-0.5, "-0.5000000000"},
        {0.000001, "0.0000010000"},
        {0, "0"},
    };
    // A German locale: "de_DE" where no UTF-8 one is known by that name (Windows).
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? "de_DE.UTF-8" : "de_DE";
    // The probe above has already switched the locale if it knew the name.
    std::setlocale(LC_NUMERIC, "C");
    for (const char* locale : {"C", german}) {
        // setlocale returns null for an unknown name and changes nothing, so without this check
        // the German pass would just repeat the "C" pass.
        ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << locale;
        for (const Case& c : cases) EXPECT_EQ(formatJsonNumber(c.value), c.text) << c.value;
    }
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(formatJsonNumber(std::nan("")), "null");
}

TEST(JsonPrint, FormattedAndCompactFormsReadBackTheSame) {
    JsonPtr tree(cJSON_CreateObject());
    cJSON_AddNumberToObject(tree.get(), "kSysFineTune", 0.5);
    cJSON_AddStringToObject(tree.get(), "name", "Quote \" back\\slash \n tab\t \x01 \xc3\xa9");
    // The tree owns the array and, through it, the items added below; releasing the JsonPtr frees
    // them all.
    cJSON* arr = cJSON_AddArrayToObject(tree.get(), "presets");
    cJSON_AddItemToArray(arr, cJSON_CreateTrue());
    cJSON_AddItemToArray(arr, cJSON_CreateNull());
    cJSON_AddItemToArray(arr, cJSON_CreateObject());

    const std::string compact = printJson(tree.get(), false);
    EXPECT_EQ(compact,
              "{\"kSysFineTune\":0.5000000000,\"name\":\"Quote \\\" back\\\\slash \\n tab\\t \\u0001 "
              "\xc3\xa9\",\"presets\":[true,null,{}]}");
    const std::string formatted = printJson(tree.get(), true);
    // 33 characters reach just past the first line break after the member: the brace, the break,
    // the tab, the member with its ten decimals, the comma and the break.
    EXPECT_EQ(formatted.substr(0, 33), "{\n\t\"kSysFineTune\":\t0.5000000000,\n");
    for (const std::string& text : {compact, formatted}) {
        JsonPtr back = parseJson(text);
        ASSERT_TRUE(back);
        EXPECT_TRUE(cJSON_Compare(back.get(), tree.get(), true));
    }
}

TEST(JsonParse, StopsAtTheGivenLengthAndTypedLookupsRejectOtherTypes) {
    const char text[] = {'{', '"', 'a', '"', ':', '1', '}'};  // no terminating zero
    EXPECT_FALSE(parseJson(std::string_view(text, 6)));  // the closing brace lies beyond the given length
    JsonPtr ok = parseJson(std::string_view(text, sizeof text));
    ASSERT_TRUE(ok);
    // The member is written "a", so finding it as "A" shows that lookup ignores case.
    EXPECT_NE(jsonNumberMember(ok.get(), "A"), nullptr);
    EXPECT_EQ(jsonStringMember(ok.get(), "a"), nullptr);
    EXPECT_EQ(jsonArrayMember(ok.get(), "a"), nullptr);
    EXPECT_EQ(jsonMember(nullptr, "a"), nullptr);
    const char withZero[] = "{\"b\":2}\0garbage";
    // sizeof also counts the embedded zero, the bytes after it and the literal's own zero, yet the
    // parse succeeds.
    EXPECT_TRUE(parseJson(std::string_view(withZero, sizeof withZero)));
}

TEST(ZipEnvelope, WrapsWithMagicAndInflatesToTheSameBytesWithAZero) {
    std::string text = "{\n\t\"parameters\":\t\"default\",\n\t\"name\":\t\"-\"\n}";
    // Adds 3000 times 51 bytes, about 153,000, so the data cannot pass through a single
    // 16,384-byte piece.
    for (int i = 0; i < 3000; ++i) text += " padding that spans several sixteen-kilobyte pieces";
    const auto wrapped = ZipEnvelope::wrap(text.c_str(), text.size() + 1, 9);
    ASSERT_GT(wrapped.size(), 4u);
    EXPECT_EQ(std::memcmp(wrapped.data(), "ZIP ", 4), 0);
    EXPECT_LT(wrapped.size(), text.size() / 4);
    const auto back = ZipEnvelope::unwrap(wrapped.data(), wrapped.size());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), text.size() + 2);  // the text, its zero, and the reader's zero
    // This string is built up to the first zero byte, so it matches only if the zero that was
    // wrapped came back in its place.
    EXPECT_EQ(std::string(back->data()), text);
}

TEST(ZipEnvelope, BrokenTruncatedOversizedOrForeignDataIsRefused) {
    const std::string text(100000, 'a');
    auto wrapped = ZipEnvelope::wrap(text.c_str(), text.size() + 1, 9);
    ASSERT_FALSE(wrapped.empty());

    auto truncated = wrapped;
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(ZipEnvelope::unwrap(truncated.data(), truncated.size()));

    auto corrupt = wrapped;
    // Four magic bytes and the two-byte zlib header come first, so index 6 is the first byte of
    // the compressed data.
    corrupt[6] ^= 0xFF;
    EXPECT_FALSE(ZipEnvelope::unwrap(corrupt.data(), corrupt.size()));

    EXPECT_FALSE(ZipEnvelope::unwrap(wrapped.data(), wrapped.size(), 50000));  // bomb guard
    EXPECT_FALSE(ZipEnvelope::unwrap("ZIP", 3));
    // The length of 8 counts the seven characters and the literal's zero; plain JSON without the
    // magic is not an envelope.
    EXPECT_FALSE(ZipEnvelope::unwrap("{\"a\":1}", 8));
    EXPECT_FALSE(ZipEnvelope::unwrap(nullptr, 10));
    const unsigned char magicOnly[] = {'Z', 'I', 'P', ' '};
    EXPECT_FALSE(ZipEnvelope::unwrap(magicOnly, 4));
}

}  // namespace
