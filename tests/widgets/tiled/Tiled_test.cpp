// The tiled buttons and menus: faces cut from a two-face strip, the face stretched by repeating
// its middle columns (read back pixel by pixel from a strip whose pixels name their own column),
// captions chosen by state, presses and what they report, the link selector's steps and the
// repeated background of nTiled.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorGlobals.h"
#include "editor/TrueTypeFont.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"
#include "kit/gui/PopupMenu.h"
#include "widgets/nLinkButton.h"
#include "widgets/nTiled.h"
#include "widgets/nTiledButton.h"
#include "widgets/tiledMenu.h"
#include "widgets/tiledVariants.h"

using widgettest::Changes;
using widgettest::changesOf;
using widgettest::pixelsNear;
using widgettest::RecordingListener;
using widgettest::WidgetRig;

namespace {

// Looked up afresh at each call. The font comes from the module's resources, so the tests that
// call this build a WidgetRig first.
const TrueTypeFont* montserrat() {
    return getTrueTypeFont("Montserrat-Bold");
}

// A strip whose every pixel tells where it came from: red = column, green = row within its
// face, blue = 0x40 in the upper (released) face and 0x80 in the lower (pressed) one. Opaque.
std::unique_ptr<CDIB> markedStrip(int width, int faceHeight) {
    // Two faces stacked give twice the face height. A column has eight bits of red to live in, so
    // the strip may be at most 256 wide; a larger column would run into the alpha bits and be
    // lost.
    auto strip = std::make_unique<CDIB>(width, faceHeight * 2, false);
    for (int y = 0; y < faceHeight * 2; ++y)
        for (int x = 0; x < width; ++x)
            strip->setPixel(x, y,
                            0xFF000000u | std::uint32_t(x) << 16 |
                                std::uint32_t(y % faceHeight) << 8 |
                                (y < faceHeight ? 0x40u : 0x80u));
    return strip;
}

// A strip of two plain faces.
std::unique_ptr<CDIB> plainStrip(int width, int faceHeight, std::uint32_t off, std::uint32_t on) {
    // Laid out like markedStrip, with the released face in the upper half and the pressed face in
    // the lower, but each in one colour, so a single pixel tells which face was drawn.
    auto strip = std::make_unique<CDIB>(width, faceHeight * 2, false);
    for (int y = 0; y < faceHeight * 2; ++y)
        for (int x = 0; x < width; ++x) strip->setPixel(x, y, y < faceHeight ? off : on);
    return strip;
}

// The column of the face drawn at each x of the view's row y: -1 where the face did not draw.
std::vector<int> columnsDrawn(const CDIB& p, int left, int right, int y) {
    std::vector<int> out;
    for (int x = left; x < right; ++x) {
        const std::uint32_t v = p.getPixel(x, y);
        // The mask 0xC0 catches both face marks, 0x40 and 0x80, in the blue byte. The black
        // background has neither bit and becomes -1. A pixel 0xFF250240 gives column 0x25 = 37.
        out.push_back((v & 0xC0u) ? int((v >> 16) & 0xFF) : -1);
    }
    return out;
}

// What drawTiled on a software context is meant to show across a view `width` wide: the left
// cap (columns 0-2), the face's middle columns 3 .. faceWidth - 4 repeated, the right cap (the
// last three columns); a face with no middle columns leaves the middle empty.
std::vector<int> expectedSoftwareColumns(int faceWidth, int width) {
    std::vector<int> out;
    // Two caps of three columns leave faceWidth - 6 for the middle. A 40-wide face has 34, columns
    // 3 to 36; a face of 6 or less has none.
    const int middle = faceWidth - 6;
    const int rightCap = std::max(faceWidth - 3, 0);  // the right cap's first column
    for (int x = 0; x < width; ++x) {
        int column = -1;
        // For face 40 in a view of 100, x = 36 shows column 36, x = 37 wraps to 3 + 34 % 34 = 3,
        // and x = 97 starts the right cap at column 37. The caps are tested first, so in a view of
        // 20 the middle stops at x = 16 and x = 17 already shows column 37.
        if (x < 3)
            column = x;
        else if (x >= width - 3)
            column = rightCap + x - (width - 3);
        else if (middle > 0)
            column = 3 + (x - 3) % middle;
        // Catches columns the face does not have. With a 3-wide face both caps show columns 0 to
        // 2, while with an empty face column 0 is already out of range, so the whole row is -1.
        out.push_back(column < faceWidth ? column : -1);
    }
    return out;
}

// The view drawn alone into a picture of its own size (its rectangle at the origin).
std::unique_ptr<CDIB> drawn(CView& view) {
    const CRect& r = view.getViewSize();
    // Sized by the right and bottom edges, not by width and height, so a view that starts at x = 3
    // keeps its place and leaves three background columns on its left.
    auto image = std::make_unique<CDIB>(int(r.right), int(r.bottom), false);
    image->fill(0xFF000000u);
    COffscreenContext context(image.get());
    view.draw(&context);
    return image;
}

bool samePixels(const CDIB& a, const CDIB& b) {
    // The size check comes first because the loop below reads b at a's coordinates.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixel(x, y) != b.getPixel(x, y)) return false;
    return true;
}

bool hasInk(const CDIB& p) {
    // Alpha is masked off: the background drawn() fills in is opaque black, and with its alpha
    // counted every picture would have ink.
    for (int y = 0; y < p.getHeight(); ++y)
        for (int x = 0; x < p.getWidth(); ++x)
            if (p.getPixel(x, y) & 0xFFFFFFu) return true;
    return false;
}

// Installs a scripted pop-up host for the test's lifetime.
struct ScriptedPopups {
    // The host is a member, so it is built before this body runs and destroyed after the
    // destructor's body, and the installed pointer never outlives it. Tests declare this ahead of
    // their rig, so the rig closes its editor while the host is still in place.
    ScriptedPopups() { setPopupMenuHost(&host); }
    ~ScriptedPopups() { setPopupMenuHost(nullptr); }
    ScriptedPopupMenu host;
};

// ---- constructor rows
// ----------------------------------------------------------------------------

TEST(TiledRows, EachElementsConstructorCallGivesItsStatedDefaults) {
    WidgetRig rig;  // the rack fonts
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 100, 12);
    auto strip = plainStrip(40, 12, 0xFF102030u, 0xFF405060u);

