// Pages and page selectors: groups of pages under one tag, fills, the page that sizes its child,
// the draggable page, the rounded frame, the section with its dimmed body, and the selectors.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WidgetRig.h"
#include "editor/CDIB.h"
#include "editor/EditorCaches.h"
#include "editor/PixelProbe.h"
#include "kit/gui/CDrawContext.h"
#include "kit/gui/CFrame.h"
#include "widgets/nPage.h"
#include "widgets/nPageSelect.h"
#include "widgets/nSection.h"
#include "widgets/roundEdgedFrame.h"

using namespace pixelprobe;

namespace {

// What the picture holds where nothing but the frame drew: the frame's colour.
constexpr std::uint32_t kBackdrop = 0xFF102030u;
// The same colour as kBackdrop, spelled red, green, blue, alpha. Change both together: the frame
// paints with this one, while the checks compare pixels with kBackdrop.
constexpr CColor kBackdropColour(0x10, 0x20, 0x30, 255);

// A frame without a window, drawn by the software context.
struct BareFrame {
    // Both pointer arguments of the frame are null, so views can be tested here without opening an
    // editor. The default size of 400 x 300 is also what the drag limits below are worked out
    // from.
    explicit BareFrame(float width = 400, float height = 300)
        : frame(std::make_unique<CFrame>(CRect(0, 0, width, height), nullptr, nullptr)) {
        frame->setBackgroundColor(kBackdropColour);
    }

    // Each call draws the whole frame again into a new image. The drawing has side effects that
    // tests rely on: a rounded frame renders its bitmap and applies a waiting size in it, so some
    // tests call this and drop the result.
    std::unique_ptr<CDIB> picture() {
        const CRect size = frame->getViewSize();
        auto image = std::make_unique<CDIB>(int(size.getWidth()), int(size.getHeight()), false);
        // Filled first, so a pixel that nothing paints still equals kBackdrop.
        image->fill(kBackdrop);
        COffscreenContext context(image.get());
        frame->drawInto(&context);
        return image;
    }
    // Takes frame coordinates and goes through the frame, so the result also shows which view took
    // the press. The point is a named local because the handlers take a CPoint&, which a temporary
    // cannot bind to.
    CMouseEventResult press(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        return frame->onMouseDown(where, buttons);
    }
    // The left button is held by default, as in a drag; a move after a release therefore still
    // reports the button unless the caller passes something else.
    CMouseEventResult move(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        return frame->onMouseMoved(where, buttons);
    }
    CMouseEventResult release(float x, float y, std::int32_t buttons = kLButton) {
        CPoint where(x, y);
        return frame->onMouseUp(where, buttons);
    }

