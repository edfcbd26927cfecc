// Text in rectangles through the label cache, the rounded bitmaps, thick lines and the label
// text helpers, drawn on the software context and probed by pixel.

#include "widgets/DrawingServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/EditorGlobals.h"
#include "editor/OGLFrame.h"
#include "editor/PixelProbe.h"
#include "editor/StaticTextLabelCache.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"

// Checks the shared drawing helpers by their results: pixels in a software picture, the contents
// of the label cache, returned strings and the installed hook pointers. The text tests share a
// fixture whose slots each hold at most one cached label, and its teardown fails if an entry
// outlives them. Bitmap and line tests build their own images and compare colours, coverage or
// whole snapshots. The hook test changes program-wide state and puts the earlier values back at
// its end.
const platform::ResourceTable& drawingTestFonts();

namespace {

// The cache test also writes this name into its entries, because labels are matched by font name.
constexpr const char* kFont = "OpenSans-Regular";

// Ignores alpha, so the opaque black ground of the test pictures counts as empty.
bool ink(std::uint32_t pixel) {
    return (pixel & 0xFFFFFFu) != 0;
}

// The inked columns and rows of a picture: first and last (-1 when none).
struct InkBox {
    int left = -1, right = -1, top = -1, bottom = -1;
};
// Both ends are inclusive: a single inked pixel at (3, 5) gives left = right = 3 and top = bottom
// = 5. Rows are visited from the top, so the first hit fixes the top and the latest one the
// bottom, whereas columns need comparing on each hit.
InkBox inkBox(const CDIB& p) {
    InkBox b;
    for (int y = 0; y < p.getHeight(); ++y)
        for (int x = 0; x < p.getWidth(); ++x) {
            if (!ink(p.getPixel(x, y))) continue;
            if (b.left < 0 || x < b.left) b.left = x;
            if (x > b.right) b.right = x;
            if (b.top < 0) b.top = y;
            b.bottom = y;
        }
    return b;
}

// Lists the entries as "text:count" in cache order, so comparisons check the order as well. The
// cache stays locked during the walk and the strings are copies, so the result can be used after
// the lock is released.
std::vector<std::string> cacheState() {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::lock_guard guard(cache);
    std::vector<std::string> out;
    for (const auto& e : cache.entries()) out.push_back(e.text + ":" + std::to_string(e.refCount));
    return out;
}

// A black picture with a software context over it and the test font; the label cache empty
// before and after.
class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setModuleResources(&drawingTestFonts());
        font = getTrueTypeFont(kFont);
        ASSERT_NE(font, nullptr);
        // An entry left by an earlier test would upset the exact lists compared below, so the test
        // stops here rather than fail later with a misleading count.
        ASSERT_TRUE(cacheState().empty());
    }
    void TearDown() override {
        for (CDIB*& slot : slots) {
            StaticTextLabelCache::instance().releaseLocked(slot);
            // Cleared so that no slot keeps a pointer to a label it no longer holds.
            slot = nullptr;
        }
        // With the slots released nothing may remain: a leftover entry means that some draw
        // counted a holder too many.
        EXPECT_TRUE(cacheState().empty());
        clearFontCache();
        platform::setModuleResources(nullptr);
    }
    // The context is built on the picture's raw pointer, so the two are replaced together. Call
    // this before the first draw; until then both are null.
    void newPicture(int width, int height) {
        picture = pixelprobe::filled(width, height, 0xFF000000u);
        context = std::make_unique<CDrawContext>(picture.get());
    }

    TrueTypeFont* font = nullptr;
    std::unique_ptr<CDIB> picture;
    // Declared after the picture, so it is destroyed first and does not outlive the pixels it
    // draws on.
    std::unique_ptr<CDrawContext> context;
    CDIB* slots[3] = {};
};