    // Every tiled control cuts its two 40 x 12 faces from the 40 x 24 strip.
    std::vector<std::pair<const char*, std::unique_ptr<CView>>> views;
    // The list owns the controls, and these typed pointers remain for the checks particular to
    // each class. It is declared after the strip and the rig, so the controls are destroyed before
    // both.
    auto* button = new tiledButton(r, nullptr, 3, strip.get(), "OFF", montserrat(), true, "ON");
    auto* ms = new tiledMSButton(r, nullptr, 4, strip.get(), montserrat());
    auto* kick = new tiledKickButton(r, nullptr, 5, strip.get(), "GO", montserrat());
    // The doubled backslash puts a backslash and the letter n into the text, two characters rather
    // than a line break. The menu splits its entries at that pair.
    auto* menu = new tiledMenu(r, nullptr, 6, strip.get(), montserrat(), "a\\n-\\nb", true);
    auto* sc = new tiledSCMenu(r, nullptr, 7, strip.get(), montserrat(), true);
    auto* scNM = new tiledSCMenu(r, nullptr, 7, strip.get(), montserrat(), false);
    auto* sopt = new tiledSOptionMenu(r, nullptr, 8, strip.get(), montserrat(), -1);
    auto* copyTo = new tiledCopyToMenu(r, nullptr, 9, strip.get(), montserrat());
    auto* link = new nLinkButton(r, nullptr, 10, 11, strip.get(), montserrat(), "OFF", "L1", "L2");
    views.emplace_back("tiledButton", button);
    views.emplace_back("tiledMSButton", ms);
    views.emplace_back("tiledKickButton", kick);
    views.emplace_back("tiledMenu", menu);
    views.emplace_back("tiledSCMenu", sc);
    views.emplace_back("tiledSCMenuNM", scNM);
    views.emplace_back("SOptionMenu", sopt);
    views.emplace_back("CopyToMenu", copyTo);
    views.emplace_back("nLinkButton", link);
    for (auto& [element, view] : views) {
        SCOPED_TRACE(element);
        // The list holds plain CView pointers, so the tile interface is found at run time; a
        // control without it stops the test here.
        auto* tiles = dynamic_cast<nTiledButton*>(view.get());
        ASSERT_NE(tiles, nullptr);
        for (const CDIB* face : {tiles->getOffFace(), tiles->getOnFace()}) {
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->getWidth(), 40);
            EXPECT_EQ(face->getHeight(), 12);
            EXPECT_TRUE(face->getSnapToPixels() && face->getSnapOutward());
        }
        // Row 11 is the last row of the upper face and row 0 of the other face is row 12 of the
        // strip, so a cut misplaced by one row towards the other face would show the wrong colour.
        EXPECT_EQ(tiles->getOffFace()->getPixel(20, 11), 0xFF102030u);  // upper half
        EXPECT_EQ(tiles->getOnFace()->getPixel(20, 0), 0xFF405060u);    // lower half
        EXPECT_EQ(tiles->getFont(), montserrat());
        EXPECT_FALSE(tiles->getNoLeftCap());
        EXPECT_FALSE(tiles->getDisabled());
        EXPECT_FALSE(tiles->getMIDILearn());
        EXPECT_EQ(dynamic_cast<CControl*>(view.get())->getValue(), 0.0f);
    }

    // The texts are optional values. The fallback keeps an absent text apart from an empty one and
    // makes it readable in a failure message.
    EXPECT_EQ(button->getText().value_or("<none>"), "OFF");
    EXPECT_EQ(button->getOnText().value_or("<none>"), "ON");
    EXPECT_TRUE(button->isInverted());
    EXPECT_TRUE(button->isTypeOf("CMovieButton"));
    EXPECT_EQ(button->getHeightOfOneImage(), 12.0f);
    // This button is given no texts at all; its two captions come from its value when it is drawn.
    EXPECT_FALSE(ms->getText() || ms->getOnText() || ms->isInverted());
    EXPECT_EQ(kick->getText(), "GO");
    EXPECT_TRUE(kick->isTypeOf("CKickButton"));

    EXPECT_EQ(menu->getStyle(), COptionMenu::kCheckStyle);
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getEntry(0)->getTitle(), "a");
    EXPECT_TRUE(menu->getEntry(1)->isSeparator());
    EXPECT_EQ(menu->getEntry(2)->getTitle(), "b");
    // The captions are kept apart from the entries: titles stay as written, labels are in upper
    // case, and the separator keeps a label so that labels and entries share one index.
    EXPECT_EQ(menu->getLabels(), (std::vector<std::string>{"A", "-", "B"}));
    EXPECT_TRUE(menu->isInverted());

    EXPECT_EQ(sc->getStyle(), COptionMenu::kCheckStyle);
    // The last constructor argument decides whether MIDI follows Int and Ext: three entries with
    // true, two with false.
    ASSERT_EQ(sc->getNbEntries(), 3);
    EXPECT_EQ(sc->getEntry(2)->getTitle(), "MIDI");
    ASSERT_EQ(scNM->getNbEntries(), 2);
    EXPECT_EQ(scNM->getEntry(0)->getTitle(), "Int");
    EXPECT_EQ(scNM->getEntry(1)->getTitle(), "Ext");
    EXPECT_EQ(sopt->getStyle(), COptionMenu::kCheckStyle);
    EXPECT_EQ(sopt->getAltTag(), -1);
    EXPECT_EQ(copyTo->getStyle(), 0);
    EXPECT_EQ(copyTo->getNbEntries(), 0);
    EXPECT_EQ(link->getLinkTag(), 11);
    EXPECT_EQ(link->getTag(), 10);
    EXPECT_EQ(link->getStateText(0), "OFF");
    EXPECT_EQ(link->getStateText(2), "L2");

    // Texts are the control's own copies.
    std::string text = "abc";
    tiledKickButton copied(r, nullptr, 1, strip.get(), text.c_str(), montserrat());
    tiledButton both(r, nullptr, 1, strip.get(), text.c_str(), montserrat(), false, text.c_str());
    // The source is changed after both controls were built. Had they kept the pointer, they would
    // now read "xbc".
    text[0] = 'x';
    EXPECT_EQ(copied.getText(), "abc");
    EXPECT_EQ(both.getOnText().value_or("<none>"), "abc");
    tiledButton none(r, nullptr, 1, strip.get(), nullptr, montserrat(), false, nullptr);
    EXPECT_FALSE(none.getText() || none.getOnText());

    // An empty entry text gives one empty entry; a long piece is kept whole.
    const std::string longPiece(400, 'q');
    // An empty string has no separator in it and still counts as one piece, so the menu has one
    // entry with an empty title and an empty label. The 400-letter piece would show up any
    // fixed-size buffer that cuts it short.
    for (const std::string& entries : {std::string(), longPiece}) {
        tiledMenu m(r, nullptr, 1, strip.get(), montserrat(), entries.c_str(), false);
        ASSERT_EQ(m.getNbEntries(), 1);
        EXPECT_EQ(m.getEntry(0)->getTitle(), entries);
        EXPECT_EQ(m.getLabels(), (std::vector<std::string>{std::string(entries.size(), 'Q')}));
    }

    // nTiled: the bitmap is its background; click-through takes no presses anywhere.
    CDIB tile(7, 12, false);
    nTiled plain(r, 12, &tile, false);
    nTiled through(r, 13, &tile, true);
    EXPECT_EQ(plain.getBackground(), &tile);
    EXPECT_EQ(plain.getListener(), nullptr);
    EXPECT_TRUE(plain.getMouseEnabled());
    // Both views get the same rectangle, but click-through empties the mouseable area, so even a
    // point in the middle of the view, 50 across and 6 down, misses.
    EXPECT_TRUE(plain.getMouseableArea() == r);
    EXPECT_FALSE(through.getMouseEnabled());
    EXPECT_TRUE(through.getMouseableArea().isEmpty());
    EXPECT_FALSE(through.hitTest(CPoint(50, 6)));
    EXPECT_TRUE(plain.isTypeOf("nTiled") && plain.isTypeOf("CControl"));
    // The caller owns the copy. It refers to the same bitmap object as the original, as the
    // pointer comparison below shows, and keeps the click-through flag together with its effect on
    // the mouse.
    std::unique_ptr<CView> copy(through.newCopy());
    auto* tiledCopy = dynamic_cast<nTiled*>(copy.get());
    ASSERT_NE(tiledCopy, nullptr);
    EXPECT_TRUE(tiledCopy->getViewSize() == r);
    EXPECT_EQ(tiledCopy->getTag(), 13);
    EXPECT_EQ(tiledCopy->getBackground(), &tile);
    EXPECT_TRUE(tiledCopy->isClickThrough());
    EXPECT_FALSE(tiledCopy->getMouseEnabled());
}

