// The table container: columns added with their headings, heading placement and heights, titles
// upper-cased only when made, marks, the deferred resize and header band, column and heading
// geometry, and what the container does without a table.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ContainerFixture.h"
#include "editor/EditorGlobals.h"
#include "kit/gui/GuiTypes.h"

namespace {

using namespace containertest;
using TableContainer = ContainerTest;

// Expected as both the normal and the off colour of a heading, so a disabled heading looks like an
// enabled one.
constexpr std::uint32_t kHeading = nTableContainer::kHeadingColour;

// One column operation of the container, its expected column record and heading.
struct ColumnCase {
    const char* name;
    // The position is the wanted index of the column and of its heading alike.
    std::function<void(nTableContainer&, std::int32_t position)> add;
    // Filled in the order kind, left, width, tag, colour, second colour, read-only, alignment,
    // text, tag per row.
    nTableColumn column;
    const char* headingText;
    std::int32_t headingTag;
    bool headingEnabled;
    std::int32_t headingAlignment;
};

std::vector<ColumnCase> columnCases() {
    return {
        {"value text",
         [](nTableContainer& c, std::int32_t p) {
             c.addValueTextColumn("Vol", p, 0, 40, 10, true, true, 900, 0xff112233u, 0xff445566u, 2,
                                  true);
         },
         {kColumnValueText, 0, 40, 10, 0xff112233u, 0xff445566u, true, 2, nullptr, true},
         "VOL",
         900,
         true,
         2},
        {"selector",
         [](nTableContainer& c, std::int32_t p) {
             // One colour is given and lands in both colour fields of the record; the value text
             // column above takes two.
             c.addSelectorColumn("sel", p, 40, 30, 11, false, false, 901, 0xff010203u, 1, false);
         },
         {kColumnSelector, 40, 30, 11, 0xff010203u, 0xff010203u, false, 1, nullptr, false},
         "SEL",
         901,
         false,
         1},
        {"name text",
         [](nTableContainer& c, std::int32_t p) {
             c.addNameTextColumn("Name", p, 70, 60, 12, true, true, 902, 0xff808080u, 0, true);
         },
         {kColumnNameText, 70, 60, 12, 0xff808080u, 0xff808080u, true, 0, nullptr, true},
         "NAME",
         902,
         true,
         0},
        {"row number from 1",
         [](nTableContainer& c, std::int32_t p) {
             // No cell tag is given, so the column gets -1, and its second colour stays 0.
             c.addRowNumberColumn("part", p, 130, 20, true, 903, 0xff808080u, 1, false);
         },
         {kColumnRowNumberFrom1, 130, 20, -1, 0xff808080u, 0, true, 1, nullptr, false},
         "PART",
         903,
         true,
         1},
        {"row number from 0",
         [](nTableContainer& c, std::int32_t p) {
             // The last flag chooses where the numbering starts: true gives kColumnRowNumberFrom0,
             // false the From1 kind of the case before. It is not the tag-per-row flag, which is
             // expected false in both cases.
             c.addRowNumberColumn("#", p, 150, 20, false, -1, 0xff808080u, 0, true);
         },
         {kColumnRowNumberFrom0, 150, 20, -1, 0xff808080u, 0, true, 0, nullptr, false},
         "#",
         -1,
         false,
         0},
        {"label",
         [](nTableContainer& c, std::int32_t p) {
             c.addLabelColumn("key", p, 170, 20, false, -1, 0xff808080u, 1, "abc", true);
         },
         {kColumnLabel, 170, 20, -1, 0xff808080u, 0, true, 1, "abc", true},
         "KEY",
         -1,
         false,
         1},
        {"on/off: fixed second colour, heading alignment apart",
         [](nTableContainer& c, std::int32_t p) {
             // The alignment 2 reaches the heading alone; the column keeps 1. The second colour is
             // 0xff808080 although the call passes no such value.
             c.addOnOffColumn("", p, 190, 20, 13, false, true, 904, 0xff8bafc6u, 2, true);
         },
         {kColumnOnOff, 190, 20, 13, 0xff8bafc6u, 0xff808080u, false, 1, nullptr, true},
         "",
         904,
         true,
         2},
        {"link: flag as second colour, tag per row, disabled heading",
         [](nTableContainer& c, std::int32_t p) {
             // The 99 turns up in no expected field, neither of the column nor of the heading. The
             // heading gets tag -1.
             c.addLinkColumn("link", p, 210, 20, 14, false, 0xff8bafc6u, 99, 1, true);
         },
         {kColumnLink, 210, 20, 14, 0xff8bafc6u, 1u, false, 1, nullptr, true},
         "LINK",
         -1,
         false,
         1},
        {"menu",
         [](nTableContainer& c, std::int32_t p) {
             // The text holds a backslash and an n, not a line break, and must reach the column
             // unchanged.
             c.addMenuColumn("fx bus", p, 230, 40, 15, "A\\nB", true, 905, 0xff8bafc6u, 1, true);
         },
         {kColumnMenu, 230, 40, 15, 0xff8bafc6u, 0xff8bafc6u, false, 1, "A\\nB", true},
         "FX BUS",
         905,
         true,
         1},
        {"kick button",
         [](nTableContainer& c, std::int32_t p) {
             // An empty title still makes a heading, which keeps headings and columns at the same
             // indexes.
             c.addKickButtonColumn("", p, 270, 20, 16, "go", false, -1, 0xff808080u, 1, false);
         },
         {kColumnKickButton, 270, 20, 16, 0xff808080u, 0xff808080u, false, 1, "go", false},
         "",
         -1,
         false,
         1},
    };
}

TEST_F(TableContainer, EachColumnOperationAddsItsColumnAndHeading) {
    make(true);
    const std::vector<ColumnCase> cases = columnCases();
    // Each position equals the number of columns so far, so every call appends and case i can be
    // checked against column i and heading i.
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i].add(*container, std::int32_t(i));

