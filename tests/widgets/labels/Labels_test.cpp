// The captions: one-colour labels, titles with a highlighted part, labels fed from another
// thread, and the multi-line text display.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "LabelFixture.h"
#include "editor/StaticTextLabelCache.h"
#include "kit/gui/CFrame.h"
#include "widgets/CStaticTextLabel.h"

namespace {

using labeltest::dominantIn;
using labeltest::inkColumns;
using labeltest::inkIn;
using labeltest::inkRows;
using labeltest::LabelFixture;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;

int holdersOf(CDIB* bitmap) {
    StaticTextLabelCache& cache = StaticTextLabelCache::instance();
    std::lock_guard guard(cache);
    for (const auto& e : cache.entries())
        if (e.bitmap == bitmap) return e.refCount;
    return 0;
}

using StaticTextLabelTest = LabelFixture;

TEST_F(StaticTextLabelTest, AlignmentAndVerticalOffsetPlaceTheTextInItsRectangle) {
    struct Case {
        int align;
        float offset;
        int inkFrom, inkTo;  // columns the ink must lie in
    };
    for (const Case& c :
         {Case{0, 0, 20, 120}, Case{1, 0, 90, 210}, Case{2, 0, 180, 280}, Case{0, 20, 20, 120}}) {
        SCOPED_TRACE(testing::Message() << "align " << c.align << " offset " << c.offset);
        CStaticTextLabel label(CRect(20, 10, 280, 50), "Cutoff", font_, c.align, 15, kRed, 0.0f,
                               c.offset);
        const auto p = drawn(label);
        const auto cols = inkColumns(*p, 0, kHeight);
        ASSERT_GE(cols.first, c.inkFrom);
        EXPECT_LE(cols.last, c.inkTo);
        // Vertically centred in the rectangle moved down by the offset.
        const auto rows = inkRows(*p);
        const float middle = (rows.first + rows.last) / 2.0f;
        EXPECT_NEAR(middle, 30.0f + c.offset, 4.0f);
        EXPECT_GT(dominantIn(*p, 0, 0, 0, kWidth, kHeight), 20);
    }
}

TEST_F(StaticTextLabelTest, AZeroWidthOrHeightDrawsNothingAndTakesNoCacheSlot) {
    for (const CRect r : {CRect(20, 10, 20, 50), CRect(20, 10, 200, 10)}) {
        CStaticTextLabel label(r, "Cutoff", font_, 0, 15, kRed);
        const auto p = drawn(label);
        EXPECT_EQ(inkIn(*p, 0, 0, kWidth, kHeight), 0);
        EXPECT_EQ(label.getCacheSlot(), nullptr);
    }
}

TEST_F(StaticTextLabelTest, LabelsShareTheCachedBitmapAndTheDestructorGivesItsHoldBack) {
    auto a = std::make_unique<CStaticTextLabel>(CRect(0, 0, 200, 30), "Shared", font_, 0, 15, kRed);
    drawn(*a);
    CDIB* bitmap = a->getCacheSlot();
    ASSERT_NE(bitmap, nullptr);
    // A copy has its own text and an empty slot; drawn, it shares the same bitmap.
    std::unique_ptr<CStaticTextLabel> b(static_cast<CStaticTextLabel*>(a->newCopy()));
    EXPECT_EQ(b->getCacheSlot(), nullptr);
    EXPECT_EQ(b->getText(), "Shared");
    EXPECT_NE(b->getText().data(), a->getText().data());
    drawn(*b);
    EXPECT_EQ(b->getCacheSlot(), bitmap);
    EXPECT_EQ(holdersOf(bitmap), 2);
    a.reset();
    EXPECT_EQ(holdersOf(bitmap), 1);
    // The remaining holder still draws from the bitmap.
    EXPECT_GT(inkIn(*drawn(*b), 0, 0, 200, 30), 20);
    b.reset();
    EXPECT_EQ(holdersOf(bitmap), 0);
}

TEST_F(StaticTextLabelTest, AnswersItsTypeNames) {
    CStaticTextLabel label(CRect(0, 0, 10, 10), "x", font_, 0, 15, kRed);
    for (const char* name : {"CStaticTextLabel", "CControl", "CView"})
        EXPECT_TRUE(label.isTypeOf(name)) << name;
    EXPECT_FALSE(label.isTypeOf("nTextDisplay"));
    EXPECT_FALSE(label.isTypeOf(nullptr));
}

using TitleLabelTest = LabelFixture;

// The title's parts: where each colour's ink lies and which cache slots are in use.
TEST_F(TitleLabelTest, ThePartsAroundTheHighlightFollowEachOtherInTheirColours) {
    struct Case {
        const char* text;
        const char* highlight;
        bool slots[3];
        bool redLeft, green, redRight;  // ink of the colour before, the highlight, after
    };
    const Case cases[] = {
        {"TOBRACE EDITOR", "EDITOR", {true, true, false}, true, true, false},
        {"EDITOR TOBRACE", "EDITOR", {false, true, true}, false, true, true},
        {"TOBRACE EDITOR 2", "EDITOR", {true, true, true}, true, true, true},
        {"TOBRACE", "PARLUNE", {true, false, false}, true, false, false},
        {"TOBRACE", "", {true, false, false}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.highlight);
        CTitleLabel title(CRect(10, 10, 290, 50), c.text, c.highlight, font_, 15, kRed, kGreen);
        const auto p = drawn(title);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(title.getPartSlot(i) != nullptr, c.slots[i]) << i;
        // Left-aligned from the view's left edge.
        EXPECT_LE(inkColumns(*p, 0, kHeight).first, 14);
        const int green = dominantIn(*p, 1, 0, 0, kWidth, kHeight);
        EXPECT_EQ(green > 20, c.green);
        if (!c.green) continue;
        // Red ink before the green and after it, as the case says.
        int firstGreen = kWidth, lastGreen = -1;
        for (int x = 0; x < kWidth; ++x)
            if (dominantIn(*p, 1, x, 0, x + 1, kHeight)) {
                firstGreen = std::min(firstGreen, x);
                lastGreen = x;
            }
        EXPECT_EQ(dominantIn(*p, 0, 0, 0, firstGreen, kHeight) > 10, c.redLeft);
        EXPECT_EQ(dominantIn(*p, 0, lastGreen + 1, 0, kWidth, kHeight) > 10, c.redRight);
        EXPECT_EQ(dominantIn(*p, 0, firstGreen + 2, 0, lastGreen - 1, kHeight), 0);
    }
}

TEST_F(TitleLabelTest, APartBeforeTheHighlightLongerThan255CharactersIsDrawnWhole) {
    const std::string text = std::string(300, 'W') + "EDITOR";
    CTitleLabel title(CRect(0, 0, 280, 40), text.c_str(), "EDITOR", font_, 15, kRed, kGreen);
    const auto p = drawn(title);
    EXPECT_NE(title.getPartSlot(0), nullptr);
    // 300 wide letters fill the whole view: the highlight starts beyond it.
    EXPECT_GT(dominantIn(*p, 0, 250, 0, 280, 40), 10);
    EXPECT_EQ(dominantIn(*p, 1, 0, 0, kWidth, kHeight), 0);
}

TEST_F(TitleLabelTest, TheCopyHasItsOwnTextsAndEmptySlots) {
    CTitleLabel title(CRect(10, 10, 290, 50), "TOBRACE EDITOR", "EDITOR", font_, 15, kRed, kGreen);
    drawn(title);
    std::unique_ptr<CTitleLabel> copy(static_cast<CTitleLabel*>(title.newCopy()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->getPartSlot(i), nullptr);
    EXPECT_EQ(copy->getHighlightText(), "EDITOR");
    EXPECT_EQ(copy->getHighlightColour(), kGreen);
    EXPECT_GT(dominantIn(*drawn(*copy), 1, 0, 0, kWidth, kHeight), 20);
}

using QorTextLabelTest = LabelFixture;

TEST_F(QorTextLabelTest, TwoTextsBeforeADrawShowOnlyTheSecond) {
    QorTextLabel label(CRect(10, 10, 290, 50), "start", font_, 0, 15, kRed);
    drawn(label);
    EXPECT_FALSE(label.isDirty());
    label.setText("first text that is rather long");
    label.setText("2nd");
    EXPECT_TRUE(label.isDirty());
    EXPECT_EQ(label.getText(), "start");  // taken over at the draw, not before
    const auto p = drawn(label);
    EXPECT_EQ(label.getText(), "2nd");
    EXPECT_FALSE(label.isDirty());
    // Drawn as a plain label of the second text would be.
    CStaticTextLabel plain(CRect(10, 10, 290, 50), "2nd", font_, 0, 15, kRed);
    const auto q = drawn(plain);
    EXPECT_EQ(inkColumns(*p, 0, kHeight).last, inkColumns(*q, 0, kHeight).last);
}

TEST_F(QorTextLabelTest, TextsSetFromAnotherThreadReachTheDrawingSide) {
    auto label = std::make_unique<QorTextLabel>(CRect(0, 0, 200, 30), "", font_, 0, 15, kRed);
    std::thread writer([&] {
        for (int i = 0; i <= 300; ++i) label->setText(std::to_string(i).c_str());
    });
    for (int i = 0; i < 50; ++i) drawn(*label);
    writer.join();
    drawn(*label);
    EXPECT_EQ(label->getText(), "300");
    // A text still pending when the label goes is freed with it (LeakSanitizer).
    label->setText("left behind");
    label.reset();
}

// The label's dirtiness is computed (a text waiting for the drawing side), never marked: the
// frame's idle, which walks its tree only after a counted change, must still find it.
TEST_F(QorTextLabelTest, ATextSetFromAnotherThreadIsDrawnAtTheFramesNextIdle) {
    CFrame frame(CRect(0, 0, 300, 100), nullptr, nullptr);
    auto* label = new QorTextLabel(CRect(0, 0, 200, 30), "before", font_, 0, 15, kRed);
    frame.addView(label);
    frame.idle();
    frame.idle();
    const std::uint64_t walks = frame.dirtyWalks();
    frame.idle();
    EXPECT_EQ(frame.dirtyWalks(), walks) << "nothing changed: no walk";
    std::thread writer([&] { label->setText("after"); });
    writer.join();
    frame.idle();
    EXPECT_EQ(frame.dirtyWalks(), walks + 1);
    EXPECT_EQ(label->getText(), "after") << "drawn";
    EXPECT_FALSE(label->isDirty());
}

// A label the frame cannot show (here below its area; in the editors, a table row scrolled out
// of sight) takes its text over when the walk has asked for its area, so it does not stay dirty
// and have every later idle walk the tree again.
TEST_F(QorTextLabelTest, ALabelOutOfSightTakesItsTextAndStopsTheWalks) {
    CFrame frame(CRect(0, 0, 300, 100), nullptr, nullptr);
    auto* label = new QorTextLabel(CRect(0, 200, 200, 230), "before", font_, 0, 15, kRed);
    frame.addView(label);
    for (int i = 0; i < 3; ++i) frame.idle();
    label->setText("after");
    for (int i = 0; i < 3; ++i) frame.idle();
    EXPECT_EQ(label->getText(), "after");
    EXPECT_FALSE(label->isDirty());
    const std::uint64_t walks = frame.dirtyWalks();
    for (int i = 0; i < 5; ++i) frame.idle();
    EXPECT_EQ(frame.dirtyWalks(), walks) << "a label that is never drawn keeps the walks going";
}

using TextDisplayTest = LabelFixture;

TEST(TextDisplayLines, TheTextIsCutAtEveryBackslash) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::string longLine(400, 'x');
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\\two", {"one", "two"}},
        {"one\\", {"one"}},
        {"one\\\\three", {"one", "", "three"}},
        {"\\two", {"", "two"}},
        {longLine + "\\b", {longLine, "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(nTextDisplay::splitLines(c.text), c.lines) << c.text;
}

TEST_F(TextDisplayTest, LinesAre25PointsApartAndATrailingBackslashAddsNone) {
    struct Case {
        const char* text;
        int lines;
    };
    for (const Case& c : {Case{"TOBRACE\\EDITOR", 2}, Case{"TOBRACE\\", 1}}) {
        SCOPED_TRACE(c.text);
        nTextDisplay display(CRect(10, 10, 290, 110), 5, c.text, font_, 12.0f, 0, 0, 0xFFFFFFu);
        display.setVerticallyCentred(true);
        const auto p = drawn(display);
        EXPECT_GT(inkIn(*p, 0, 10, kWidth, 35), 20);
        EXPECT_EQ(inkIn(*p, 0, 35, kWidth, 60) > 20, c.lines == 2);
        EXPECT_EQ(inkIn(*p, 0, 60, kWidth, kHeight), 0);
    }
}

TEST_F(TextDisplayTest, CentringAndItsFixedState) {
    nTextDisplay display(CRect(0, 0, 300, 25), 7, "MID", font_, 12.0f, 1, 1, 0xFFFFFFu);
    EXPECT_EQ(display.getTag(), 7);
    EXPECT_FALSE(display.getMouseEnabled());
    EXPECT_TRUE(display.getTransparency());
    EXPECT_TRUE(display.getMouseableArea().isEmpty());
    EXPECT_LE(inkColumns(*drawn(display), 0, 25).first, 3);
    display.setCentred(true);
    const auto cols = inkColumns(*drawn(display), 0, 25);
    EXPECT_NEAR((cols.first + cols.last) / 2.0f, 150.0f, 3.0f);
    std::unique_ptr<nTextDisplay> copy(static_cast<nTextDisplay*>(display.newCopy()));
    EXPECT_TRUE(copy->getCentred());
    EXPECT_EQ(copy->getText(), "MID");
    EXPECT_TRUE(copy->isTypeOf("nTextDisplay"));
}

TEST_F(TextDisplayTest, TheAboutTextIsProductVersionThenTheTextOnTheNextLine) {
    EXPECT_EQ(aboutText("Tobrace", "1.02", "Editor"), "Tobrace 1.02\\Editor");
    nTextDisplay about(CRect(0, 0, 300, 60), 0, aboutText("Tobrace", "1.02", "Editor").c_str(),
                       font_, 12.0f, 0, 0, 0xFFFFFFu);
    const auto p = drawn(about);
    EXPECT_GT(inkIn(*p, 0, 0, kWidth, 25), 20);
    EXPECT_GT(inkIn(*p, 0, 25, kWidth, 50), 20);
}

// The about panel builds its lines bare and then sets what they show.
TEST_F(TextDisplayTest, ADisplayBuiltBareShowsWhatItsSettersGiveIt) {
    nTextDisplay line(CRect(0, 0, 300, 22), -1, "", nullptr, 12.0f, 0, 0, 0u);
    EXPECT_EQ(inkIn(*drawn(line), 0, 0, kWidth, kHeight), 0);
    line.setFont(font_);
    line.setFontSize(14.0f);
    line.setColour(0xFF808080u);
    line.setText("\"The Name\"");
    EXPECT_TRUE(line.isDirty());
    const auto p = drawn(line);
    EXPECT_GT(inkIn(*p, 0, 0, kWidth, 22), 20);
    EXPECT_EQ(labeltest::rgb(*p, 0, 0) >> 16, 0u);
    EXPECT_EQ(inkIn(*p, 0, 25, kWidth, kHeight), 0);
}

}  // namespace