// ---- tiling geometry
// ------------------------------------------------------------------------------

TEST(TiledFace, SoftwareDrawingRepeatsTheMiddleBetweenThreePixelCaps) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    struct Case {
        int faceWidth, viewWidth;
    };
    // 40: the 100-px button, pieces of at most 34; 7: one middle column; 6 and 3: no middle
    // columns, caps only (a middle loop could never end); 0: an empty strip draws nothing.
    for (const Case c :
         {Case{40, 100}, Case{40, 20}, Case{7, 30}, Case{6, 30}, Case{3, 30}, Case{0, 30}}) {
        SCOPED_TRACE(testing::Message() << "face " << c.faceWidth << " view " << c.viewWidth);
        auto strip = markedStrip(c.faceWidth, 12);
        // No text and no font, so that no caption covers the marked columns.
        tiledKickButton b(CRect(0, 0, float(c.viewWidth), 12), nullptr, 1, strip.get(), nullptr,
                          nullptr);
        // The first and the last row of the face, which shows that the rows are neither shifted
        // nor stretched.
        for (int row : {0, 11}) {
            auto p = drawn(b);
            EXPECT_EQ(columnsDrawn(*p, 0, c.viewWidth, row),
                      expectedSoftwareColumns(c.faceWidth, c.viewWidth));
            if (c.faceWidth > 0) {
                // Green holds the row within the face. x = 1 lies in the left cap, which exists
                // for every face that is not empty, so this holds whatever becomes of the middle.
                EXPECT_EQ((p->getPixel(1, row) >> 8) & 0xFF, std::uint32_t(row));  // row for row
                EXPECT_EQ(p->getPixel(1, row) & 0xFF, 0x40u);                      // released face
            }
        }
        b.setValue(1.0f);
        auto pressed = drawn(b);
        if (c.faceWidth > 0) {
            // Only the lower face is marked 0x80, so at value 1 the button has switched faces.
            EXPECT_EQ(pressed->getPixel(1, 5) & 0xFF, 0x80u);
        }
    }
}