    // Both sizes are asserted, not just expected, because the loop below indexes the two lists
    // with the case number.
    ASSERT_EQ(container->getColumnCount(), std::int32_t(cases.size()));
    ASSERT_EQ(container->getHeadings().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ColumnCase& k = cases[i];
        SCOPED_TRACE(k.name);
        const nTableColumn& c = table->getColumns()[i];
        EXPECT_EQ(c.kind, k.column.kind);
        EXPECT_EQ(c.left, k.column.left);
        EXPECT_EQ(c.width, k.column.width);
        EXPECT_EQ(c.tag, k.column.tag);
        EXPECT_EQ(c.colour, k.column.colour);
        EXPECT_EQ(c.secondColour, k.column.secondColour);
        EXPECT_EQ(c.readOnly, k.column.readOnly);
        EXPECT_EQ(c.alignment, k.column.alignment);
        // A null text and an empty one count as the same here; EXPECT_STREQ alone would tell them
        // apart.
        EXPECT_STREQ(c.text ? c.text : "", k.column.text ? k.column.text : "");
        EXPECT_EQ(c.tagPerRow, k.column.tagPerRow);

        const nTableHeading& h = *container->getHeadings()[i];
        EXPECT_EQ(h.getText(), k.headingText);
        EXPECT_EQ(h.getTag(), k.headingTag);
        EXPECT_EQ(h.isActive(), k.headingEnabled);
        EXPECT_EQ(h.getAlignment(), k.headingAlignment);
        EXPECT_EQ(h.getColour(), kHeading);
        EXPECT_EQ(h.getOffColour(), kHeading);
        EXPECT_EQ(h.getFontSize(), standardTextSize.load());
        EXPECT_FALSE(h.getMIDILearn());
        // Over its column: the table's left margin, the container's heading top.
        EXPECT_EQ(h.CView::getViewSize().left, 8.0f + k.column.left);
        // For the menu column the left edge is 8 + 230 = 238 and the width 40, so the heading ends
        // at 278.
        EXPECT_EQ(h.CView::getViewSize().getWidth(), k.column.width);
        EXPECT_EQ(h.CView::getViewSize().top, 4.0f);
        EXPECT_TRUE(container->isChild(&h));
        // The heading is a child of the container but also has to be registered with the table, as
        // one of its horizontal followers.
        const auto& followers = table->getHorizontalFollowers();
        EXPECT_NE(std::find(followers.begin(), followers.end(), &h), followers.end());
    }
}