    std::unique_ptr<CFrame> frame;
};

// A control that counts the presses it gets.
class PressCounter : public CControl {
public:
    explicit PressCounter(const CRect& size) : CControl(size) {}
    // Answers with a different result than the kMouseEventHandled a draggable page or a selector
    // gives, so a test can tell from the result alone that the child took the press.
    CMouseEventResult onMouseDown(CPoint&, const std::int32_t&) override {
        ++presses;
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Paints nothing, so pixels read over a counter belong to the view behind it.
    void draw(CDrawContext*) override {}
    int presses = 0;
};

// An opaque bitmap of `rows` rows: the top 50 rows red, the bottom 50 blue, the middle green
// (its first row a lighter green, to see where each repeat starts).
std::unique_ptr<CDIB> threePartBackground(int width, int rows) {
    auto bitmap = std::make_unique<CDIB>(width, rows, false);
    for (int y = 0; y < rows; ++y) {
        std::uint32_t pixel = 0xFF00A000u;
        // The top is tested first, then the bottom. With 130 rows: 0 to 49 red, 50 light green, 51
        // to 79 green, 80 to 129 blue. A middle exists only with more than 100 rows.
        if (y < 50)
            pixel = 0xFFFF0000u;
        else if (y >= rows - 50)
            pixel = 0xFF0000FFu;
        else if (y == 50)
            pixel = 0xFF80FF80u;
        for (int x = 0; x < width; ++x) bitmap->setPixel(x, y, pixel);
    }
    return bitmap;
}

// -- page groups ------------------------------------------------------------------------------

TEST(nPage, PagesUnderOneTagShowOnlyThePageWhoseNumberIsTheTagsValue) {
    constexpr std::int32_t kTag = 3700;
    widgettest::WidgetRig rig;
    nPage* pages[3] = {};
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        // Side by side, so each one's fill can be seen; colours (kit order) red, green, blue.
        const std::uint32_t fills[3] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
        for (int i = 0; i < 3; ++i) {
            // Page i covers x from 10 + 40i to 40 + 40i, which leaves a gap of 10 between
            // neighbours. Page 1, for example, runs from 50 to 80.
            pages[i] = new nPage(CRect(10 + 40 * i, 10, 40 + 40 * i, 40), &frame, kTag, i, nullptr,
                                 fills[i]);
            frame.addView(pages[i]);
        }
    }));
    // Gives one character per page, its index when shown and a dash when hidden, and checks on the
    // way that the page's flags agree with what was painted.
    auto shown = [&] {
        std::string out;
        auto picture = rig.picture(kBackdrop);
        for (int i = 0; i < 3; ++i) {
            const bool visible = !pages[i]->isHidden() && pages[i]->isVisible();
            // The probe lies 10 pixels inside each page. It is compared with (5, 5), which is
            // outside all three, so the check holds whatever colour the editor's frame has there.
            const bool painted = picture->getPixel(20 + 40 * i, 20) != picture->getPixel(5, 5);
            EXPECT_EQ(visible, painted) << "page " << i;
            out += visible ? char('0' + i) : '-';
        }
        return out;
    };
    EXPECT_EQ(shown(), "0--");  // page 0 starts shown, the others hidden

    // The editor drives the pages by their tag, through their wrappers.
    struct Step {
        float value;
        const char* shown;
    };
    // The value 1.5 lies between two page numbers and must show none: a comparison that rounded or
    // truncated would show page 2 or page 1.
    for (const Step step :
         {Step{2.0f, "--2"}, Step{1.5f, "---"}, Step{1.0f, "-1-"}, Step{0.0f, "0--"}}) {
        SCOPED_TRACE(step.value);
        rig.editor().setParameter(kTag, step.value);
        // The idle comes before the check, so the pages need not have changed inside setParameter
        // itself.
        rig.product.idleAfter(50);
        EXPECT_EQ(shown(), step.shown);
        // Hidden pages must take the value as well; otherwise one could not tell that its number
        // has come up, nor could a later change of its number be applied.
        for (nPage* page : pages) EXPECT_EQ(page->getValue(), step.value);
    }

    // A new page number applies the value the page holds.
    pages[1]->setPageNumber(0);
    // The tag still holds 0 from the last step, so page 0 and the renumbered page both match. The
    // digits are positions in the array, not page numbers.
    EXPECT_EQ(shown(), "01-");
}

TEST(nPage, AFillOfZeroLeavesThePageTransparentAndAnyOtherFillsItOpaque) {
    struct Case {
        const char* name;
        std::uint32_t xmlFill;  // as the layout writes it, 0xRRGGBB
        std::uint32_t pixel;    // what the page's area shows
    };
    // The near black case guards the border: a very dark fill is still a fill, and only zero
    // itself means none.
    for (const Case& c : {Case{"no fill", 0, kBackdrop}, Case{"near black", 0x030303, 0xFF030303u},
                          Case{"red", 0xFF0000, 0xFFFF0000u}}) {
        SCOPED_TRACE(c.name);
        BareFrame bare;
        // Kit order has red in the lowest byte, so 0x162E40 becomes 0xFF402E16. Zero bypasses the
        // conversion, because with an alpha byte added it would no longer be the value that means
        // no fill.
        const std::uint32_t colour = c.xmlFill ? opaqueKitColour(c.xmlFill) : 0u;
        auto* page = new nPage(CRect(20, 20, 60, 50), bare.frame.get(), 1, 0, nullptr, colour);
        bare.frame->addView(page);
        EXPECT_EQ(page->getTransparency(), c.xmlFill == 0);
        auto picture = bare.picture();
        // The right and bottom edges are exclusive: (20, 20) and (59, 49) are the page's first and
        // last pixels, while (60, 49) and (19, 20) are just outside it.
        EXPECT_EQ(picture->getPixel(20, 20), c.pixel);
        EXPECT_EQ(picture->getPixel(59, 49), c.pixel);
        EXPECT_EQ(picture->getPixel(60, 49), kBackdrop);
        EXPECT_EQ(picture->getPixel(19, 20), kBackdrop);
    }
}