TEST(TiledFace, MiddlePiecesGoThroughTheBitmapHookWhenItTakesThem) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    // The hook below is a lambda without captures, so it can only reach a variable of static
    // storage. That outlives the test, hence the clear before use.
    static std::vector<std::pair<float, float>> pieces;  // dest left, width
    pieces.clear();
    // The hook is global to the program. The old one is put back right after the drawing, ahead of
    // the checks, so that a failure cannot leave this one installed for later tests.
    const BitmapDrawHook saved = bitmapDrawHook.load();
    bitmapDrawHook.store([](CBitmap*, CDrawContext*, const CRect& rect, const CPoint& offset) {
        pieces.emplace_back(rect.left, rect.getWidth());
        // True tells the caller that the hook has drawn the piece. The middle pieces are cut from
        // column 3 of the face, so they are claimed here although nothing is painted.
        return offset.x == 3.0f;
    });
    auto strip = markedStrip(40, 12);
    tiledKickButton b(CRect(0, 0, 100, 12), nullptr, 1, strip.get(), nullptr, nullptr);
    auto p = drawn(b);
    bitmapDrawHook.store(saved);
    // The middle runs from x = 3 to 97, which is 94 pixels: two full pieces of 34 and a rest of
    // 26. The caps are not in the list, so they do not pass through the hook.
    EXPECT_EQ(pieces, (std::vector<std::pair<float, float>>{{3, 34}, {37, 34}, {71, 26}}));
    // The hook drew them (here: nothing), the kit drew the caps.
    EXPECT_EQ(columnsDrawn(*p, 0, 100, 4)[50], -1);
    // x = 1 is in the left cap. x = 98 is the second pixel of the right cap, which starts at 97
    // with column 37, so it shows column 38.
    EXPECT_EQ(columnsDrawn(*p, 0, 100, 4)[1], 1);
    EXPECT_EQ(columnsDrawn(*p, 0, 100, 4)[98], 38);
}

// ---- faces and captions by state
// ------------------------------------------------------------------

// Each state's picture equals that of a kick button drawing the face and caption it should show.
TEST(TiledCaptions, ButtonsAndMenusShowTheFaceAndCaptionOfTheirState) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 80, 16);
    auto strip = plainStrip(40, 16, 0xFF203040u, 0xFF506070u);
    // The kick button is the yardstick: it draws the text it was given, and its value picks the
    // face. The other controls are compared with it pixel by pixel, so a wrong face, caption or
    // colour shows up as a difference.
    auto kick = [&](const char* text, float value) {
        tiledKickButton k(r, nullptr, 1, strip.get(), text, montserrat());
        k.setValue(value);
        return drawn(k);
    };
    // The menus' captions are never in the on colour: with the closed face an off kick button
    // shows the same.
    auto menuLike = [&](const char* text) { return kick(text, 0); };

    // Captions show: different texts give different pictures.
    EXPECT_FALSE(samePixels(*menuLike("A"), *menuLike("B")));
    // With the check above this keeps the comparisons below meaningful: if captions were not drawn
    // at all, every caption would match every other.
    EXPECT_FALSE(samePixels(*menuLike("A"), *menuLike(nullptr)));

    // value goes into the button under test, while caption and kickValue describe the reference
    // picture. They part company when the button is inverted: value 0 then has to look like a kick
    // button at 1.
    struct ButtonCase {
        const char* name;
        bool inverted;
        const char* onText;
        float value;
        const char* caption;
        float kickValue;
    };
    const ButtonCase buttons[] = {
        {"off", false, "ON", 0, "OFF", 0},
        {"on", false, "ON", 1, "ON", 1},
        {"on without onText", false, nullptr, 1, "OFF", 1},
        {"inverted at 0 is on", true, "ON", 0, "ON", 1},
        {"inverted at 1 is off", true, "ON", 1, "OFF", 0},
    };
    for (const ButtonCase& c : buttons) {
        SCOPED_TRACE(c.name);
        tiledButton b(r, nullptr, 1, strip.get(), "OFF", montserrat(), c.inverted, c.onText);
        b.setValue(c.value);
        auto p = drawn(b);
        // Two pictures left black would also be equal, so something must have been drawn first.
        EXPECT_TRUE(hasInk(*p));
        EXPECT_TRUE(samePixels(*p, *kick(c.caption, c.kickValue)));
    }

    // Value 0 reads LR and value 1 reads MS, both against a reference at value 0, whose face is
    // the released one.
    tiledMSButton ms(r, nullptr, 1, strip.get(), montserrat());
    EXPECT_TRUE(samePixels(*drawn(ms), *menuLike("LR")));
    ms.setValue(1);  // the face stays the released one
    EXPECT_TRUE(samePixels(*drawn(ms), *menuLike("MS")));

    tiledMenu menu(r, nullptr, 1, strip.get(), montserrat(), "a\\n-\\nb", false);
    // An index of -1 means no entry is chosen, and the caption falls back to the first one. A
    // separator can be made current too and shows its dash. Only the first pair spells out its
    // type; the others take theirs from it.
    for (auto [index, caption] : {std::pair{-1, "A"}, {0, "A"}, {1, "-"}, {2, "B"}}) {
        SCOPED_TRACE(caption);
        menu.setCurrent(index);
        EXPECT_TRUE(samePixels(*drawn(menu), *menuLike(caption)));
    }
    // Inverted and not focused: the open face.
    tiledMenu inverted(r, nullptr, 1, strip.get(), montserrat(), "x", true);
    inverted.setCurrent(0);
    auto open = drawn(inverted);
    // x = 1 and x = 78 lie near the two ends of the 80-wide view, within the caps and clear of the
    // centred caption, so both caps are shown to come from the same face.
    EXPECT_EQ(open->getPixel(1, 2), 0xFF506070u);
    EXPECT_EQ(open->getPixel(78, 2), 0xFF506070u);

    tiledSCMenu sc(r, nullptr, 1, strip.get(), montserrat(), true);
    for (auto [index, caption] : {std::pair{-1, "INT"}, {0, "INT"}, {1, "EXT"}, {2, "MIDI"}}) {
        SCOPED_TRACE(caption);
        sc.setCurrent(index);
        EXPECT_TRUE(samePixels(*drawn(sc), *menuLike(caption)));
    }
    // Drawing reads the index and leaves it as it was set.
    EXPECT_EQ(sc.getCurrentIndex(), 2);

    tiledSOptionMenu sopt(r, nullptr, 1, strip.get(), montserrat(), 0);
    // No entry has been added to this menu; the letter comes from the value itself, counting from
    // A, so 2 gives C.
    sopt.setValue(2);
    EXPECT_TRUE(samePixels(*drawn(sopt), *menuLike("C")));
    // One value far above the letters, one below them, and NaN, which compares false with
    // everything and so slips through a plain range test.
    for (float wild : {1e9f, -200.0f, std::numeric_limits<float>::quiet_NaN()}) {
        sopt.setValue(wild);  // no letter: the face alone
        EXPECT_TRUE(samePixels(*drawn(sopt), *menuLike(nullptr)));
    }

    tiledCopyToMenu copyTo(r, nullptr, 1, strip.get(), montserrat());
    EXPECT_TRUE(samePixels(*drawn(copyTo), *menuLike("COPY TO")));
}