TEST_F(TextDrawing, AlignsLeftCentreAndRightInTheRectangle) {
    const CRect rect(20, 10, 180, 50);
    struct Case {
        int align;
        bool useSlot;
    };
    // Runs each alignment with and without a slot, since both ways of drawing must place the text
    // alike. The three slot cases share one slot with the same text, size and colour, so the later
    // ones draw a label that is already held.
    for (const Case c : {Case{kTextLeft, false}, Case{kTextCentre, false}, Case{kTextRight, false},
                         Case{kTextLeft, true}, Case{kTextCentre, true}, Case{kTextRight, true}}) {
        SCOPED_TRACE(testing::Message() << "align " << c.align << " slot " << c.useSlot);
        newPicture(200, 60);
        const float w = drawText(context.get(), rect, font, "Level", 16.0f, c.align, true,
                                 0xFFFFFFFFu, c.useSlot ? &slots[0] : nullptr);
        ASSERT_GT(w, 10.0f);
        const InkBox b = inkBox(*picture);
        ASSERT_GE(b.left, 0);
        // The rectangle is 160 wide from 20 to 180. A text 40 wide would start at 20 on the left,
        // at 20 + 60 = 80 centred and at 180 - 40 = 140 on the right.
        const float start = c.align == kTextLeft     ? rect.left
                            : c.align == kTextCentre ? rect.left + (rect.width() - w) * 0.5f
                                                     : rect.right - w;
        // The ink lies inside the bitmap's span, within a side bearing of its ends.
        EXPECT_GE(b.left, int(start) - 1);
        EXPECT_LE(b.left, int(start) + 3);
        EXPECT_LE(b.right, int(std::ceil(start + w)));
        EXPECT_GE(b.right, int(start + w) - 4);
        // Centred vertically: as much room above the ink as below, give or take the descent.
        const float middle = (b.top + b.bottom) * 0.5f;
        // The rectangle's middle is row 30, so the ink's middle must fall between 27 and 33.
        EXPECT_NEAR(middle, (rect.top + rect.bottom) * 0.5f, 3.0f);
        EXPECT_GT(b.top, int(rect.top));
    }
}

TEST_F(TextDrawing, RightAlignedTextWiderThanItsRectangleIsClippedOnTheLeft) {
    newPicture(200, 40);
    const CRect rect(60, 5, 100, 35);  // much narrower than the text
    // The text starts at 100 - w, left of column 60, so only the clip keeps ink out of the columns
    // before the rectangle.
    context->setClipRect(rect);
    const float w = drawText(context.get(), rect, font, "Oscillator Mix", 16.0f, kTextRight, true,
                             0xFFFFFFFFu, &slots[0]);
    ASSERT_GT(w, rect.width());
    const InkBox b = inkBox(*picture);
    ASSERT_GE(b.left, 0);
    EXPECT_GE(b.left, 60);
    // The right edge is exclusive: a rectangle ending at 100 has 99 as its last column.
    EXPECT_LE(b.right, 99);
    // The text's end sits at the right edge, its start cut off at the left one.
    EXPECT_GE(b.right, 96);
    EXPECT_LE(b.left, 62);
}

TEST_F(TextDrawing, TopAlignedTextStartsAtTheTopAndEmptyTextDrawsNothing) {
    newPicture(120, 60);
    // Empty text and a missing font both return width 0, take no cache entry and leave the picture
    // black. The checks on the slot and the ink below cover both calls.
    EXPECT_EQ(drawText(context.get(), CRect(0, 0, 120, 60), font, "", 16.0f, 0, true, 0xFFFFFFFFu,
                       &slots[0]),
              0.0f);
    EXPECT_EQ(drawText(context.get(), CRect(0, 0, 120, 60), nullptr, "X", 16.0f, 0, true,
                       0xFFFFFFFFu, &slots[0]),
              0.0f);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(inkBox(*picture).left, -1);
    drawText(context.get(), CRect(0, 0, 120, 60), font, "Top", 16.0f, 0, false, 0xFFFFFFFFu,
             nullptr);
    // Vertical centring is off here. Centred in 60 rows, a text of size 16 would start well below
    // row 8.
    EXPECT_LT(inkBox(*picture).top, 8);
}