TEST(nPageR, ItsFirstChildKeepsItsCornerAndTakesThePagesNewSize) {
    BareFrame bare;
    auto* page = new nPageR(CRect(10, 10, 110, 60), bare.frame.get(), 1, 0);
    auto* first = new CView(CRect(5, 4, 25, 14));
    auto* second = new CView(CRect(30, 4, 40, 14));
    page->addView(first);
    page->addView(second);
    bare.frame->addView(page);
    EXPECT_TRUE(page->getTransparency());

    // Through the tag face, as the editor resizes it.
    iControl& tagged = *page;
    tagged.setViewSize(CRect(10, 10, 210, 90), true);
    // The qualified call reads the rectangle the CView base holds and bypasses any override. The
    // rounded frame below shows that the two can differ.
    EXPECT_EQ(page->CView::getViewSize(), CRect(10, 10, 210, 90));
    // The page is now 200 x 80 and the child takes that whole size from its own corner: 5 + 200
    // and 4 + 80. It is not shortened by its offset, so it reaches past the page's edge.
    EXPECT_EQ(first->getViewSize(), CRect(5, 4, 205, 84));
    EXPECT_EQ(second->getViewSize(), CRect(30, 4, 40, 14));  // only the first follows

    tagged.setMouseableArea(CRect(0, 0, 50, 30));
    EXPECT_EQ(page->getMouseableArea(), CRect(0, 0, 50, 30));
    // The mouse area follows the same rule: 50 x 30 moved to the child's corner (5, 4) ends at
    // (55, 34).
    EXPECT_EQ(first->getMouseableArea(), CRect(5, 4, 55, 34));

    // Without children only the page changes.
    auto* lonely = new nPageR(CRect(0, 0, 10, 10), bare.frame.get(), 2, 0);
    // Resizing must cope with a page that has no first child to pass the size on to.
    bare.frame->addView(lonely);
    lonely->setViewSize(CRect(0, 0, 30, 20), true);
    lonely->setMouseableArea(CRect(0, 0, 30, 20));
    EXPECT_EQ(lonely->CView::getViewSize(), CRect(0, 0, 30, 20));
}

// -- the draggable page -----------------------------------------------------------------------

TEST(nDraggablePageTiled, DraggingKeepsAHundredPointsInsideTheFrameAndTheTopBelowZero) {
    struct Case {
        const char* name;
        float dx, dy;
        CRect expected;
    };
    // Frame 400 x 300; the page 200 x 150 at (50, 50).
    const Case cases[] = {
        {"a small move", 30, 20, CRect(80, 70, 280, 220)},
        {"beyond the right edge", 1000, 0, CRect(300, 50, 500, 200)},
        {"beyond the left edge", -1000, 0, CRect(-100, 50, 100, 200)},
        {"beyond the bottom", 0, 1000, CRect(50, 200, 250, 350)},
        {"beyond the top", 0, -1000, CRect(50, 0, 250, 150)},
    };
    // The limits follow from the sizes. Right: the left edge stops at 400 - 100 = 300. Left: the
    // right edge stops at 100, so the left one is at 100 - 200 = -100. Bottom: the top stops at
    // 300 - 100 = 200. Upwards the rule is stricter: the top never goes above 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareFrame bare(400, 300);
        auto* page =
            new nDraggablePageTiled(CRect(50, 50, 250, 200), bare.frame.get(), 1, 0, nullptr);
        bare.frame->addView(page);
        EXPECT_EQ(bare.press(100, 100), kMouseEventHandled);
        EXPECT_TRUE(page->isDragging());
        // The drag is made in two moves, so an error in adding them up shows. If each move added
        // its full distance from the press, the small case would travel 15 + 30 = 45 to the right
        // instead of 30.
        bare.move(100 + c.dx / 2, 100 + c.dy / 2);
        bare.move(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(page->CView::getViewSize(), c.expected);
        // The mouse area must travel with the page, or later presses would be looked for at its
        // old place.
        EXPECT_EQ(page->getMouseableArea(), c.expected);
        EXPECT_EQ(bare.release(100 + c.dx, 100 + c.dy), kMouseEventHandled);
        EXPECT_FALSE(page->isDragging());
        // After the release the page stays where it is.
        bare.move(0, 0);
        // That last move still reports the left button, so it is the release that must have ended
        // the drag, not a missing button.
        EXPECT_EQ(page->CView::getViewSize(), c.expected);
    }
}