TEST_F(TableContainer, WithoutATableNothingIsAddedOrMoved) {
    make(false);
    // Position 0 would be valid if there were a table, so it is the missing table that makes these
    // calls do nothing.
    for (const ColumnCase& k : columnCases()) k.add(*container, 0);
    container->addHeading("x", 0, 0, 10, true, 1, 0, kHeading);
    EXPECT_TRUE(container->getHeadings().empty());
    // Counts child views, so a heading that was made but left out of the list would show up here.
    EXPECT_EQ(container->getNbViews(), 0);
    EXPECT_EQ(container->getColumnCount(), 0);
    EXPECT_EQ(container->getTable(), nullptr);
    // The edits of existing columns and headings find nothing to edit.
    container->setColumnGeometry(0, 5, 5);
    container->setHeadingGeometry(0, 5, 5);
    container->setHeadingText(0, "x");
    container->setHeadingMark(0, true);
    container->removeColumn(0);
    EXPECT_EQ(container->findHeading(1), nullptr);
}

TEST_F(TableContainer, HeadingPositionsFrontEndAndRefusedColumns) {
    make(true);
    // The title doubles as the label text, so the columns can be told apart by their text. That
    // text is not upper-cased, which is why the columns read in small letters and the headings in
    // capitals.
    auto add = [&](const char* title, std::int32_t position) {
        container->addLabelColumn(title, position, 0, 10, true, 1, 0, 0, title, false);
    };
    add("b", 0);
    add("c", 1);
    add("a", -1);  // the table refuses it; the heading goes first
    add("z", 7);   // the table refuses it; the heading goes last
    // The refused columns have shifted the two lists against each other. The headings A B C Z
    // become A M B C Z, while the columns b c become b m c: position 1 is applied to each list by
    // itself.
    add("m", 1);
    std::string headings, columns;
    for (const nTableHeading* h : container->getHeadings()) headings += h->getText();
    for (const nTableColumn& c : table->getColumns()) columns += c.text;
    EXPECT_EQ(headings, "AMBCZ");
    EXPECT_EQ(columns, "bmc");
}

// The height of a heading depends on those made before it: a lower title added after a taller one
// still gets the taller height, so the row of headings stays even.
TEST_F(TableContainer, LaterHeadingsAreAsTallAsTheTallest) {
    make(true);
    const TrueTypeFont* font = rackFont();
    float tall = 0.0f, low = 0.0f;
    // The title is measured as given, before it is upper-cased.
    measureText(font, standardTextSize.load(), "q_y", nullptr, &tall);
    measureText(font, standardTextSize.load(), "#", nullptr, &low);
    // Without a real difference in height the check of the second heading would prove nothing.
    ASSERT_GT(tall, low);
    container->addLabelColumn("q_y", 0, 0, 40, true, -1, 0, 0, nullptr, false);
    container->addLabelColumn("#", 1, 40, 40, true, -1, 0, 0, nullptr, false);
    const auto& h = container->getHeadings();
    // Left is the margin 8 plus column left 0, right is 8 + 40 = 48, and top is the container's
    // heading top 4.
    EXPECT_EQ(h[0]->CView::getViewSize(), CRect(8, 4, 48, 4 + tall));
    // "#" alone would measure low, yet its heading gets the height of "q_y". It starts at 8 + 40 =
    // 48, where the first one ends.
    EXPECT_EQ(h[1]->CView::getViewSize(), CRect(48, 4, 88, 4 + tall));
}

TEST_F(TableContainer, TitlesAreUpperCasedOnlyWhenTheHeadingIsMade) {
    make(true);
    container->addLabelColumn("link grp \xC3\xA9", 0, 0, 80, true, -1, 0, 0, nullptr, false);
    nTableHeading* h = container->getHeadings()[0];
    // Only a to z: the accented letter stays as it is.
    EXPECT_EQ(h->getText(), "LINK GRP \xC3\xA9");

    // A title set later is kept as given, unlike the one passed when the heading is made.
    container->setHeadingText(0, "Mixed Case");
    // There is one heading, so index 1 is out of range and the call is ignored.
    container->setHeadingText(1, "nothing there");
    EXPECT_TRUE(h->hasPendingTitle());
    EXPECT_EQ(h->getText(), "LINK GRP \xC3\xA9");  // taken over at the next draw
    // Drawing is what takes over the pending title; until then getText() returns the old one.
    rig.picture();
    EXPECT_FALSE(h->hasPendingTitle());
    EXPECT_EQ(h->getText(), "Mixed Case");
}