TEST_F(TextDrawing, ColourIsReadAsAlphaRedGreenBlue) {
    newPicture(100, 30);
    drawText(context.get(), CRect(0, 0, 100, 30), font, "IIII", 20.0f, 0, true, 0x00FF0000u,
             &slots[0]);
    // The brightest pixel is pure red: red in bits 16-23, alpha 0 counts as opaque.
    std::uint32_t brightest = 0;
    // Compares the red channel alone. If the colour were read with red in the low byte, the text
    // would come out blue, brightest would stay 0 and the check for more than 200 would fail.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if ((picture->getPixel(x, y) & 0xFF0000u) > (brightest & 0xFF0000u))
                brightest = picture->getPixel(x, y);
    EXPECT_EQ(brightest & 0xFFFFu, 0u);
    EXPECT_GT((brightest >> 16) & 0xFF, 200u);
}

// Slot moves between texts, as widgets change what they show: the shared entry counts its
// holders and goes with the last.
TEST_F(TextDrawing, LabelCacheSharesCountsAndRemovesEntriesAsSlotsMove) {
    newPicture(100, 30);
    struct Step {
        int slot;
        const char* text;
        std::vector<std::string> after;
    };
    // Each row gives the whole cache after one draw. In the fifth, slot 1 leaves "Cutoff", whose
    // count falls from 1 to 0 and whose entry goes, while "Drive" joins at the end. In the last,
    // slot 2 gives up "Reso" in the same way, which leaves one entry with three holders.
    const Step steps[] = {
        {0, "Cutoff", {"Cutoff:1"}},         {1, "Cutoff", {"Cutoff:2"}},
        {1, "Cutoff", {"Cutoff:2"}},  // unchanged: no new holder
        {0, "Reso", {"Cutoff:1", "Reso:1"}}, {1, "Drive", {"Reso:1", "Drive:1"}},
        {2, "Reso", {"Reso:2", "Drive:1"}},  {0, "Drive", {"Reso:1", "Drive:2"}},
        {2, "Drive", {"Drive:3"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string("slot ") + std::to_string(s.slot) + " " + s.text);
        CDIB* before = slots[s.slot];
        drawText(context.get(), CRect(0, 0, 100, 30), font, s.text, 14.0f, 0, true, 0xFFFFFFFFu,
                 &slots[s.slot]);
        EXPECT_EQ(cacheState(), s.after);
        // Only the third step gets through: slot 1 is still null before the second. Drawing the
        // same text again must keep the very same bitmap.
        if (std::string(s.text) == "Cutoff" && s.slot == 1 && before) {
            EXPECT_EQ(slots[1], before);
        }
    }
    // Three slots on one text hold one bitmap.
    EXPECT_EQ(slots[0], slots[1]);
    EXPECT_EQ(slots[1], slots[2]);
    StaticTextLabelCache::instance().releaseLocked(slots[0]);
    // Cleared by hand after the release, so that teardown does not give up the same hold twice.
    slots[0] = nullptr;
    EXPECT_EQ(cacheState(), std::vector<std::string>{"Drive:2"});
}

TEST_F(TextDrawing, LabelCacheKeysSizeColourAndShadow) {
    newPicture(100, 30);
    const CRect r(0, 0, 100, 30);
    drawText(context.get(), r, font, "Pan", 14.0f, 0, true, 0xFFFFFFFFu, &slots[0]);
    drawText(context.get(), r, font, "Pan", 15.0f, 0, true, 0xFFFFFFFFu, &slots[1]);
    drawText(context.get(), r, font, "Pan", 14.0f, 0, true, 0xFF00FF00u, &slots[2]);
    // The text is the same three times, but size 15 and the green colour each need an entry of
    // their own, so none is shared.
    EXPECT_EQ(cacheState(), (std::vector<std::string>{"Pan:1", "Pan:1", "Pan:1"}));
    drawText(context.get(), r, font, "Pan", 14.0f, 0, true, 0xFFFFFFFFu, &slots[2], 2);
    // Slot 2 drops its green entry and takes white with a shadow argument of 2. Were that argument
    // not part of the key, it would join slot 0's label and the list would read "Pan:2" alongside
    // "Pan:1".
    EXPECT_EQ(cacheState(), (std::vector<std::string>{"Pan:1", "Pan:1", "Pan:1"}));
    drawText(context.get(), r, font, "Pan", 14.0f, 0, true, 0xFFFFFFFFu, &slots[1]);
    // Slot 1 gives up size 15 and now matches slot 0 fully, so that entry has two holders and the
    // shadowed one stays alone.
    EXPECT_EQ(cacheState(), (std::vector<std::string>{"Pan:2", "Pan:1"}));
}

// The font cache empties with the last editor; the next editor's record may sit elsewhere (or
// at the same address for another font). Entries go by the font's name.
TEST_F(TextDrawing, LabelCacheFindsItsEntryByFontNameAfterTheFontCacheEmptied) {
    newPicture(100, 30);
    drawText(context.get(), CRect(0, 0, 100, 30), font, "Gain", 14.0f, 0, true, 0xFFFFFFFFu,
             &slots[0]);
    CDIB* first = slots[0];
    clearFontCache();
    // The pointer from before the clearing must not be used again, so the font is looked up anew
    // before the next draw.
    font = getTrueTypeFont(kFont);
    ASSERT_NE(font, nullptr);
    drawText(context.get(), CRect(0, 0, 100, 30), font, "Gain", 14.0f, 0, true, 0xFFFFFFFFu,
             &slots[1]);
    // The same bitmap comes back, so the label outlived the font record it was rendered from.
    EXPECT_EQ(slots[1], first);
    EXPECT_EQ(cacheState(), std::vector<std::string>{"Gain:2"});

    StaticTextLabelCache::Entry a, b;
    a.fontName = b.fontName = kFont;
    a.text = b.text = "Gain";
    a.size = b.size = 14.0f;
    EXPECT_TRUE(StaticTextLabelCache::Entry::matches(a, b));
    b.fontName = "Montserrat-Bold";
    EXPECT_FALSE(StaticTextLabelCache::Entry::matches(a, b));
    b = a;
    // Six characters with a zero in the middle. A comparison that stopped at the zero would see
    // "Gain" on both sides and wrongly match, so the full lengths must count.
    b.text = std::string("Gain\0x", 6);
    EXPECT_FALSE(StaticTextLabelCache::Entry::matches(a, b));
}

// -- rounded bitmaps ------------------------------------------------------------------------

constexpr std::uint32_t kRedKit = 0x000000FFu;    // kit order
// Kit order has red in the low byte and blue in bits 16 to 23, the reverse of the pictures:
// kRedKit reads back as 0xFFFF0000. Green sits in the middle and looks the same either way.
constexpr std::uint32_t kGreenKit = 0x0000FF00u;  // kit order

TEST(RoundedFrame, RadiusZeroAllCornersIsAPlainBoxWithAOnePointOutline) {
    CDrawContext gdi(nullptr);
    std::unique_ptr<CDIB> box(createRoundedFrameBitmap(&gdi, 10, 6, 0, kGreenKit, kRedKit, 3));
    ASSERT_TRUE(box);
    // The bitmap is one larger than asked in each direction, 11 by 7 for a box of 10 by 6. The
    // outline therefore lies in column 9 and row 5, not on the bitmap's last ones.
    EXPECT_EQ(box->getWidth(), 11);
    EXPECT_EQ(box->getHeight(), 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const std::uint32_t p = box->getPixel(x, y);
            if (x == 10 || y == 6)
                EXPECT_EQ(p, 0u);  // the extra column and row stay empty
            else if (x == 0 || x == 9 || y == 0 || y == 5)
                EXPECT_EQ(p, 0xFFFF0000u);
            else
                EXPECT_EQ(p, 0xFF00FF00u);
        }
    // A zero or negative size yields null and no empty bitmap, so callers have to test the result.
    EXPECT_EQ(createRoundedFrameBitmap(&gdi, 0, 6, 0, 0, 0, 3), nullptr);
    EXPECT_EQ(createRoundedFrameBitmap(&gdi, 10, -1, 0, 0, 0, 3), nullptr);
}

TEST(RoundedFrame, FlagsOneRoundsOnlyTheTopCornersAndFillAlphaIsOpacity) {
    CDrawContext gdi(nullptr);
    // Fill at alpha 0x80 (about half), blue in kit order.
    std::unique_ptr<CDIB> box(createRoundedFrameBitmap(&gdi, 30, 20, 8, 0x80FF0000u, kRedKit, 1));
    ASSERT_TRUE(box);
    // Top corners are cut away, bottom ones are square and stroked.
    EXPECT_EQ(box->getPixel(0, 0), 0u);
    EXPECT_EQ(box->getPixel(29, 0), 0u);
    EXPECT_EQ(box->getPixel(0, 19), 0xFFFF0000u);
    EXPECT_EQ(box->getPixel(29, 19), 0xFFFF0000u);
    // The top edge is stroked between the corners.
    EXPECT_EQ(box->getPixel(15, 0), 0xFFFF0000u);
    // Inside: blue at half opacity.
    const std::uint32_t inside = box->getPixel(15, 10);
    EXPECT_EQ(inside & 0xFFFF00u, 0u);
    // The blue channel itself is halved, 255 * 128 / 255 = 128, so the colour is stored already
    // multiplied by its opacity.
    EXPECT_NEAR(double(inside & 0xFF), 128.0, 2.0);
}

TEST(RoundedShape, RingCoversOnlyItsBand) {
    CDIB image(40, 30, true);
    image.fill(0);
    // A box of 36 by 26 at offset 2 covers columns 2 to 37 and rows 2 to 27. The band is 3 deep:
    // columns 2 to 4 and 35 to 37, rows 2 to 4 and 25 to 27. The probes at 1, 6 and 38 sit just
    // beyond it.
    drawRoundedShape(&image, 36, 26, 6, 2, 255, 255, 255, 1.0f, 3, 3);
    // Band on every side (2 + [0, 3) from the offset), nothing inside or outside.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {20, 2}, {20, 4}, {2, 15}, {4, 15}, {37, 15}, {35, 15}, {20, 27}, {20, 25}})
        EXPECT_EQ(image.getPixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{20, 15}, {20, 6}, {6, 15}, {20, 1}, {1, 15}, {38, 15}})
        EXPECT_EQ(image.getPixel(x, y), 0u) << x << "," << y;
    // The rounded corner leaves the box's corner pixel empty.
    EXPECT_EQ(image.getPixel(2, 2), 0u);
}