TEST(nDraggablePageTiled, APressThatAChildTakesDoesNotDragAndAHiddenPageTakesNone) {
    BareFrame bare;
    auto* page = new nDraggablePageTiled(CRect(50, 50, 250, 200), bare.frame.get(), 1, 0, nullptr);
    auto* child = new PressCounter(CRect(10, 10, 40, 40));
    page->addView(child);
    bare.frame->addView(page);
    // The child sits at (10, 10) in the page and so covers 60 to 90 in the frame. The press at
    // (70, 70) returns the child's own result, which shows the page did not take it over.
    EXPECT_EQ(bare.press(70, 70), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(child->presses, 1);
    EXPECT_FALSE(page->isDragging());

    // The page has number 0, so a value of 1 hides it. The next press falls inside the page but
    // outside the child, where a visible page would start to drag.
    page->setValue(1.0f);  // another page's number: hidden
    EXPECT_EQ(bare.press(150, 150), kMouseEventNotHandled);
    EXPECT_FALSE(page->isDragging());
}

TEST(nDraggablePageTiled, TheBackgroundIsDrawnAsTopTiledMiddleAndBottom) {
    // 130 rows: a middle of 30 rows, repeated from y 50 to the page's height - 50.
    BareFrame bare;
    auto background = threePartBackground(20, 130);
    // The page is 200 high, so the middle fills y 50 to 149. Repeats of 30 rows start at 50, 80,
    // 110 and 140, and the last is cut after 10 rows where the bottom part begins at 150.
    auto* page =
        new nDraggablePageTiled(CRect(0, 0, 30, 200), bare.frame.get(), 1, 0, background.get());
    bare.frame->addView(page);
    auto picture = bare.picture();
    for (int y : {0, 49}) EXPECT_EQ(picture->getPixel(5, y), 0xFFFF0000u) << y;
    // The lighter first row of the strip marks each start; a wrong step or a wrong source row
    // would move it.
    for (int y : {50, 80, 110, 140}) EXPECT_EQ(picture->getPixel(5, y), 0xFF80FF80u) << y;
    // Rows 79 and 139 end a full repeat, and 149 is the last row before the bottom part.
    for (int y : {51, 79, 139, 149}) EXPECT_EQ(picture->getPixel(5, y), 0xFF00A000u) << y;
    for (int y : {150, 199}) EXPECT_EQ(picture->getPixel(5, y), 0xFF0000FFu) << y;
    EXPECT_EQ(picture->getPixel(25, 100), kBackdrop);  // the bitmap's width only
    // Locals are destroyed in reverse order, so the bitmap goes before the frame. Taking the page
    // out first leaves no view in the frame with a pointer to a destroyed bitmap.
    bare.frame->removeAll();
}

TEST(nDraggablePageTiled, BackgroundsWithoutAMiddleDrawThePlainPageAndReturn) {
    // The middle strip of a bitmap of 100 rows or fewer would have no rows to repeat.
    struct Case {
        const char* name;
        int width, rows;
    };
    // With 100 rows the middle has 100 - 50 - 50 = 0 rows, with 60 rows it has -40. A loop that
    // steps by that height would never reach the bottom part. The case without width has enough
    // rows but nothing to copy.
    for (const Case& c : {Case{"empty", 0, 0}, Case{"100 rows", 20, 100}, Case{"60 rows", 20, 60},
                          Case{"no width", 0, 150}}) {
        SCOPED_TRACE(c.name);
        BareFrame bare;
        auto background = std::make_unique<CDIB>(c.width, c.rows, false);
        // Only bitmaps that have pixels are filled. White differs from the backdrop, so any part
        // of the background drawn at the probe would be seen.
        if (background->hasPixels()) background->fill(0xFFFFFFFFu);
        auto* page =
            new nDraggablePageTiled(CRect(0, 0, 30, 300), bare.frame.get(), 1, 0, background.get());
        bare.frame->addView(page);
        auto picture = bare.picture();  // returns: no endless tiling loop
        // The page is 300 high here, so y 150 lies well within its middle, between 50 and 250.
        EXPECT_EQ(picture->getPixel(5, 150), kBackdrop);
        bare.frame->removeAll();
    }
    // The editor's bitmap of a resource that does not exist is such an empty one.
    widgettest::WidgetRig rig;
    nDraggablePageTiled* page = nullptr;
    ASSERT_TRUE(rig.open([&](qoredtest::TestEditor&, CFrame& frame) {
        page = new nDraggablePageTiled(CRect(0, 0, 50, 250), &frame, 1, 0, getCachedBitmap(4321));
        frame.addView(page);
    }));
    auto picture = rig.picture(kBackdrop);
    // The page is only 50 wide, so (100, 100) is plain frame. Equal pixels mean the page painted
    // nothing of its own.
    EXPECT_EQ(picture->getPixel(10, 100), picture->getPixel(100, 100));
}

// -- the rounded frame ------------------------------------------------------------------------

constexpr std::uint32_t kStrokeKit = 0x0000FFu;  // red, kit order
// Kit order is alpha, blue, green, red, so this reads as 0xFF0000FF in a picture. The stroke above
// has no alpha byte, yet the outline is expected opaque.
constexpr std::uint32_t kFillKit = 0xFFFF0000u;  // blue, kit order

TEST(roundEdgedFrame, ResizesWaitForTheNextDrawAndTwoOfThemRenderOneBitmap) {
    BareFrame bare;
    auto* panel =
        new roundEdgedFrame(CRect(10, 10, 60, 40), bare.frame.get(), 5, kStrokeKit, kFillKit, 3, 4);
    bare.frame->addView(panel);
    // The bitmap is made by drawing and is null before that, so one draw has to come before it is
    // read.
    bare.picture();
    const CDIB* first = panel->getFrameBitmap();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWidth(), 51);  // one pixel more than the frame
    EXPECT_EQ(first->getHeight(), 31);

    iControl& tagged = *panel;
    // Two sizes in a row with no draw between them: the second replaces the first as the one that
    // waits.
    tagged.setViewSize(CRect(10, 10, 110, 60), true);
    tagged.setViewSize(CRect(20, 20, 100, 90), true);
    EXPECT_TRUE(panel->isSizePending());
    // Until the draw there are two answers: the tag face already gives the requested size, while
    // the CView base keeps the old one.
    EXPECT_EQ(tagged.getViewSize(), CRect(20, 20, 100, 90));
    EXPECT_EQ(panel->CView::getViewSize(), CRect(10, 10, 60, 40));  // not yet applied
    EXPECT_TRUE(panel->isDirty());                                  // a draw is asked for

    bare.picture();
    EXPECT_FALSE(panel->isSizePending());
    EXPECT_EQ(panel->CView::getViewSize(), CRect(20, 20, 100, 90));
    const CDIB* second = panel->getFrameBitmap();
    ASSERT_NE(second, nullptr);
    // The width is 100 - 20 + 1 = 81. A bitmap for the first of the two sizes would have been 101
    // wide.
    EXPECT_EQ(second->getWidth(), 81);  // rendered once, for the last size
    EXPECT_EQ(second->getHeight(), 71);
    bare.picture();
    // The same pointer shows that a draw at an unchanged size reuses the bitmap instead of
    // rendering another.
    EXPECT_EQ(panel->getFrameBitmap(), second);  // kept while the size stays
}

