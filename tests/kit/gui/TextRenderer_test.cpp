// The box text renderer that stands in for real fonts, and the process-wide renderer slot.

#include "kit/gui/TextRenderer.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <vector>

#include "editor/CDIB.h"

namespace {

TEST(BoxTextRenderer, EachCharacterAdvancesSixTenthsOfTheSize) {
    BoxTextRenderer box;
    // Arrays without a terminating zero, so that ASan reports any read past the text.
    const char cutShort[] = {'a', '\xE2', '\x82'};
    const char stray[] = {'\x80', '\xBF', '\xFF'};
    const char overlong[] = {'\xC0', '\xAF'};
    const char euro[] = {'\xE2', '\x82', '\xAC'};
    struct Case {
        std::string_view text;
        int characters;
    };
    for (const Case& c :
         {Case{"", 0}, Case{"Ab c", 4}, Case{"\xC3\xA9t\xC3\xA9", 3}, Case{{euro, sizeof euro}, 1},
          Case{"\xF0\x9F\x8E\xB9", 1}, Case{{cutShort, sizeof cutShort}, 3},
          Case{{stray, sizeof stray}, 3}, Case{{overlong, sizeof overlong}, 2},
          Case{"\xED\xA0\x80", 3}}) {  // a surrogate is not a character
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_FLOAT_EQ(box.stringWidth(c.text, "any", 10.0f), 6.0f * float(c.characters));
    }
    EXPECT_FLOAT_EQ(box.stringWidth("abc", "any", 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(box.stringWidth("abc", "any", -4.0f), 0.0f);
}

TEST(BoxTextRenderer, DrawsABoxPerCharacterInsideTheClip) {
    BoxTextRenderer box;
    CDIB target(30, 20, true);
    // Size 10 at x 2, centre 15: boxes [2, 7), [8, 13), (space), [20, 25) over rows [12, 18).
    box.drawString(target, {0, 0, 23, 20}, 2.0f, 15.0f, "Ab c", "any", 10.0f,
                   CColor(0, 0, 255, 128));
    const std::uint32_t half = 0x80000080u;
    EXPECT_EQ(target.getPixel(2, 12), half);
    EXPECT_EQ(target.getPixel(6, 17), half);
    EXPECT_EQ(target.getPixel(8, 12), half);
    EXPECT_EQ(target.getPixel(7, 15), 0u);
    EXPECT_EQ(target.getPixel(2, 11), 0u);
    EXPECT_EQ(target.getPixel(2, 18), 0u);
    EXPECT_EQ(target.getPixel(16, 15), 0u);  // the space
    EXPECT_EQ(target.getPixel(22, 15), half);
    EXPECT_EQ(target.getPixel(23, 15), 0u);  // clipped
    // A clip reaching past the bitmap is held to it.
    box.drawString(target, {-100, -100, 100, 100}, -3.0f, 19.0f, "xxxxxxxxxx", "any", 10.0f,
                   CColor(255, 0, 0));
    EXPECT_EQ(target.getPixel(0, 19), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel(29, 16), 0xFFFF0000u);
}

TEST(TextRendererSlot, InstalledRendererIsSeenByEveryThreadAndNullRestoresTheBox) {
    class Fixed : public TextRenderer {
    public:
        float stringWidth(std::string_view, std::string_view, float) override { return 42.0f; }
        void drawString(CBitmap&, const TextClip&, float, float, std::string_view, std::string_view,
                        float, CColor) override {}
    } fixed;
    EXPECT_NE(dynamic_cast<BoxTextRenderer*>(&textRenderer()), nullptr);
    setTextRenderer(&fixed);
    float seen = 0.0f;
    std::thread reader([&] { seen = textRenderer().stringWidth("a", "", 10.0f); });
    reader.join();
    EXPECT_FLOAT_EQ(seen, 42.0f);
    setTextRenderer(nullptr);
    EXPECT_FLOAT_EQ(textRenderer().stringWidth("a", "", 10.0f), 6.0f);
}

}  // namespace