TEST(TiledCaptions, CaptionColourFollowsDisabledMidiLearnAndOn) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 60, 20);
    // Both faces are black, so any colour found in the picture can only come from the caption.
    auto strip = plainStrip(40, 20, 0xFF000000u, 0xFF000000u);  // black faces
    struct Case {
        const char* name;
        bool disabled, learn;
        float value;
        std::uint32_t colour;
    };
    // The rows build up the order of precedence. Learn is tried with the value at 1 and beats the
    // on colour; disabled is tried with learn and on both set and beats the two.
    const Case cases[] = {
        {"off", false, false, 0, 0x87A7BF},
        {"on", false, false, 1, 0xCCCCCC},
        {"learn", false, true, 1, 0x489660},
        {"disabled wins", true, true, 1, 0x8B3A0F},
    };
    const std::uint32_t all[] = {0x87A7BF, 0xCCCCCC, 0x489660, 0x8B3A0F};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tiledButton b(r, nullptr, 1, strip.get(), "MWM", montserrat(), false, nullptr);
        b.setDisabled(c.disabled);
        b.setMIDILearn(c.learn);
        b.setValue(c.value);
        auto p = drawn(b);
        for (std::uint32_t colour : all) {
            // The expected colour must occur, and the other three must be absent from the same
            // picture, so a caption drawn twice in different colours fails as well. The tolerance
            // of 2 applies to red, green and blue separately.
            if (colour == c.colour)
                EXPECT_GT(pixelsNear(*p, r, colour, 2), 0);
            else
                EXPECT_EQ(pixelsNear(*p, r, colour, 2), 0) << std::hex << colour;
        }
    }
}

// The open face shows exactly while the menu holds the frame's focus.
TEST(TiledCaptions, AMenuShowsItsOpenFaceWhileFocused) {
    ScriptedPopups popups;  // taking the focus opens the pop-up: it is cancelled at once
    WidgetRig rig;
    auto strip = plainStrip(40, 16, 0xFF203040u, 0xFF506070u);
    tiledSCMenu* sc = nullptr;
    tiledMenu* inverted = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        sc = new tiledSCMenu(CRect(0, 0, 60, 16), nullptr, 1, strip.get(), montserrat(), false);
        inverted =
            new tiledMenu(CRect(0, 20, 60, 36), nullptr, 2, strip.get(), montserrat(), "x", true);
        sc->setWantsFocus(true);
        inverted->setWantsFocus(true);
        f.addView(sc);
        f.addView(inverted);
    }));
    // Each call draws the whole frame anew, so it sees the current focus. Column 1 is at the left
    // edge of both menus; row 2 falls in the first, which covers rows 0 to 15, and row 22 in the
    // second, which covers 20 to 35.
    auto face = [&](int y) { return rig.picture()->getPixel(1, y); };
    EXPECT_EQ(face(2), 0xFF203040u);
    // The inverted menu has its faces swapped: it shows the lower face at rest and the upper one
    // while it holds the focus.
    EXPECT_EQ(face(22), 0xFF506070u);
    rig.frame().setFocusView(sc);
    EXPECT_EQ(face(2), 0xFF506070u);
    rig.frame().setFocusView(inverted);
    // Moving the focus changes both menus at once: the first goes back to its resting face and the
    // inverted one leaves its own.
    EXPECT_EQ(face(2), 0xFF203040u);
    EXPECT_EQ(face(22), 0xFF203040u);
    // The focus is given up while the menus and the pop-up host still exist.
    rig.frame().setFocusView(nullptr);
}

// ---- presses
// --------------------------------------------------------------------------------------

TEST(TiledPresses, TiledButtonTogglesInOneGestureUnlessDisabledOrNotALeftClick) {
    struct Case {
        const char* name;
        bool disabled;
        std::int32_t buttons;
        CMouseEventResult result;
        Changes changes;
        std::vector<std::string> gestures;
        float value;
    };
    // The tag is a parameter of the test product, so the button's edit gestures arrive at the host
    // and can be compared as text.
    const std::string begin = "beginEdit " + std::to_string(qoredtest::kSwitch);
    const std::string end = "endEdit " + std::to_string(qoredtest::kSwitch);
    // A disabled button answers as if it had handled the press but reports nothing. The two
    // refusals differ: a left click with the Apple modifier is "not implemented", a right click is
    // "not handled".
    const Case cases[] = {
        {"left",
         false,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {{qoredtest::kSwitch, 1.0f}},
         {begin, end},
         1.0f},
        {"disabled swallows",
         true,
         kLButton,
         kMouseDownEventHandledButDontNeedMovedOrUpEvents,
         {},
         {},
         0.0f},
        {"apple", false, kLButton | kApple, kMouseEventNotImplemented, {}, {}, 0.0f},
        {"right", false, kRButton, kMouseEventNotHandled, {}, {}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig and listener for each case, so no value, trace or recorded change carries
        // over.
        WidgetRig rig;
        RecordingListener listener;
        tiledButton* b = nullptr;
        auto strip = plainStrip(40, 12, 0xFF203040u, 0xFF506070u);
        ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
            b = new tiledButton(CRect(0, 0, 60, 12), &listener, qoredtest::kSwitch, strip.get(),
                                "A", montserrat(), false, nullptr);
            f.addView(b);
        }));
        b->setDisabled(c.disabled);
        // Drops whatever opening the editor left in the trace, so that only the press is compared.
        rig.clearHost();
        CPoint where(10, 5);
        // Never drawn: the first press still reports the toggle.
        EXPECT_EQ(b->onMouseDown(where, c.buttons), c.result);
        EXPECT_EQ(changesOf(listener), c.changes);
        EXPECT_EQ(rig.gestures(), c.gestures);
        EXPECT_EQ(b->getValue(), c.value);
        // The wheel switches it on unless it is disabled.
        b->setValue(0.0f);
        // The value was put back to 0 first, so a 1 can only come from the wheel. The gesture
        // check above has already run and does not see the wheel's own gesture.
        b->onWheel(where, 1.0f, 0);
        EXPECT_EQ(b->getValue(), c.disabled ? 0.0f : 1.0f);
        CControl::checkWheelGestureEnd(true);  // closed while the listener lives
    }
}