TEST(roundEdgedFrame, APartialUpdateShowsTheBitmapsPixelsOfThatPlace) {
    BareFrame bare(120, 100);
    auto* panel =
        new roundEdgedFrame(CRect(10, 10, 90, 70), bare.frame.get(), 5, kStrokeKit, kFillKit, 3, 0);
    bare.frame->addView(panel);
    auto whole = bare.picture();

    CDIB partial(120, 100, false);
    partial.fill(kBackdrop);
    COffscreenContext context(&partial);
    // The update starts inside the panel, 40 right of and 30 below its corner. The bitmap must be
    // read from that same offset; drawn from its own origin it would put the panel's upper left
    // corner at (50, 40).
    const CRect update(50, 40, 120, 100);  // the lower right, not the panel's corner
    context.setClipRect(update);
    panel->drawRect(&context, update);
    // The spots are on the bottom outline, the right outline, the corner where they meet, and
    // twice in the fill, the last one at the update's very first pixel.
    for (const auto& [x, y] : std::vector<Spot>{{60, 69}, {89, 50}, {89, 69}, {70, 50}, {50, 40}})
        EXPECT_EQ(partial.getPixel(x, y), whole->getPixel(x, y)) << x << "," << y;
    EXPECT_EQ(partial.getPixel(60, 69), 0xFFFF0000u);  // the bottom outline, red
    EXPECT_EQ(partial.getPixel(60, 50), 0xFF0000FFu);  // the fill, blue
    EXPECT_EQ(partial.getPixel(40, 40), kBackdrop);    // outside the update
}