TEST(RoundedBox, IsADotWithAOnePointRim) {
    CDrawContext gdi(nullptr);
    // A radius of half the side turns the box into a disc.
    std::unique_ptr<CDIB> dot(createRoundedBoxBitmap(&gdi, 12, 12, 6, kGreenKit, kRedKit, 0, 0));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->getWidth(), 13);
    EXPECT_EQ(dot->getPixel(6, 6), 0xFF00FF00u);  // centre: inner colour
    // The rim's edge pixels are mostly covered, in the outer colour only.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{6, 0}, {0, 6}, {11, 6}, {6, 11}}) {
        const std::uint32_t p = dot->getPixel(x, y);
        EXPECT_GT((p >> 16) & 0xFF, 150u) << x << "," << y;
        // No green here means that the inner colour does not bleed into the rim where the edge
        // covers a pixel only partly.
        EXPECT_EQ(p & 0xFFFFu, 0u) << x << "," << y;
    }
    EXPECT_EQ(dot->getPixel(0, 0), 0u);  // outside the disc
}

// -- thick lines ----------------------------------------------------------------------------

TEST(ThickLine, AxisAlignedLinesAreTheBarRoutines) {
    struct Case {
        float x1, y1, x2, y2, width;
    };
    // The second and fourth lines run backwards, from the larger coordinate to the smaller. They
    // must equal the bar drawn with its ends sorted, so direction has no effect.
    for (const Case c : {Case{10.5f, 3, 10.5f, 25, 3}, Case{7.25f, 28, 7.25f, 2.5f, 1.5f},
                         Case{2, 12.5f, 35, 12.5f, 4}, Case{33.5f, 6.3f, 3.2f, 6.3f, 2.2f}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        // Both pictures start from the same pattern, so the snapshots also compare how the 0.75
        // opacity blends over varied pixels.
        auto line = pixelprobe::patterned(40, 30);
        auto bar = pixelprobe::patterned(40, 30);
        drawThickLine(line.get(), c.x1, c.y1, c.x2, c.y2, c.width, 200, 100, 50, 0.75f);
        if (c.x1 == c.x2)
            cdibDrawVLineAA(bar.get(), c.x1, std::min(c.y1, c.y2), std::max(c.y1, c.y2), c.width,
                            200, 100, 50, 0.75f);
        else
            cdibDrawHLineAA(bar.get(), std::min(c.x1, c.x2), std::max(c.x1, c.x2), c.y1, c.width,
                            200, 100, 50, 0.75f);
        EXPECT_EQ(pixelprobe::snapshot(*line), pixelprobe::snapshot(*bar));
    }
}

TEST(ThickLine, SlantedLineCoversItsAreaAndNothingFarFromIt) {
    struct Case {
        float x1, y1, x2, y2, width;
    };
    // The third line enters and leaves through the sides of the image, from x = -10 to 50 across
    // 40 columns, so it tests clipping too.
    for (const Case c : {Case{5, 5, 35, 25, 3}, Case{35, 4, 6, 26, 2}, Case{-10, 15, 50, 16, 2}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        CDIB image(40, 30, true);
        image.fill(0);
        drawThickLine(&image, c.x1, c.y1, c.x2, c.y2, c.width, 255, 255, 255, 1.0f);
        EXPECT_TRUE(image.isDirty());
        double covered = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const std::uint32_t p = image.getPixel(x, y);
                // White at full opacity over zero makes a channel the share of the pixel covered,
                // so 255 counts as one whole pixel.
                covered += double(p & 0xFF) / 255.0;
                // Distance of the pixel's centre from the line.
                const double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
                const double d =
                    std::fabs((x + 0.5 - c.x1) * dy - (y + 0.5 - c.y1) * dx) / std::hypot(dx, dy);
                // A pixel's corner is about 0.71 from its centre, so a pixel more than half the
                // width plus 1 away cannot touch the line. For width 3 the limit is 2.5.
                if (d > c.width / 2 + 1.0) {
                    EXPECT_EQ(p, 0u) << x << "," << y;
                }
            }
        // Exact areas: the sum of coverage is the part of the quadrilateral inside the image.
        if (c.x1 >= 0 && c.x2 < 40) {
            // The first line is about 36.06 long, so its area is 36.06 * 3 = 108.2, with about 4.2
            // allowed either way.
            EXPECT_NEAR(covered, std::hypot(c.x2 - c.x1, c.y2 - c.y1) * c.width,
                        0.02 * std::hypot(c.x2 - c.x1, c.y2 - c.y1) * c.width + 2);
        } else {
            // The clipped line is nearly level, so its part inside is close to 40 columns times
            // width 2, or 80.
            EXPECT_NEAR(covered, 40.0 * c.width, 3.0);
        }
        // On the line's middle the pixel is fully covered: the colour is written.
        const int mx = int((c.x1 + c.x2) / 2), my = int((c.y1 + c.y2) / 2);
        // For the first line the centre of pixel (20, 15) is about 0.14 from the middle and its
        // corners stay within the half width of 1.5. A line of width 2 may cover its middle pixel
        // only in part.
        if (c.width >= 3) {
            EXPECT_EQ(image.getPixel(mx, my), 0xFFFFFFFFu);
        }
    }
}

// -- label texts ----------------------------------------------------------------------------

TEST(SplitTextLines, SplitsAtBackslashNUpToTheMaximum) {
    const std::string longLine(5000, 'x');
    struct Case {
        std::string text;
        int max;
        std::vector<std::string> lines;
    };
    // The separator is two characters, a backslash and an n, not a line break. Text beyond the
    // maximum is dropped and not joined to the last line. A closing separator adds an empty line,
    // and empty text still gives one, but a maximum of 0 gives none.
    const Case cases[] = {
        {"a\\nb\\nc", 2, {"a", "b"}},
        {"a\\nb\\nc", 3, {"a", "b", "c"}},
        {"a\\nb\\nc", 5, {"a", "b", "c"}},
        {"a\\n", 2, {"a", ""}},
        {"a\\n", 1, {"a"}},
        {"", 2, {""}},
        {"single", 1, {"single"}},
        {"a\\b\\\\nc", 3, {"a\\b\\", "c"}},  // a lone backslash stays
        {"a\\nb", 0, {}},
        {longLine + "\\n" + longLine, 2, {longLine, longLine}},  // no line limit
        {"\xC3\xA4\\n\xE2\x82\xAC", 2, {"\xC3\xA4", "\xE2\x82\xAC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " max " + std::to_string(c.max));
        EXPECT_EQ(splitTextLines(c.text.c_str(), c.max), c.lines);
    }
    // A null text gives no lines at all, unlike an empty one.
    EXPECT_TRUE(splitTextLines(nullptr, 2).empty());
}

TEST(CopyTextWithEllipsis, KeepsWholeCharactersAndAddsTheEllipsis) {
    const std::string e = "\xE2\x80\xA6";
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string source;
        int max;
        std::string expected;
    };
    // The maximum counts characters with the ellipsis among them, so 5 keeps four letters, and 1
    // or 0 leaves the ellipsis alone. It is added even when nothing was cut. The long rows meet
    // the byte limit first: 252 bytes of text plus 3 make 255. With "ab" in front only 62
    // four-byte characters fit (250 + 3 = 253), since one more would reach 257.
    const Case cases[] = {
        {"abcdefgh", 5, "abcd" + e},
        {"abc", 5, "abc" + e},
        {"abc", 1, e},
        {"abc", 0, e},
        {"\xC3\xA4\xC3\xB6\xC3\xBC", 3, "\xC3\xA4\xC3\xB6" + e},  // two-byte
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 3, "\xE2\x82\xAC\xE2\x82\xAC" + e},
        {"\xF0\x9F\x8E\xB9x", 2, "\xF0\x9F\x8E\xB9" + e},  // four-byte
        {"ab\xE2\x82", 10, "ab" + e},  // a character cut by the text's end is dropped
        {repeat("a", 300), 1000, repeat("a", 252) + e},
        {repeat("\xC3\xA4", 200), 1000, repeat("\xC3\xA4", 126) + e},
        {repeat("\xE2\x82\xAC", 100), 1000, repeat("\xE2\x82\xAC", 84) + e},
        {repeat("\xF0\x9F\x8E\xB9", 100), 1000, repeat("\xF0\x9F\x8E\xB9", 63) + e},
        {"ab" + repeat("\xF0\x9F\x8E\xB9", 100), 1000, "ab" + repeat("\xF0\x9F\x8E\xB9", 62) + e},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.substr(0, 12) + " max " + std::to_string(c.max));
        const std::string out = copyTextWithEllipsis(c.source.c_str(), c.max);
        EXPECT_EQ(out, c.expected);
        EXPECT_LE(out.size(), 255u);
    }
    EXPECT_EQ(copyTextWithEllipsis(nullptr, 5), e);
}