TEST(TiledPresses, FlagChangesOnATiledButtonForceARedraw) {
    auto strip = plainStrip(40, 12, 0xFF203040u, 0xFF506070u);
    // The value -1 is included because it is also the marker used to force a redraw, see the old
    // value below.
    for (float value : {0.0f, 1.0f, -1.0f}) {
        SCOPED_TRACE(value);
        tiledButton b(CRect(0, 0, 60, 12), nullptr, 1, strip.get(), nullptr, nullptr, false,
                      nullptr);
        b.setValue(value);
        CDIB image(60, 12, false);
        COffscreenContext context(&image);
        b.draw(&context);
        // Drawing clears the dirty state. Without this the checks after the flag changes would
        // prove nothing.
        ASSERT_FALSE(b.isDirty());
        b.setDisabled(true);
        EXPECT_TRUE(b.isDirty());
        // The redraw is forced by an old value that cannot equal the present one. That is -1 for
        // the values 0 and 1; at -1 it would match and the button would look unchanged, so 0 is
        // used instead.
        EXPECT_EQ(b.getOldValue(), value == -1.0f ? 0.0f : -1.0f);
        // Drawn once more to clear the dirty state, so the second flag has to set it by itself.
        b.draw(&context);
        b.setMIDILearn(true);
        EXPECT_TRUE(b.isDirty());
        EXPECT_TRUE(b.getDisabled() && b.getMIDILearn());
    }
}