TEST(roundEdgedFrame, ChildrenDrawInsideTheOutline) {
    BareFrame bare;
    auto* panel =
        new roundEdgedFrame(CRect(10, 10, 60, 40), bare.frame.get(), 5, kStrokeKit, kFillKit, 0, 0);
    // A child over the whole panel, filled green.
    panel->addView(new nPage(CRect(0, 0, 50, 30), bare.frame.get(), 6, 0, nullptr, 0xFF00FF00u));
    bare.frame->addView(panel);
    auto picture = bare.picture();
    // The child is as large as the panel, so these four spots, one on each side, stay red only if
    // the children are kept off the one-pixel outline.
    EXPECT_EQ(picture->getPixel(10, 20), 0xFFFF0000u);  // the outline stays
    EXPECT_EQ(picture->getPixel(59, 20), 0xFFFF0000u);
    EXPECT_EQ(picture->getPixel(30, 10), 0xFFFF0000u);
    EXPECT_EQ(picture->getPixel(30, 39), 0xFFFF0000u);
    // With a radius of 0 the area inside the outline is a full rectangle, so its outermost corners
    // (11, 11) and (58, 38) already belong to the child.
    EXPECT_EQ(picture->getPixel(11, 11), 0xFF00FF00u);  // the child within it
    EXPECT_EQ(picture->getPixel(58, 38), 0xFF00FF00u);
}

// -- the section ------------------------------------------------------------------------------

TEST(nSection, DarkenedItTakesClicksInItsHeaderOnlyAndVeilsTheRest) {
    BareFrame bare;
    auto* section = new nSection(CRect(20, 20, 220, 120), bare.frame.get(), 0x2040A0, 9);
    // Positions are relative to the section's corner (20, 20). This child covers y 22 to 42 in the
    // frame and the body's child covers 60 to 100, so presses at y 30 and y 70 reach one each.
    auto* inHeader = new PressCounter(CRect(10, 2, 60, 22));
    auto* inBody = new PressCounter(CRect(10, 40, 60, 80));
    section->addView(inHeader);
    section->addView(inBody);
    bare.frame->addView(section);

    auto light = bare.picture();
    // The section takes its colour as 0xRRGGBB, without the kit order the page's fill needs.
    EXPECT_EQ(light->getPixel(100, 100), 0xFF2040A0u);
    bare.press(40, 30);
    bare.press(40, 70);
    EXPECT_EQ(inHeader->presses, 1);
    EXPECT_EQ(inBody->presses, 1);

    // The same two presses are repeated, so the counts show exactly which child stopped getting
    // them.
    section->setDarkened(true);
    EXPECT_TRUE(section->isDirty());
    EXPECT_EQ(bare.press(40, 30), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(bare.press(40, 70), kMouseEventNotHandled);
    EXPECT_EQ(inHeader->presses, 2);
    EXPECT_EQ(inBody->presses, 1);
    // The point is inside the section but below its header. Asked directly, the section must
    // refuse both the hit test and the wheel there, not just the presses that come through the
    // frame.
    CPoint below(40, 70);
    EXPECT_FALSE(section->hitTest(below));
    EXPECT_FALSE(section->onWheel(below, 1.0f, 0));

    auto dark = bare.picture();
    EXPECT_EQ(dark->getPixel(100, 30), 0xFF2040A0u);  // the header keeps its colour
    const std::uint32_t veiled = dark->getPixel(100, 100);
    EXPECT_LT(red(veiled), 0x20);
    // Blue falls from 160 to below 82, half or less, but stays above 0: the veil is translucent,
    // not a solid black cover.
    EXPECT_LT(blue(veiled), 0xA0 / 2 + 2);
    EXPECT_GT(blue(veiled), 0);
}

// -- selectors --------------------------------------------------------------------------------

TEST(nPageSelect, TheReleaseReportsThePageWhileInsideAndTheOldValueAfterLeaving) {
    struct Case {
        const char* name;
        std::vector<CPoint> moves;
        std::int32_t buttons;
        CMouseEventResult pressResult;
        std::vector<float> reported;
    };
    const Case cases[] = {
        {"press and release inside", {CPoint(30, 30)}, kLButton, kMouseEventHandled, {3.0f}},
        {"moved out before the release",
         {CPoint(30, 30), CPoint(300, 30)},
         kLButton,
         kMouseEventHandled,
         {1.0f}},
        {"out and back in",
         {CPoint(300, 30), CPoint(25, 25)},
         kLButton,
         kMouseEventHandled,
         {3.0f}},
        {"right button", {}, kRButton, kMouseEventNotHandled, {}},
    };
    // The selector stands for page 3 and holds 1 before the press. While the point is inside 10 to
    // 50 its value is 3, and outside it goes back to 1. The release still reports once after
    // leaving, with the old value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareFrame bare;
        widgettest::RecordingListener listener;
        auto* selector = new nPageSelect(CRect(10, 10, 50, 50), &listener, 44, 3);
        selector->setValue(1.0f);
        bare.frame->addView(selector);
        EXPECT_EQ(bare.press(20, 20, c.buttons), c.pressResult);
        // The right button case has no moves, so moves.back() may only be reached in here.
        if (c.pressResult == kMouseEventHandled) {
            // The value changes at the press already, but the listener hears of it only at the
            // release.
            EXPECT_EQ(selector->getValue(), 3.0f);
            for (const CPoint& p : c.moves) bare.move(p.x, p.y, c.buttons);
            const CPoint last = c.moves.back();
            bare.release(last.x, last.y, c.buttons);
        }
        // Fatal on purpose: the loop below indexes the recorded changes and would run past the end
        // if one were missing.
        ASSERT_EQ(listener.changes.size(), c.reported.size());
        for (std::size_t i = 0; i < c.reported.size(); ++i) {
            EXPECT_EQ(listener.changes[i].tag, 44);
            EXPECT_EQ(listener.changes[i].value, c.reported[i]);
        }
    }
}

