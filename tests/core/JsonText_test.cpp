#include "core/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(JsonText, NumbersPrintInTheProductsFormat) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.0, "0"},
        {-5.0, "-5"},
        {2147483647.0, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {2147483648.0, "2147483648"},  // integral beyond 32 bits: "%.0f"
        {-3.0e10, "-30000000000"},
        {0.5, "0.5000000000"},  // "%.10f"
        {-123.25, "-123.2500000000"},
        {1.0e-7, "1.000000e-07"},        // tiny: "%e"
        {1234567890.5, "1.234568e+09"},  // huge and not integral: "%e"
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatJsonNumber(c.value), c.text) << c.value;
}

TEST(JsonText, PrintsCompactOrFormattedAndParsesByLength) {
    // The length bounds the parse: the bytes after it are never looked at.
    const std::string text = "{\"a\":1,\"b\":[0.25,\"x\",{\"c\":1e-9}]}garbage";
    JsonPtr json = parseJson(std::string_view(text).substr(0, text.find("garbage")));
    ASSERT_TRUE(json);
    EXPECT_EQ(printJson(json.get(), false),
              "{\"a\":1,\"b\":[0.2500000000,\"x\",{\"c\":1.000000e-09}]}");
    EXPECT_NE(printJson(json.get(), true).find("\n"), std::string::npos);
    // The tree itself keeps its numbers.
    EXPECT_TRUE(cJSON_IsNumber(cJSON_GetObjectItem(json.get(), "a")));
    // Only the item itself is printed, not its siblings.
    EXPECT_EQ(printJson(cJSON_GetObjectItem(json.get(), "a"), false), "1");

    EXPECT_FALSE(parseJson({}));
    EXPECT_FALSE(parseJson("{\"a\":"));
    EXPECT_EQ(printJson(nullptr, false), "");
}

}  // namespace