TEST(TiledPresses, MenuRightClicksOpenNothingAndTheAltTagReportsEvenWhenUnknown) {
    ScriptedPopups popups;
    WidgetRig rig;
    RecordingListener listener;
    auto strip = plainStrip(40, 12, 0xFF203040u, 0xFF506070u);
    tiledMenu* menu = nullptr;
    tiledSOptionMenu* unknownAlt = nullptr;
    tiledSOptionMenu* noAlt = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        menu = new tiledMenu(CRect(0, 0, 60, 12), &listener, 20, strip.get(), montserrat(), "a\\nb",
                             false);
        unknownAlt = new tiledSOptionMenu(CRect(0, 20, 60, 32), &listener, 21, strip.get(),
                                          montserrat(), -1);
        noAlt =
            new tiledSOptionMenu(CRect(0, 40, 60, 52), &listener, 22, strip.get(), montserrat(), 0);
        // The menus get entries so that a pop-up would have something to show.
        unknownAlt->addEntry("x");
        unknownAlt->addEntry("y");
        noAlt->addEntry("x");
        f.addView(menu);
        f.addView(unknownAlt);
        f.addView(noAlt);
    }));
    CPoint where(5, 5);
    // Both kinds of click are reported as handled, so they go no further, yet the pop-up host is
    // not asked for anything.
    for (std::int32_t buttons : {std::int32_t(kRButton), std::int32_t(kLButton | kApple)}) {
        EXPECT_EQ(menu->onMouseDown(where, buttons),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    }
    EXPECT_TRUE(popups.host.shown().empty());
    // Queues the choice of index 1 for the next pop-up; the left click then opens it and takes
    // that answer at once.
    popups.host.answer({1});
    EXPECT_EQ(menu->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    ASSERT_EQ(popups.host.shown().size(), 1u);
    EXPECT_EQ(menu->getCurrentIndex(), 1);

    unknownAlt->setValue(1);
    // The right click reports the current value under the second tag, here -1, without opening a
    // pop-up. The tag is swapped only for the report: afterwards the menu has its own tag 21 again
    // and the number of pop-ups is still 1.
    EXPECT_EQ(unknownAlt->onMouseDown(where, kRButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(unknownAlt->getTag(), 21);
    EXPECT_EQ(popups.host.shown().size(), 1u);
    // An altTag of 0 turns the second tag off: the right click opens the pop-up.
    noAlt->onMouseDown(where, kRButton);
    EXPECT_EQ(popups.host.shown().size(), 2u);
    // One change from the first menu's choice and one under the tag -1. The last menu's pop-up had
    // no answer queued and adds none.
    EXPECT_EQ(changesOf(listener), (Changes{{20, 1.0f}, {-1, 1.0f}}));
}

TEST(TiledPresses, LinkButtonStepsZeroOneTwoOneTwoUnderItsLinkTag) {
    ScriptedPopups popups;
    WidgetRig rig;
    RecordingListener listener;
    auto strip = plainStrip(40, 12, 0xFF203040u, 0xFF506070u);
    nLinkButton* link = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        link = new nLinkButton(CRect(0, 0, 60, 12), &listener, 30, 31, strip.get(), montserrat(),
                               "OFF", "L1", "L2");
        // Without an entry there would be no menu for the right click to open once the button is
        // linked.
        link->addEntry("Unlink");
        f.addView(link);
    }));
    CPoint where(5, 5);
    // At 0 a right click has nothing to open and is no left press.
    EXPECT_EQ(link->onMouseDown(where, kRButton), kMouseEventNotHandled);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(link->onMouseDown(where, kLButton),
                  kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // From 0 the first press goes to 1, and after that presses alternate between 2 and 1, so
    // pressing never leads back to 0. The listener reads the tag during the call and sees the link
    // tag 31, while the button has its own tag 30 again afterwards.
    EXPECT_EQ(changesOf(listener), (Changes{{31, 1.0f}, {31, 2.0f}, {31, 1.0f}, {31, 2.0f}}));
    EXPECT_EQ(link->getTag(), 30);
    EXPECT_TRUE(popups.host.shown().empty());
    // Linked: the right click opens the menu.
    link->onMouseDown(where, kRButton);
    EXPECT_EQ(popups.host.shown().size(), 1u);
    // Still the four left presses: opening the menu without a choice reports nothing.
    EXPECT_EQ(listener.changes.size(), 4u);

    // Values outside 0..2 show the first (below 0) or second (3 and above) text.
    for (auto [wild, shown] : {std::pair{-1.0f, 0.0f}, {5.0f, 1.0f}, {2.0f, 2.0f}}) {
        SCOPED_TRACE(wild);
        // The wild value is drawn first, then the value whose text it should show, on the same
        // button. So -1 must look like 0 and 5 like 1, while 2 is the ordinary case for
        // comparison.
        link->setValue(wild);
        auto a = drawn(*link);
        link->setValue(shown);
        EXPECT_TRUE(samePixels(*a, *drawn(*link)));
    }
    link->setValue(0);
    auto off = drawn(*link);
    link->setValue(1);
    // States 0 and 1 do look different, so the equalities above are not met by a button that draws
    // the same thing at every value.
    EXPECT_FALSE(samePixels(*off, *drawn(*link)));
}

// ---- nTiled
// ---------------------------------------------------------------------------------------

TEST(TiledBackground, RepeatsTheBitmapAcrossTheViewAndNoFurther) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    auto bitmap = markedStrip(7, 6);  // 7 x 12: rows 0-5 marked 0x40, rows 6-11 0x80
    // The view starts at x = 3 and is 20 wide, so copies of the 7-wide bitmap begin at 3, 10 and
    // 17, and the last has room for only six of its columns.
    nTiled tiled(CRect(3, 0, 23, 12), 1, bitmap.get(), false);
    auto p = drawn(tiled);
    std::vector<int> expected = {-1, -1, -1};
    // Each copy starts again at column 0, counted from the view's left edge: x = 3 shows column 0,
    // x = 10 shows 0 again and x = 22 shows column 19 % 7 = 5.
    for (int x = 0; x < 20; ++x) expected.push_back(x % 7);
    expected.push_back(-1);  // the last copy is cut at the view's edge
    EXPECT_EQ(columnsDrawn(*p, 0, 24, 2), expected);
    CPoint where(5, 5);
    EXPECT_EQ(tiled.onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);

    CDIB empty(0, 0, false);
    // A bitmap of no width gives a repeat step of 0, so beyond leaving the view blank this shows
    // that the drawing comes to an end.
    nTiled none(CRect(3, 0, 23, 12), 1, &empty, false);
    EXPECT_FALSE(hasInk(*drawn(none)));
}

// ---- the further tiled classes
// --------------------------------------------------------------------

TEST(TiledVariants, FixedCaptionMenusAndTheTextButtonDrawTheirCaptions) {
    WidgetRig rig;
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    const CRect r(0, 0, 90, 20);
    auto strip = plainStrip(40, 20, 0xFF203040u, 0xFF506070u);
    // The reference picture again: a released kick button with the given text.
    auto kick = [&](const char* text) {
        tiledKickButton k(r, nullptr, 1, strip.get(), text, montserrat());
        return drawn(k);
    };
    tiledModeMenu mode(r, nullptr, 1, strip.get(), montserrat());
    // The count is asserted before an entry is chosen, so the index 2 below is known to be the
    // last one. The factor menu is treated the same way with five entries and index 4.
    ASSERT_EQ(mode.getNbEntries(), 3);
    mode.setCurrent(2);
    EXPECT_TRUE(samePixels(*drawn(mode), *kick("HISTORY")));
    tiledFactorMenu factor(r, nullptr, 1, strip.get(), montserrat());
    ASSERT_EQ(factor.getNbEntries(), 5);
    factor.setCurrent(4);
    EXPECT_TRUE(samePixels(*drawn(factor), *kick("x16")));

    // The text button's caption is 16 pixels high whatever its text, so taller than the 9-pixel
    // caption of the same text.
    auto inkRows = [](const CDIB& p) {
        int rows = 0;
        for (int y = 0; y < p.getHeight(); ++y) {
            bool ink = false;
            // Here ink means any pixel unlike the released face's colour 0x203040. The scan keeps
            // five columns clear of each side of the 90-wide view.
            for (int x = 5; x < 85; ++x) ink = ink || (p.getPixel(x, y) & 0xFFFFFFu) != 0x203040u;
            rows += ink;
        }
        return rows;
    };
    tiledTextButton text(r, nullptr, 1, strip.get(), "HB", montserrat());
    const int big = inkRows(*drawn(text)), small = inkRows(*kick("HB"));
    // Makes sure the smaller caption was drawn at all; otherwise any mark would count as taller.
    EXPECT_GT(small, 0);
    EXPECT_GT(big, small);
}