TEST_F(TableContainer, AtMostOneHeadingShowsTheMarkAndItIsDrawnAfterTheTitle) {
    make(true);
    for (std::int32_t i = 0; i < 3; ++i)
        container->addLabelColumn("ab", i, 100.0f * float(i), 100, true, -1, 0, 0, nullptr, false);
    // One character per heading in list order: V for the variant of the mark, M for the plain one,
    // - for none.
    auto marks = [&] {
        std::string out;
        for (const nTableHeading* h : container->getHeadings())
            out += h->isMarkShown() ? (h->isMarkVariant() ? 'V' : 'M') : '-';
        return out;
    };
    // The second argument chooses the variant; it does not switch the mark on or off.
    container->setHeadingMark(1, true);
    EXPECT_EQ(marks(), "-V-");
    // Marking heading 0 also takes the mark off heading 1, so a caller need not clear the old one
    // first.
    container->setHeadingMark(0, false);
    EXPECT_EQ(marks(), "M--");

    // The glyph lies after the left-aligned title of heading 0 (frame space: container at 10).
    const TrueTypeFont* font = rackFont();
    const float size = standardTextSize.load();
    float titleWidth = 0.0f, glyphWidth = 0.0f, glyphHeight = 0.0f;
    measureText(font, size, "AB", &titleWidth, nullptr);
    measureText(font, size, "\xC4\x8A", &glyphWidth, &glyphHeight);
    ASSERT_GT(glyphWidth, 0.0f);
    // Container left 10, table margin 8, the width of the title, then a gap of 5 before the glyph.
    // The title is measured as "AB" because the heading has upper-cased "ab".
    const float x = 10.0f + 8.0f + titleWidth + 5.0f;
    const CRect glyph(x - 1.0f, 10.0f + 4.0f, x + glyphWidth + 1.0f,
                      10.0f + 5.0f + glyphHeight + 1);
    // Covers the title and the first 2 points of the gap, so a mark drawn before or over the title
    // would be found here.
    const CRect beforeGlyph(10.0f, 10.0f, x - 3.0f, 35.0f);
    auto picture = rig.picture();
    EXPECT_GT(widgettest::pixelsNear(*picture, glyph, 0xbe8f57, 24), 0);
    EXPECT_EQ(widgettest::pixelsNear(*picture, beforeGlyph, 0xbe8f57, 24), 0);

    // Index -1 names no heading and so removes the mark altogether.
    container->setHeadingMark(-1, false);
    EXPECT_EQ(marks(), "---");
    picture = rig.picture();
    EXPECT_EQ(widgettest::pixelsNear(*picture, glyph, 0xbe8f57, 24), 0);
}

TEST_F(TableContainer, HeadingColoursFollowMIDILearn) {
    make(true);
    // The heading is made disabled on purpose, to show that this alone does not change its colour.
    container->addLabelColumn("volume", 0, 0, 120, false, -1, 0, 0, nullptr, false);
    nTableHeading* h = container->getHeadings()[0];
    // The header band in frame space: the container starts at (10, 10), is 400 wide, and its band
    // is 25 high.
    const CRect band(10, 10, 410, 35);
    auto picture = rig.picture();
    // A disabled heading draws in the same colour: both colours are the heading colour.
    EXPECT_GT(widgettest::pixelsNear(*picture, band, 0x6c889e, 8), 0);
    EXPECT_EQ(widgettest::pixelsNear(*picture, band, 0x489660, 8), 0);
    h->setMIDILearn(true);
    picture = rig.picture();
    EXPECT_GT(widgettest::pixelsNear(*picture, band, 0x489660, 8), 0);
    // The learn colour replaces the heading colour in the whole title; no pixel near the old one
    // may remain.
    EXPECT_EQ(widgettest::pixelsNear(*picture, band, 0x6c889e, 8), 0);
}

TEST_F(TableContainer, APressOnAHeadingReportsLikeAKickButton) {
    widgettest::RecordingListener listener;
    // The listener goes to the container in place of the test editor, and what the heading reports
    // has to arrive there.
    make(true, &listener);
    container->addLabelColumn("sort", 0, 0, 60, true, 905, 0, 0, nullptr, false);
    nTableHeading* h = container->getHeadings()[0];
    // In the container's coordinates, since the heading is called directly and not through the
    // frame. The heading runs from x = 8 to 68, so 20 lies within it.
    CPoint p(20, 10);
    EXPECT_NE(h->onMouseDown(p, kLButton), kMouseEventNotHandled);
    h->onMouseUp(p, kLButton);
    // The press reports 1 and the release 0, both under the heading's tag 905.
    EXPECT_EQ(widgettest::changesOf(listener), (widgettest::Changes{{905, 1.0f}, {905, 0.0f}}));
}