TEST(nPageSelect, DrawingPaintsNothingAndTakesTheValueAsDrawn) {
    CDIB target(60, 60, false);
    target.fill(kBackdrop);
    COffscreenContext context(&target);
    nPageSelect selector(CRect(10, 10, 50, 50), nullptr, 1, 2);
    selector.setValue(2.0f);
    EXPECT_TRUE(selector.isDirty());
    // The selector is invisible, but its draw still has to settle the state: it clears the dirty
    // flag and makes the current value the old one.
    selector.draw(&context);
    EXPECT_FALSE(selector.isDirty());
    EXPECT_EQ(selector.getOldValue(), 2.0f);
    EXPECT_EQ(target.getPixel(20, 20), kBackdrop);

    // The copy belongs to the caller, hence the unique_ptr. It must carry the page number as well
    // as the value.
    std::unique_ptr<CView> copy(selector.newCopy());
    auto* copied = dynamic_cast<nPageSelect*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getPageNumber(), 2);
    EXPECT_EQ(copied->getValue(), 2.0f);
}

TEST(nLogo, DrawsTheNormalBitmapAndTheHighResolutionOneWhenThereIsNoNormal) {
    auto normal = filled(40, 20, 0xFFFF0000u);
    auto hiRes = filled(80, 40, 0xFF00FF00u);
    normal->setNoAlpha(true);
    hiRes->setNoAlpha(true);
    CDIB target(60, 40, false);
    COffscreenContext context(&target);

    nLogo logo(CRect(5, 5, 45, 25), nullptr, 1, 0, normal.get(), hiRes.get());
    // The constructor sets this scale on the bitmap it is given. At 2.0 the 80 x 40 pixels cover
    // 40 x 20, the size of the view and of the normal bitmap.
    EXPECT_EQ(hiRes->getScale(), 2.0f);
    target.fill(kBackdrop);
    logo.draw(&context);
    EXPECT_EQ(target.getPixel(5, 5), 0xFFFF0000u);
    // The last pixel of a 40 x 20 image placed at (5, 5); the next column must still show the
    // backdrop.
    EXPECT_EQ(target.getPixel(44, 24), 0xFFFF0000u);
    EXPECT_EQ(target.getPixel(45, 24), kBackdrop);

    nLogo withoutNormal(CRect(5, 5, 45, 25), nullptr, 1, 0, nullptr, hiRes.get());
    target.fill(kBackdrop);
    withoutNormal.draw(&context);
    EXPECT_EQ(target.getPixel(10, 10), 0xFF00FF00u);

    // The editor's empty bitmaps draw nothing.
    nLogo empty(CRect(5, 5, 45, 25), nullptr, 1, 0, nullptr, nullptr);
    target.fill(kBackdrop);
    empty.draw(&context);
    EXPECT_EQ(target.getPixel(10, 10), kBackdrop);
}

// -- the layout's elements --------------------------------------------------------------------

