// Fitting names into widths: one line cut with an ellipsis, several lines wrapped at spaces and
// broken with hyphens, measured in the rack's control font.

#include "widgets/TextFit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/TrueTypeFont.h"

namespace {

constexpr float kSize = 14.0f;
const std::string kEllipsis = "\xE2\x80\xA6";

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = getTrueTypeFont("Montserrat-Bold");
        ASSERT_NE(font, nullptr);
    }
    float width(const std::string& text) const {
        float w = 0.0f;
        measureText(font, kSize, text.c_str(), &w, nullptr);
        return w;
    }
    widgettest::WidgetRig rig;  // the rack's fonts
    TrueTypeFont* font = nullptr;
};

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(TextFitTest, ExactWidthIsKeptAndOnePixelLessCutsTwoCharacters) {
    const std::string name = "Oscillator WW";
    const float w = width(name);
    bool shortened = true;
    EXPECT_EQ(fitTextWithEllipsis(font, kSize, name, w, &shortened), name);
    EXPECT_FALSE(shortened);

    // The first try keeps n - 2 characters; it fits here, since "WW" is wider than "…".
    const std::string expected = "Oscillator " + kEllipsis;
    ASSERT_LE(width(expected), w - 1.0f);
    EXPECT_EQ(fitTextWithEllipsis(font, kSize, name, w - 1.0f, &shortened), expected);
    EXPECT_TRUE(shortened);
}

TEST_F(TextFitTest, CutsBetweenWholeCharactersUntilItFits) {
    const struct {
        std::string text;
        std::string widthOf;  // the view is as wide as this text
        std::string expected;
    } cases[] = {
        // Multi-byte characters are kept or dropped whole.
        {"Ch\xC3\xB6r \xC3\xA9t\xC3\xA9 \xE2\x86\x92 Bass", "Ch\xC3\xB6r \xC3\xA9t" + kEllipsis,
         "Ch\xC3\xB6r \xC3\xA9t" + kEllipsis},
        // Narrower than the ellipsis itself: the ellipsis alone, and no endless search.
        {"Resonance", "", kEllipsis},
        // A long text is cut to what fits, whatever its length.
        {std::string(600, 'x'), "xxxx" + kEllipsis, "xxxx" + kEllipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        bool shortened = false;
        EXPECT_EQ(fitTextWithEllipsis(font, kSize, c.text, width(c.widthOf), &shortened),
                  c.expected);
        EXPECT_TRUE(shortened);
    }
}

TEST_F(TextFitTest, WrapsWordsIntoLines) {
    const struct {
        const char* name;
        std::string text;
        std::string widthOf;
        int lineCount;
        std::vector<std::string> lines;
        bool shortened;
    } cases[] = {
        {"fits whole", "Filter Cutoff", "Filter Cutoff", 2, {"Filter Cutoff"}, false},
        {"second line",
         "Filter Cutoff Frequency",
         "Filter Cutoff",
         2,
         {"Filter Cutoff", "Frequency"},
         false},
        {"three lines",
         "Filter Cutoff Frequency",
         "Frequency",
         3,
         {"Filter", "Cutoff", "Frequency"},
         false},
        {"empty", "", "Filter", 2, {}, false},
        {"only spaces", "   ", "Filter", 2, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool shortened = !c.shortened;
        EXPECT_EQ(wrapTextLines(font, kSize, c.text, width(c.widthOf), c.lineCount, &shortened),
                  c.lines);
        EXPECT_EQ(shortened, c.shortened);
    }
}

TEST_F(TextFitTest, LastLineEndsWithEllipsisWhenWordsAreLeftOver) {
    const std::string text = "Filter Cutoff Frequency Envelope Amount";
    const float w = width("Filter Cutoff F");
    bool shortened = false;
    const std::vector<std::string> lines = wrapTextLines(font, kSize, text, w, 2, &shortened);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Filter Cutoff");
    EXPECT_TRUE(endsWith(lines[1], kEllipsis)) << lines[1];
    EXPECT_EQ(lines[1].rfind("Frequency", 0), 0u) << lines[1];
    EXPECT_LE(width(lines[1]), w);
    EXPECT_TRUE(shortened);

    // A last line that would fit, with words dropped after it, still shows the ellipsis.
    const std::vector<std::string> one =
        wrapTextLines(font, kSize, "Cutoff Frequency", width("Cutoff" + kEllipsis), 1, &shortened);
    EXPECT_EQ(one, std::vector<std::string>{"Cutoff" + kEllipsis});
    EXPECT_TRUE(shortened);
}

TEST_F(TextFitTest, WordWiderThanTheLineIsBrokenWithHyphens) {
    const std::string word = "Supercalifragilistic";
    const float w = width("Supercal-");
    bool shortened = true;
    const std::vector<std::string> lines = wrapTextLines(font, kSize, word, w, 4, &shortened);
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(width(lines[i]), w) << lines[i];
        std::string part = lines[i];
        if (i + 1 < lines.size()) {
            EXPECT_TRUE(endsWith(part, "-")) << part;
            part.pop_back();
        }
        joined += part;
    }
    EXPECT_EQ(joined, word);
    EXPECT_FALSE(shortened);

    // Out of lines: the rest is cut off with an ellipsis, no hyphen inside the last line.
    const std::vector<std::string> two = wrapTextLines(font, kSize, word, w, 2, &shortened);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_TRUE(endsWith(two[0], "-"));
    EXPECT_TRUE(endsWith(two[1], kEllipsis)) << two[1];
    EXPECT_EQ(two[1].find('-'), std::string::npos) << two[1];
    EXPECT_LE(width(two[1]), w);
    EXPECT_TRUE(shortened);
}

TEST_F(TextFitTest, WidthNarrowerThanOneCharacterStillEnds) {
    bool shortened = false;
    const std::vector<std::string> lines =
        wrapTextLines(font, kSize, "Wide Words", 1.0f, 3, &shortened);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(shortened);
}

}  // namespace