TEST_F(TableContainer, ANewSizeWaitsForTheNextDrawWhichRebuildsTheBand) {
    make(true);
    auto picture = rig.picture();
    // The band: red 0x16, green 0x2E, blue 0x40 over the top 25 points only.
    EXPECT_GT(widgettest::pixelsNear(*picture, CRect(10, 10, 410, 35), 0x162e40, 2), 380 * 20);
    // Starts one point below the band, which ends at 10 + 25 = 35.
    EXPECT_EQ(widgettest::pixelsNear(*picture, CRect(10, 36, 410, 270), 0x162e40, 2), 0);
    ASSERT_NE(container->getHeaderBitmap(), nullptr);
    // Kept as a number because the next draw rebuilds the band's bitmap.
    const std::int32_t wideBand = container->getHeaderBitmap()->getWidth();

    const CRect smaller(10, 10, 250, 200);
    container->setViewSize(smaller, true);
    // The qualified call reads the size in effect, while the container's own getViewSize() below
    // already answers with the pending one. Code that needs the size on screen has to use the
    // qualified form.
    EXPECT_EQ(container->CView::getViewSize(), kContainerRect);  // nothing visible yet
    EXPECT_EQ(container->getViewSize(), smaller);
    EXPECT_TRUE(container->isResizePending());
    // The pending size brings the container into the next draw wherever the update lies.
    EXPECT_TRUE(container->checkUpdate(CRect(900, 900, 901, 901)));

    picture = rig.picture();
    EXPECT_FALSE(container->isResizePending());
    EXPECT_EQ(container->CView::getViewSize(), smaller);
    // With the size applied, an update far outside the container no longer concerns it.
    EXPECT_FALSE(container->checkUpdate(CRect(900, 900, 901, 901)));
    ASSERT_NE(container->getHeaderBitmap(), nullptr);
    // The width falls from 400 to 240, so the band's bitmap is 160 narrower.
    EXPECT_EQ(container->getHeaderBitmap()->getWidth(), wideBand - 160);
    // The new right edge is at 250; starting at 252 keeps pixels on the edge out of the count.
    EXPECT_EQ(widgettest::pixelsNear(*picture, CRect(252, 10, 410, 35), 0x162e40, 2), 0);
}

TEST_F(TableContainer, AHiddenContainerDrawsNoBandAndTakesItsSizeWhenShown) {
    make(true);
    container->addLabelColumn("volume", 0, 0, 120, true, -1, 0, 0, nullptr, false);
    // Hidden before the resize, so that the new size arrives while the container is not being
    // drawn.
    container->setHidden(true);
    const CRect other(10, 10, 300, 200);
    container->setViewSize(other, true);
    auto picture = rig.picture();
    EXPECT_EQ(widgettest::pixelsNear(*picture, CRect(10, 10, 410, 35), 0x162e40, 2), 0);
    // The heading is a child of the container and must vanish with it, not just the band.
    EXPECT_EQ(widgettest::pixelsNear(*picture, CRect(10, 10, 410, 35), 0x6c889e, 8), 0);
    EXPECT_EQ(container->getViewSize(), other);
    container->setHidden(false);
    picture = rig.picture();
    // One draw after showing is enough to bring in the size that was set while hidden.
    EXPECT_EQ(container->CView::getViewSize(), other);
    EXPECT_GT(widgettest::pixelsNear(*picture, CRect(10, 10, 300, 35), 0x162e40, 2), 0);
    // The band must follow the new right edge at 300 and leave nothing of its old width.
    EXPECT_EQ(widgettest::pixelsNear(*picture, CRect(302, 10, 410, 35), 0x162e40, 2), 0);
}