TEST(TiledVariants, MaskMenuTogglesOnLeftClickAndFlipsTheChosenBitFromItsPopup) {
    ScriptedPopups popups;
    WidgetRig rig;
    RecordingListener outer;
    auto strip = plainStrip(40, 12, 0xFF203040u, 0xFF506070u);
    tiledMaskMenu* menu = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        menu = new tiledMaskMenu(CRect(0, 0, 60, 12), &outer, 40, strip.get(), montserrat());
        for (const char* t : {"a", "b", "c"}) menu->addEntry(t);
        f.addView(menu);
    }));
    // The menu puts itself in the listener's place to hear its own pop-up's choices, and passes
    // changes on to the listener it was given.
    EXPECT_EQ(menu->getListener(), menu);
    EXPECT_EQ(menu->getOuterListener(), &outer);
    CPoint where(5, 5);
    EXPECT_EQ(menu->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(menu->getValue(), 1.0f);
    // Choosing index 2 flips bit 2 of the mask, so the mask becomes 1 << 2 = 4.
    popups.host.answer({2});
    menu->onMouseDown(where, kRButton);
    EXPECT_EQ(menu->getMask(), 4);
    EXPECT_EQ(menu->getValue(), 1.0f);  // the switch keeps its value
    // The check marks follow the mask bits rather than the current entry.
    EXPECT_TRUE(menu->isCheckEntry(2));
    EXPECT_FALSE(menu->isCheckEntry(0) || menu->isCheckEntry(1));
    // The same choice again flips the bit back, which empties the mask and removes the check mark.
    popups.host.answer({2});
    menu->onMouseDown(where, kRButton);
    EXPECT_EQ(menu->getMask(), 0);
    EXPECT_FALSE(menu->isCheckEntry(2));
    // One report from the left click and one from each pop-up choice, all with the switch's value
    // 1. A mask change is therefore announced by an unchanged value, and a listener has to ask the
    // menu for the mask.
    EXPECT_EQ(changesOf(outer), (Changes{{40, 1.0f}, {40, 1.0f}, {40, 1.0f}}));
    EXPECT_EQ(menu->onMouseDown(where, kLButton | kApple), kMouseEventNotImplemented);
}

TEST(TiledVariants, WheelStepTagMenuAndCompanion) {
    ScriptedPopups popups;
    WidgetRig rig;
    RecordingListener listener;
    auto strip = plainStrip(40, 12, 0xFF203040u, 0xFF506070u);
    tiledFactorMenu* factor = nullptr;
    tiledTagMenu* tagMenu = nullptr;
    tiledCompanionMenu* companionMenu = nullptr;
    // Created apart and not added to the frame; the companion menu further down brings it into the
    // container.
    COptionMenu* companion = new COptionMenu(CRect(0, 40, 60, 52), nullptr, 52);
    CViewContainer* box = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& f) {
        // Uses the product's own parameter as its tag, so the wheel's gestures are recorded by the
        // host.
        factor = new tiledFactorMenu(CRect(0, 0, 60, 12), &listener, qoredtest::kSwitch,
                                     strip.get(), montserrat());
        tagMenu =
            new tiledTagMenu(CRect(0, 20, 60, 32), &listener, 50, strip.get(), montserrat(), 51);
        f.addView(factor);
        f.addView(tagMenu);
        box = new CViewContainer(CRect(0, 60, 100, 100), &f);
        f.addView(box);
    }));
    // The wheel: one entry per step, kept within the entries, in a gesture.
    rig.clearHost();
    // Starting at entry 0, only the sign of the distance counts: 3 moves one entry, just as 1
    // does. The distance 0 is accepted but changes and reports nothing.
    for (float d : {1.0f, 0.0f, -1.0f, -1.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f})
        EXPECT_TRUE(tiledMenuStepWheel(*factor, d));
    std::vector<float> values;
    for (const auto& c : listener.changes) values.push_back(c.value);
    // Nine wheel calls give eight reports. The second -1 stays at 0 and the last 1 stays at entry
    // 4, the end of the five, and both are still reported.
    EXPECT_EQ(values, (std::vector<float>{1, 0, 0, 1, 2, 3, 4, 4}));
    // Eight reported steps, each with its own begin and end, make 16.
    EXPECT_EQ(rig.gestures().size(), 16u);
    listener.changes.clear();

    CPoint where(5, 5);
    tagMenu->setValue(0);
    EXPECT_EQ(tagMenu->onMouseDown(where, kRButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The value 0 is reported as well: the right click acts as a press under the second tag 51,
    // whatever the value, and opens no pop-up.
    EXPECT_EQ(changesOf(listener), (Changes{{51, 0.0f}}));
    EXPECT_EQ(tagMenu->getTag(), 50);
    EXPECT_TRUE(popups.host.shown().empty());

    // Attached twice, the companion joins the container once.
    companion->addEntry("p");
    companion->addEntry("q");
    companion->setCurrent(1);
    companionMenu = new tiledCompanionMenu(CRect(0, 0, 60, 12), nullptr, 53, strip.get(),
                                           montserrat(), companion);
    // Adding the menu also attaches it, and that is when the companion becomes a child of the same
    // container. The direct call to attached() below is the second time.
    box->addView(companionMenu);
    EXPECT_TRUE(box->isChild(companion));
    EXPECT_EQ(companion->getParentView(), box);
    EXPECT_TRUE(companionMenu->attached(box));
    EXPECT_EQ(companionMenu->getParentView(), box);
    EXPECT_EQ(companionMenu->onMouseDown(where, kRButton),
              kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    // The right click brings the companion's check marks into line with its current entry, which
    // was set to 1 above.
    EXPECT_TRUE(companion->isCheckEntry(1));
    EXPECT_FALSE(companion->isCheckEntry(0));

    // Never attached, it is the menu's to delete (the sanitizer would see a leak).
    auto* lone = new COptionMenu(CRect(0, 0, 10, 10), nullptr, 1);
    {
        // The block ends this menu's life without it having had a parent, so the companion cannot
        // have been handed to a container.
        tiledCompanionMenu unattached(CRect(0, 0, 60, 12), nullptr, 54, strip.get(), montserrat(),
                                      lone);
    }
}

}  // namespace
