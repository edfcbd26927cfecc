// The on-screen keyboard: key geometry, which key a point plays, the presses and releases a
// drag sends, lit keys across a face rebuild; and the one-control keyboard's note under a point.

#include "widgets/Keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/CDIB.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"

namespace {

constexpr std::int32_t kKey0 = kKeyboardFirstKeyTag;

// Records the presses and releases as "+24" / "-24" (note numbers).
class NoteLog : public CControlListener {
public:
    void valueChanged(CControl* control) override {
        const int note = int(control->getTag() - kKey0);
        events.push_back((control->getValue() != 0.0f ? "+" : "-") + std::to_string(note));
    }
    std::vector<std::string> events;
};

// A 950 x 96 keyboard in a frame without a window, mouse through the frame.
struct KeyboardFixture {
    KeyboardFixture() : frame(std::make_unique<CFrame>(CRect(0, 0, 960, 100), nullptr, nullptr)) {
        frame->setBackgroundColor(CColor(0, 0, 0, 255));
        keyboard = new Keyboard(CRect(0, 0, 950, 96), frame.get(), 3805, &log, nullptr, nullptr);
        frame->addView(keyboard);
    }
    std::unique_ptr<CDIB> picture() {
        auto image = std::make_unique<CDIB>(960, 100, false);
        image->fill(0xFF000000u);
        COffscreenContext context(image.get());
        frame->drawInto(&context);
        return image;
    }
    void press(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        frame->onMouseDown(where, buttons);
    }
    void move(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        frame->onMouseMoved(where, buttons);
    }
    void release(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        frame->onMouseUp(where, buttons);
    }