TEST_F(TableContainer, ColumnGeometryMovesTheColumnAtTheNextLayoutAndTheHeadingAtOnce) {
    make(true);
    container->addLabelColumn("a", 0, 0, 40, true, -1, 0, 0, "a", false);
    container->addLabelColumn("b", 1, 40, 40, true, -1, 0, 0, "b", false);
    // The table has two columns and refuses position 9, so this heading gets index 2 with no
    // column behind it.
    container->addLabelColumn("c", 9, 80, 40, true, -1, 0, 0, "c", false);  // heading only
    table->setRowCount(2);
    // Builds the rows and their cells with the old geometry, so that the later move can be seen on
    // existing cells.
    table->invalidateRows(false, true);
    nTableHeading* b = container->getHeadings()[1];
    const CRect before = b->CView::getViewSize();

    container->setColumnGeometry(1, 100, 50);
    EXPECT_EQ(table->getColumns()[1].left, 100.0f);
    EXPECT_EQ(table->getColumns()[1].width, 50.0f);
    // Left is 8 + 100 = 108 and right 108 + 50 = 158; top and bottom stay as they were.
    const CRect moved(108, before.top, 158, before.bottom);
    EXPECT_EQ(b->CView::getViewSize(), moved);
    // The mouse area has to move too, or the heading would still take clicks at its old place.
    EXPECT_EQ(b->getMouseableArea(), moved);
    // The cells follow at the next layout, even one that keeps the rows.
    EXPECT_EQ(table->getRowObject(0)->getCells()[1]->getViewSize().left, 40.0f);
    table->invalidateRows(true, true);
    EXPECT_EQ(table->getRowObject(0)->getCells()[1]->getViewSize().left, 100.0f);
    EXPECT_EQ(table->getRowObject(0)->getCells()[1]->getViewSize().getWidth(), 50.0f);

    // A heading without a column moves alone; outside the heading list nothing moves.
    container->setColumnGeometry(2, 200, 30);
    // The margin 8 plus 200; the table still has its two columns.
    EXPECT_EQ(container->getHeadings()[2]->CView::getViewSize().left, 208.0f);
    EXPECT_EQ(table->getColumnCount(), 2);
    // There are three headings, so 3 is the first index past the end.
    container->setColumnGeometry(3, 0, 10);
    container->setColumnGeometry(-1, 0, 10);
    EXPECT_EQ(table->getColumns()[0].left, 0.0f);

    // Heading geometry: left and right only; the column stays.
    container->setHeadingGeometry(0, 60, 20);
    const CRect& a = container->getHeadings()[0]->CView::getViewSize();
    // Left is 8 + 60 = 68 and right 68 + 20 = 88, while the column keeps its left edge at 0.
    EXPECT_EQ(a, CRect(68, before.top, 88, before.bottom));
    EXPECT_EQ(table->getColumns()[0].left, 0.0f);
}

TEST_F(TableContainer, RemoveColumnDropsTheHeadingFromTheListOnly) {
    make(true);
    // The tags run from 900 to 902, so the middle heading can be looked up by 901.
    for (std::int32_t i = 0; i < 3; ++i)
        container->addLabelColumn(i == 1 ? "mid" : "x", i, 40.0f * float(i), 40, true, 900 + i, 0,
                                  0, nullptr, false);
    nTableHeading* mid = container->getHeadings()[1];
    EXPECT_EQ(container->findHeading(901), mid);
    container->removeColumn(1);
    EXPECT_EQ(table->getColumnCount(), 2);
    ASSERT_EQ(container->getHeadings().size(), 2u);
    // The lookup goes through the heading list, so the removed heading is not found although its
    // view still exists.
    EXPECT_EQ(container->findHeading(901), nullptr);
    // The last heading has moved up from index 2 to 1, in step with the columns.
    EXPECT_EQ(container->findHeading(902), container->getHeadings()[1]);
    // The view stays where it was, a child and a follower.
    EXPECT_TRUE(container->isChild(mid));
    const auto& followers = table->getHorizontalFollowers();
    EXPECT_NE(std::find(followers.begin(), followers.end(), mid), followers.end());
    // An index past the end is ignored and leaves the list as it is.
    container->removeColumn(5);
    EXPECT_EQ(container->getHeadings().size(), 2u);
}

TEST_F(TableContainer, ConstructedAsTheLayoutElementMakesIt) {
    make(false);
    EXPECT_EQ(container->getTag(), 3530);
    EXPECT_EQ(container->getValue(), 0.0f);
    EXPECT_EQ(container->getHeaderHeight(), 25.0f);
    EXPECT_EQ(container->getHeadingTop(), 4.0f);
    EXPECT_EQ(container->getHeaderColour(), 0xff402e16u);
    EXPECT_TRUE(container->getTransparency());
    // No resize is pending, so this is the rectangle given to the constructor.
    EXPECT_EQ(container->getViewSize(), kContainerRect);
    EXPECT_TRUE(container->isTypeOf("nTableContainer") && container->isTypeOf("CGViewContainer"));
}

}  // namespace