// -- OpenGL hooks ---------------------------------------------------------------------------

bool fakeDraw(CBitmap*, CDrawContext*, const CRect&, const CPoint&) {
    return true;
}

TEST(OpenGLHooks, OnInstallsTheOpenGLFrameAndBitmapDrawerOffClearsBoth) {
    // The hooks belong to the whole program, so the values found here are stored back at the end
    // for the tests that follow.
    const FrameFactoryHook savedFactory = frameFactoryHook.load();
    const BitmapDrawHook savedDraw = bitmapDrawHook.load();
    setOpenGLHooks(true);
    EXPECT_EQ(frameFactoryHook.load(), &createOglFrame);
    EXPECT_EQ(bitmapDrawHook.load(), &drawBitmapWithGL);
    setOpenGLHooks(false);
    EXPECT_EQ(frameFactoryHook.load(), nullptr);
    EXPECT_EQ(bitmapDrawHook.load(), nullptr);
    // A replaced drawer is what "on" installs until it is restored.
    setOpenGLHooks(nullptr, &fakeDraw);
    setOpenGLHooks(true);
    EXPECT_EQ(bitmapDrawHook.load(), &fakeDraw);
    // Passing null for the factory did not disable it: null stands for the built-in choice, so
    // "on" still installs createOglFrame.
    EXPECT_EQ(frameFactoryHook.load(), &createOglFrame);
    // Two nulls bring back both built-in choices, which the next "on" then installs.
    setOpenGLHooks(nullptr, nullptr);
    setOpenGLHooks(true);
    EXPECT_EQ(bitmapDrawHook.load(), &drawBitmapWithGL);
    frameFactoryHook.store(savedFactory);
    bitmapDrawHook.store(savedDraw);
}

}  // namespace