TEST(PageElements, EachElementsConstructorGivesItsDefaults) {
    widgettest::WidgetRig rig;
    // Nothing is added to the frame. The rig is opened only to have a frame for the constructors,
    // and each element lives on the stack of its own check.
    ASSERT_TRUE(rig.open([](qoredtest::TestEditor&, CFrame&) {}));
    CFrame* frame = &rig.frame();
    widgettest::RecordingListener listener;
    const CRect size(10, 20, 110, 80);
    struct Row {
        const char* element;
        // The checks capture the locals by reference, so they must run within this test, as the
        // loop at the end does.
        std::function<void()> check;
    };
    const Row rows[] = {
        {"nPage pagenumber=3 fill=102030",
         [&] {
             nPage page(size, frame, 7, 3, nullptr, opaqueKitColour(0x102030));
             EXPECT_EQ(page.getPageNumber(), 3);
             // A new page starts with value 0, so number 3 is hidden from the start, while the
             // pages with number 0 further down are shown.
             EXPECT_TRUE(page.isHidden());
             EXPECT_FALSE(page.isVisible());
             EXPECT_EQ(page.getTag(), 7);
             EXPECT_EQ(page.getValue(), 0.0f);
             EXPECT_EQ(page.getViewSize(), size);
             EXPECT_FALSE(page.getTransparency());
             EXPECT_EQ(page.getBackgroundColor(), CColor(0x10, 0x20, 0x30, 255));
         }},
        {"nPage without fill",
         [&] {
             nPage page(size, frame, 7, 0, nullptr, 0);
             EXPECT_FALSE(page.isHidden());
             EXPECT_TRUE(page.getTransparency());
         }},
        {"nPageR pagenumber=0",
         [&] {
             nPageR page(size, frame, 7, 0);
             EXPECT_FALSE(page.isHidden());
             EXPECT_TRUE(page.getTransparency());
         }},
        {"nDraggablePage pagenumber=1 background=777",
         [&] {
             nDraggablePageTiled page(size, frame, 7, 1, getCachedBitmap(777));
             EXPECT_TRUE(page.isHidden());
             // The same number gives the same pointer again, which also shows that the page keeps
             // the bitmap it got and makes no copy.
             EXPECT_EQ(page.getBackground(), getCachedBitmap(777));
             EXPECT_FALSE(page.isDragging());
         }},
        {"nRoundFrame stroke=162E40 fill=090B0D flags=3 radius=4",
         [&] {
             roundEdgedFrame panel(size, frame, 7, opaqueKitColour(0x162E40),
                                   opaqueKitColour(0x090B0D), 3, 4);
             // Red and blue have changed places against the layout's 162E40, and the alpha is
             // full.
             EXPECT_EQ(panel.getStroke(), 0xFF402E16u);
             EXPECT_EQ(panel.getFill(), 0xFF0D0B09u);
             EXPECT_EQ(panel.getCornerFlags(), 3);
             EXPECT_EQ(panel.getRadius(), 4);
             EXPECT_FALSE(panel.getTransparency());
             EXPECT_FALSE(panel.isHidden());
             EXPECT_EQ(panel.getFrameBitmap(), nullptr);
             EXPECT_FALSE(panel.isSizePending());
             EXPECT_EQ(panel.getViewSize(), size);
         }},
        {"Section colour=1715004 (0x1A2B3C)",
         [&] {
             nSection section(size, frame, 1715004, 7);
             // The layout's decimal number splits into bytes as 26 x 65536 + 43 x 256 + 60, which
             // is 0x1A, 0x2B, 0x3C.
             EXPECT_EQ(section.getColour(), CColor(0x1A, 0x2B, 0x3C, 255));
             EXPECT_FALSE(section.isHidden());
             EXPECT_FALSE(section.isDarkened());
             EXPECT_TRUE(section.getTransparency());
             EXPECT_EQ(section.getTag(), 7);
         }},
        {"nPageSelect val=2",
         [&] {
             nPageSelect selector(size, &listener, 7, 2);
             EXPECT_EQ(selector.getPageNumber(), 2);
             EXPECT_EQ(selector.getListener(), &listener);
             EXPECT_TRUE(selector.isTypeOf("nPageSelect"));
             // The type test must also answer to the base classes' names, but not to that of a
             // control it does not derive from.
             EXPECT_TRUE(selector.isTypeOf("CControl"));
             EXPECT_TRUE(selector.isTypeOf("CView"));
             EXPECT_FALSE(selector.isTypeOf("CKnob"));
         }},
        {"nLogo val=1",
         [&] {
             nLogo logo(size, &listener, 7, 1, getCachedBitmap(910), getCachedBitmap(911));
             EXPECT_EQ(logo.getPageNumber(), 1);
             EXPECT_EQ(logo.getNormalBitmap(), getCachedBitmap(910));
             EXPECT_EQ(getCachedBitmap(911)->getScale(), 2.0f);
         }},
    };
    for (const Row& row : rows) {
        // Names the element in a failure's message, since the checks themselves do not say which
        // row they belong to.
        SCOPED_TRACE(row.element);
        row.check();
    }
}

}  // namespace