    NoteLog log;
    std::unique_ptr<CFrame> frame;
    Keyboard* keyboard;
};

int redAt(const CDIB& image, int x, int y) {
    return int((image.getPixel(x, y) >> 16) & 0xFF);
}

TEST(Keyboard, KeysAreLaidOutAcrossTheWidthWithBlackKeysOverTheirNeighbours) {
    KeyboardFixture f;
    EXPECT_FLOAT_EQ(f.keyboard->getWhiteKeyWidth(), 19.0f);
    EXPECT_FLOAT_EQ(f.keyboard->getBlackKeyWidth(), 17.0f);
    EXPECT_NEAR(f.keyboard->getBlackKeyHeight(), 63.19f, 0.01f);
    struct Case {
        int note;
        float left, right, bottom;
    };
    const Case cases[] = {
        {24, 0, 19, 96},                // C1
        {25, 10.5f, 27.5f, 63.19f},     // C#1
        {26, 19, 38, 96},               // D1
        {36, 133, 152, 96},             // C2: seven white keys on
        {106, 903.5f, 920.5f, 63.19f},  // A#7
        {108, 931, 950, 96},            // C8, the last key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        Key* key = f.keyboard->keyForNote(c.note);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->getTag(), kKey0 + c.note);
        const CRect& r = static_cast<CView*>(key)->getViewSize();
        EXPECT_FLOAT_EQ(r.left, c.left);
        EXPECT_FLOAT_EQ(r.right, c.right);
        EXPECT_FLOAT_EQ(r.top, 0);
        EXPECT_NEAR(r.bottom, c.bottom, 0.01f);
    }
    EXPECT_EQ(f.keyboard->keyForNote(23), nullptr);
    EXPECT_EQ(f.keyboard->keyForNote(109), nullptr);
    const CRect& end = static_cast<CView*>(f.keyboard->endKey())->getViewSize();
    EXPECT_EQ(f.keyboard->endKey()->getTag(), -1);
    EXPECT_FLOAT_EQ(end.left, 950);
    EXPECT_FLOAT_EQ(end.right, 951);

    // The layout at the first draw keeps the construction's rectangles.
    f.picture();
    const CRect& black = static_cast<CView*>(f.keyboard->keyForNote(25))->getViewSize();
    EXPECT_FLOAT_EQ(black.left, 10.5f);
    EXPECT_FLOAT_EQ(black.right, 27.5f);
}

TEST(Keyboard, APointPlaysTheTopmostKeyUnderIt) {
    KeyboardFixture f;
    struct Case {
        float x, y;
        int note;
    };
    const Case cases[] = {
        {5, 80, 24},     // C1, lower part
        {15, 30, 25},    // C#1 where it overlaps C1
        {15, 70, 24},    // below the black key
        {25, 30, 25},    // C#1 over D1
        {19, 80, 26},    // the shared edge of C1 and D1 belongs to D1
        {945, 10, 108},  // C8
        {950, 50, -1},   // the end key is no note
        {960, 50, -1},   // off the keyboard
        {100, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(f.keyboard->noteAt(CPoint(c.x, c.y)), c.note);
    }
}

TEST(Keyboard, ADragSendsEachReleaseBeforeTheNextPress) {
    struct Case {
        const char* name;
        std::vector<CPoint> path;  // press at the first point, moves along the rest
        CPoint up;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"lower part C1 to D1",
         {{5, 80}, {15, 80}, {25, 80}},
         {25, 80},
         {"+24", "-24", "+26", "-26"}},
        {"upper part over C#1",
         {{5, 30}, {15, 30}, {25, 30}, {28.5f, 30}},
         {28.5f, 30},
         {"+24", "-24", "+25", "-25", "+26", "-26"}},
        {"off the keyboard releases", {{5, 80}, {5, 120}, {5, 130}}, {5, 130}, {"+24", "-24"}},
        {"off and back on", {{5, 80}, {970, 80}, {25, 80}}, {25, 80}, {"+24", "-24", "+26", "-26"}},
        {"from the end key", {{950, 50}, {940, 50}}, {940, 50}, {"+108", "-108"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardFixture f;
        f.press(c.path[0].x, c.path[0].y);
        for (std::size_t i = 1; i < c.path.size(); ++i) f.move(c.path[i].x, c.path[i].y);
        f.release(c.up.x, c.up.y);
        EXPECT_EQ(f.log.events, c.events);
        EXPECT_EQ(f.keyboard->getLastNote(), -1);
    }
}

TEST(Keyboard, OnlyTheLeftButtonPlaysAndOneReleaseEndsANote) {
    KeyboardFixture f;
    f.press(5, 80, kRButton);
    f.move(25, 80, kRButton);
    f.release(25, 80, kRButton);
    EXPECT_TRUE(f.log.events.empty());

    f.press(5, 80);
    f.release(5, 80);
    CPoint where(5, 80);
    const std::int32_t none = 0;
    f.keyboard->onMouseUp(where, none);  // a second release of the button sends nothing
    f.move(25, 80, 0);                   // moving without the button plays nothing
    EXPECT_EQ(f.log.events, (std::vector<std::string>{"+24", "-24"}));
}

TEST(Keyboard, ANoteStillHeldIsReleasedWhenTheKeyboardGoes) {
    NoteLog log;
    {
        auto frame = std::make_unique<CFrame>(CRect(0, 0, 960, 100), nullptr, nullptr);
        auto* keyboard = new Keyboard(CRect(0, 0, 950, 96), frame.get(), 1, &log, nullptr, nullptr);
        frame->addView(keyboard);
        CPoint where(45, 80);
        const std::int32_t left = kLButton;
        frame->onMouseDown(where, left);
    }
    EXPECT_EQ(log.events, (std::vector<std::string>{"+28", "-28"}));
}

TEST(Keyboard, WithoutAListenerTheHeldNoteIsStillTracked) {
    auto frame = std::make_unique<CFrame>(CRect(0, 0, 960, 100), nullptr, nullptr);
    auto* keyboard = new Keyboard(CRect(0, 0, 950, 96), frame.get(), 1, nullptr, nullptr, nullptr);
    frame->addView(keyboard);
    CPoint where(45, 80);
    const std::int32_t left = kLButton;
    keyboard->onMouseDown(where, left);
    EXPECT_EQ(keyboard->getLastNote(), 28);
}

TEST(Keyboard, LitKeysDrawLitAndStayLitWhenTheFacesAreRebuilt) {
    KeyboardFixture f;
    // Picture colours 0xAARRGGBB; the faces' red: white 0x8A, black 0x20, lit 0x61.
    auto before = f.picture();
    EXPECT_EQ(redAt(*before, 5, 80), 0x8A);
    EXPECT_EQ(redAt(*before, 19, 30), 0x20);

    // A note arriving from outside: no mouse involved.
    f.keyboard->keyForNote(24)->setLit(true);
    f.keyboard->keyForNote(25)->setLit(true);
    auto lit = f.picture();
    EXPECT_EQ(redAt(*lit, 5, 80), 0x61);
    EXPECT_EQ(redAt(*lit, 19, 30), 0x61);
    EXPECT_EQ(redAt(*lit, 30, 80), 0x8A);

    // A resize re-lays the keys and replaces every face: the lit keys stay lit.
    f.keyboard->setViewSize(CRect(0, 0, 900, 96), true);
    f.keyboard->setViewSize(CRect(0, 0, 950, 96), true);
    auto rebuilt = f.picture();
    EXPECT_TRUE(f.keyboard->keyForNote(24)->isLit());
    EXPECT_FALSE(f.keyboard->keyForNote(26)->isLit());
    EXPECT_EQ(redAt(*rebuilt, 5, 80), 0x61);
    EXPECT_EQ(redAt(*rebuilt, 19, 30), 0x61);

    f.keyboard->requestFaces();
    auto again = f.picture();
    EXPECT_EQ(redAt(*again, 5, 80), 0x61);
    f.keyboard->keyForNote(24)->setLit(false);
    auto unlit = f.picture();
    EXPECT_EQ(redAt(*unlit, 5, 80), 0x8A);
}

TEST(Keyboard, ANewWidthResizesTheKeys) {
    KeyboardFixture f;
    f.keyboard->setViewSize(CRect(0, 0, 500, 96), true);
    f.picture();
    EXPECT_FLOAT_EQ(f.keyboard->getWhiteKeyWidth(), 10.0f);  // ceil(500 / 50)
    EXPECT_FLOAT_EQ(f.keyboard->getBlackKeyWidth(), 9.0f);   // ceil(10 x 0.84375)
    const CRect& d = static_cast<CView*>(f.keyboard->keyForNote(26))->getViewSize();
    EXPECT_FLOAT_EQ(d.left, 10);
    EXPECT_FLOAT_EQ(d.right, 20);
    EXPECT_EQ(f.keyboard->noteAt(CPoint(15, 80)), 26);
}

// ---- nKeyboard ---------------------------------------------------------------------------

TEST(nKeyboard, TheNoteUnderAPoint) {
    // 750 wide: white keys 10, black keys 4.39; the upper part is y < 20.5 of 40.
    nKeyboard k(CRect(100, 0, 850, 40), nullptr, 7, 0x00FF00, 0xFF0000);
    EXPECT_FLOAT_EQ(k.getValue(), -1.0f);
    struct Case {
        float x, y;
        int note;
    };
    const Case cases[] = {
        {50, 10, 0},                      // left of the control
        {99, 30, 0},     {851, 10, 127},  // right of it
        {105, 30, 0},                     // C0, lower part
        {105, 10, 0},                     // C0, upper part, away from C#0
        {108.5f, 10, 1},                  // upper part of C0 near D0: C#0
        {111, 10, 1},                     // upper part of D0 near C0: C#0
        {111, 30, 2},                     // lower part of D0
        {129, 10, 4},                     // E0 next to F0: no black key between them
        {131, 10, 5},                     // F0 next to E0
        {170, 30, 12},                    // C1
        {169, 10, 11},                    // B0 next to C1
        {845, 10, 127},                   // G10's upper right part stays at 127
        {850, 30, 127},                   // the right edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(k.noteAt(CPoint(c.x, c.y)), c.note);
    }
}

TEST(nKeyboard, TheMouseChoosesANoteAndHovers) {
    nKeyboard k(CRect(0, 0, 750, 40), nullptr, 7, 0x00FF00, 0xFF0000);
    CPoint where(15, 30);
    const std::int32_t right = kRButton, left = kLButton;
    EXPECT_EQ(k.onMouseDown(where, right), kMouseEventNotHandled);
    EXPECT_FLOAT_EQ(k.getValue(), -1.0f);
    EXPECT_EQ(k.onMouseMoved(where, right), kMouseEventHandled);
    EXPECT_EQ(k.getHoverNote(), 2);
    EXPECT_FLOAT_EQ(k.getValue(), -1.0f);  // hovering chooses nothing
    k.onMouseDown(where, left);
    EXPECT_FLOAT_EQ(k.getValue(), 2.0f);
    CPoint next(25, 30);
    k.onMouseMoved(next, left);
    EXPECT_FLOAT_EQ(k.getValue(), 4.0f);  // dragging chooses as it goes
    k.onMouseUp(next, left);
    CPoint later(45, 30);
    k.onMouseOver(later);
    EXPECT_FLOAT_EQ(k.getValue(), 4.0f);
    EXPECT_EQ(k.getHoverNote(), 7);
    k.onMouseExited(later, left);
    EXPECT_EQ(k.getHoverNote(), -1);
}

TEST(nKeyboard, DrawsTheChosenAndHoveredKeysInTheirColours) {
    nKeyboard k(CRect(0, 0, 750, 40), nullptr, 7, 0x00FF00, 0xFF0000);
    k.setValue(2);
    CPoint where(45, 30);
    k.onMouseOver(where);  // G0
    k.draw(nullptr);
    const CDIB& image = *k.getImage();
    EXPECT_EQ(image.getPixel(3, 30) & 0xFFFFFFu, 0xBBBBBBu);   // C0: plain
    EXPECT_EQ(image.getPixel(15, 30) & 0xFFFFFFu, 0xFF0000u);  // D0: the value
    EXPECT_EQ(image.getPixel(45, 30) & 0xFFFFFFu, 0x00FF00u);  // G0: the hover
    // One-point black lines on whole coordinates darken the two pixels beside them.
    auto red = [&](int x, int y) { return int((image.getPixel(x, y) >> 16) & 0xFF); };
    EXPECT_LT(red(9, 30), 0x80);   // the line under C#0, over plain C0
    EXPECT_LT(red(10, 30), 0xC0);  // and over the chosen D0
    EXPECT_LT(red(29, 5), 0x80);   // E0's right edge, the whole height
    EXPECT_LT(red(30, 5), 0x80);
    EXPECT_LT(red(20, 5), 0x40);   // the bar of D#0
    EXPECT_LT(red(100, 0), 0x80);  // the line along the top

    // A new size waits for the next draw.
    k.setViewSize(CRect(0, 0, 375, 20), true);
    EXPECT_FLOAT_EQ(k.getViewSize().getWidth(), 375.0f);
    EXPECT_TRUE(k.checkUpdate(CRect(500, 500, 600, 600)));
    k.draw(nullptr);
    EXPECT_EQ(k.getImage()->getWidth(), 375);
    EXPECT_FALSE(k.checkUpdate(CRect(500, 500, 600, 600)));
    EXPECT_TRUE(k.checkUpdate(CRect(375, 20, 400, 30)));  // touching the corner counts
    EXPECT_TRUE(k.isTypeOf("nKeyboard"));
    EXPECT_TRUE(k.isTypeOf("CControl"));
}

}  // namespace
