// The table's view state in the editor's UI state (its vertical scroll position under the
// table tag's registered name) and the MIDI-learn walks over the cells of its rows.

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ContainerFixture.h"
#include "core/JsonText.h"
#include "faces/nCanMIDILearn.h"

namespace {

using namespace containertest;
using TableViewState = ContainerTest;
using TableLearnWalks = ContainerTest;

// The test product registers 3531 as "kGUIFrame" and 3500 as "kGUISetup"; 77 has no name.
constexpr std::int32_t kNamedTag = 3531;

// Uses EXPECT because ASSERT works only in functions that return void; after a failed parse the
// caller gets an empty pointer.
JsonPtr parsed(const char* text) {
    JsonPtr tree = parseJson(text);
    EXPECT_TRUE(tree) << text;
    return tree;
}

// A table that can scroll, with helpers that set the position and write the state out as text.
class ScrolledTable : public TableViewState {
protected:
    // 16 rows of 24 in a 235-point table: scrollable. Drawn once so the bar is shown.
    void makeScrollable(std::int32_t tag = kNamedTag) {
        // The rows need 16 x 24 = 384 points and the table has 235, so there is something to
        // scroll.
        make(true, nullptr, tag, 16);
        table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
        table->setRowCount(16);
        table->invalidateRows(false, true);
        rig.picture();
        ASSERT_TRUE(table->hasVerticalBar());
    }
    // Draws after setting the position and then checks that the layout has kept it, so that later
    // checks start from a position really in effect.
    void scrollTo(float position) {
        table->setScrollPositionY(position);
        rig.picture();
        ASSERT_FLOAT_EQ(table->getScrollY(), position);
    }
    // The argument is the object as it stands before the table writes into it; the result is
    // unformatted JSON.
    std::string written(const char* before = "{}") {
        JsonPtr object = parsed(before);
        table->writeStateJSON(object.get());
        return printJson(object.get(), false);
    }
};

TEST_F(ScrolledTable, WritesTheScrollUnderTheRegisteredNameAndReadsItBack) {
    makeScrollable();
    // A position of 0 is written as a plain 0, others with ten decimals.
    EXPECT_EQ(written(), R"({"kGUIFrame":{"scroll":0}})");
    scrollTo(0.25f);
    EXPECT_EQ(written(), R"({"kGUIFrame":{"scroll":0.2500000000}})");

    // Read back into a table at the top: stored as the position, the rows move at the next
    // layout that keeps the state.
    scrollTo(0.0f);
    const float top = table->getRowObject(0)->CView::getViewSize().top;
    // The member "other" has a scroll of its own, which shows that the table goes by the name and
    // not by the first scroll it meets.
    JsonPtr state = parsed(R"({"other":{"scroll":0.9},"kGUIFrame":{"scroll":0.25}})");
    table->readStateJSON(state.get());
    EXPECT_FLOAT_EQ(table->getScrollY(), 0.25f);
    // Reading stores the position but does not lay out the rows; they stay put until the next
    // layout.
    EXPECT_EQ(table->getRowObject(0)->CView::getViewSize().top, top);
    table->invalidateRows(true, false);
    rig.picture();
    EXPECT_FLOAT_EQ(table->getScrollY(), 0.25f);
    EXPECT_LT(table->getRowObject(0)->CView::getViewSize().top, top);
}

TEST_F(TableViewState, APositionReadBeforeTheBarWasEverShownLeavesTheTableAtItsTop) {
    make(true, nullptr, kNamedTag, 16);
    table->addRowNumberColumn(0, 0, 40, 0xff808080u, 0, false);
    table->setRowCount(16);
    // No picture has been drawn yet, so the bar has not been shown when the state is read.
    JsonPtr state = parsed(R"({"kGUIFrame":{"scroll":0.5}})");
    table->readStateJSON(state.get());
    EXPECT_FLOAT_EQ(table->getScrollY(), 0.5f);
    table->invalidateRows(true, false);
    rig.picture();
    // The stored 0.5 does not survive the first layout and draw: the position goes back to 0.
    EXPECT_FLOAT_EQ(table->getScrollY(), 0.0f);
    // The top content margin of 2, where the first row lies when nothing is scrolled.
    EXPECT_EQ(table->getRowObject(0)->CView::getViewSize().top, 2.0f);
}

TEST_F(ScrolledTable, WritingReplacesTheMemberOfItsNameInsteadOfAddingASecond) {
    makeScrollable();
    scrollTo(0.5f);
    // The old member is matched without regard to case and replaced in place: it stays between "a"
    // and "b" and takes the registered spelling.
    EXPECT_EQ(written(R"({"a":1,"KGUIFRAME":{"scroll":0.9},"b":2})"),
              R"({"a":1,"kGUIFrame":{"scroll":0.5000000000},"b":2})");
    JsonPtr object = parsed("{}");
    table->writeStateJSON(object.get());
    scrollTo(0.75f);
    // A second write into the same object must leave a single member, holding the newer position.
    table->writeStateJSON(object.get());
    EXPECT_EQ(printJson(object.get(), false), R"({"kGUIFrame":{"scroll":0.7500000000}})");
}

TEST_F(ScrolledTable, ReadingFindsAnyCaseClampsAndIgnoresWhatIsNotItsOwn) {
    makeScrollable();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        // JSON text has no way to write infinity or NaN, so those two are put into the parsed
        // tree; 0 leaves the tree alone.
        double injected;  // when not 0: the member's "scroll" number replaced by this
        float expected;
    };
    constexpr float kept = 0.125f;  // the position before each case
    // Numbers outside 0 to 1 are clamped: 1.5 gives 1 and -0.2 gives 0. A number that is not
    // finite gives 0, and 1e999 is too large for a double. A missing member, a wrong type or
    // another tag's name keeps the position.
    const Case cases[] = {
        {R"({"kGUIFrame":{"scroll":0.5}})", 0, 0.5f},
        {R"({"KGUIFRAME":{"SCROLL":0.5}})", 0, 0.5f},
        {R"({"kguiframe":{"Scroll":0.5}})", 0, 0.5f},
        {R"({"kGUISetup":{"scroll":0.7}})", 0, kept},
        {R"({"kGUIFrame":{"scroll":1.5}})", 0, 1.0f},
        {R"({"kGUIFrame":{"scroll":-0.2}})", 0, 0.0f},
        {R"({"kGUIFrame":{"scroll":1e999}})", 0, 0.0f},
        {R"({"kGUIFrame":{"scroll":1}})", inf, 0.0f},
        {R"({"kGUIFrame":{"scroll":1}})", nan, 0.0f},
        {R"({"kGUIFrame":{"scroll":"0.5"}})", 0, kept},
        {R"({"kGUIFrame":{"position":0.5}})", 0, kept},
        {R"({"kGUIFrame":0.5})", 0, kept},
        {R"([{"kGUIFrame":{"scroll":0.5}}])", 0, kept},
    };
    JsonPtr baseline = parsed(R"({"kGUIFrame":{"scroll":0.125}})");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Starts every case from 0.125, a value that no case reads in, so "kept" cannot be
        // confused with a value taken over.
        table->readStateJSON(baseline.get());
        ASSERT_FLOAT_EQ(table->getScrollY(), kept);
        JsonPtr state = parsed(k.text);
        // Also true for NaN, which compares unequal to everything, so that case is injected too.
        if (k.injected != 0) {
            cJSON* member = cJSON_GetObjectItem(state.get(), "kGUIFrame");
            cJSON_SetNumberValue(cJSON_GetObjectItem(member, "scroll"), k.injected);
        }
        table->readStateJSON(state.get());
        EXPECT_FLOAT_EQ(table->getScrollY(), k.expected);
    }
    // A null state is accepted and changes nothing. The last case kept the position, so it is
    // still 0.125.
    table->readStateJSON(nullptr);
    EXPECT_FLOAT_EQ(table->getScrollY(), kept);
}

TEST_F(ScrolledTable, WithoutVerticalScrollingNothingIsWrittenOrRead) {
    makeScrollable();
    scrollTo(0.5f);
    // Turning the scrolling off keeps the position but takes the table out of the saved state, for
    // writing and for reading.
    table->setVerticalScrolling(false);
    EXPECT_EQ(written(), "{}");
    JsonPtr state = parsed(R"({"kGUIFrame":{"scroll":0.1}})");
    table->readStateJSON(state.get());
    EXPECT_FLOAT_EQ(table->getScrollY(), 0.5f);
}

TEST_F(ScrolledTable, ATagWithoutARegisteredNameWritesAndReadsNothing) {
    makeScrollable(77);
    scrollTo(0.5f);
    EXPECT_EQ(written(), "{}");
    // Neither the tag's number nor an empty string may serve as a name in place of the registered
    // one.
    JsonPtr state = parsed(R"({"77":{"scroll":0.1},"":{"scroll":0.1}})");
    table->readStateJSON(state.get());
    EXPECT_FLOAT_EQ(table->getScrollY(), 0.5f);
}

// Four rows: a row number (a label, never learnable), a value text of tag 0 + row, a value text
// of the shared tag 4 and a kick button of tag 4.
class LearnTable : public TableLearnWalks {
protected:
    void SetUp() override {
        make(true);
        table->addRowNumberColumn(0, 0, 30, 0xff808080u, 0, false);
        // With a tag per row, rows 0 to 3 get tags 0 to 3, which keeps them clear of the shared
        // tag 4.
        table->addValueTextColumn(1, 30, 60, 0, false, 0xff8bafc6u, 0xff4ca0dfu, 0, true);
        table->addValueTextColumn(2, 90, 60, 4, false, 0xff8bafc6u, 0xff4ca0dfu, 0, false);
        table->addKickButtonColumn(3, 150, 30, 4, "go", 0xff808080u, 1, false);
        table->setRowCount(4);
        table->invalidateRows(false, true);
    }
    // The cast gives null for a cell that cannot learn, such as the row number in column 0;
    // marked() therefore starts at column 1.
    nCanMIDILearn* cell(std::int32_t row, std::size_t column) {
        return dynamic_cast<nCanMIDILearn*>(table->getRowObject(row)->getCells()[column]);
    }
    // "r.c" of every marked cell, rows and cells in order.
    std::string marked() {
        std::string out;
        for (std::int32_t r = 0; r < 4; ++r)
            for (std::size_t c = 1; c < 4; ++c)
                if (cell(r, c)->getMIDILearn())
                    out += std::to_string(r) + "." + std::to_string(c) + " ";
        return out;
    }
};

TEST_F(LearnTable, CollectFindsOneCellForAPerRowTagAndOneInEveryRowForAShared) {
    std::vector<nCanMIDILearn*> found;
    table->collectMIDILearnControls(found, 2);
    // Tag 2 is 0 + row 2 in the first value text column, so one cell matches.
    EXPECT_EQ(found, std::vector<nCanMIDILearn*>{cell(2, 1)});

    found.clear();
    table->collectMIDILearnControls(found, 4);
    std::vector<nCanMIDILearn*> expected;
    for (std::int32_t r = 0; r < 4; ++r) {
        // The order counts: row by row, and within a row by column, the value text before the kick
        // button.
        expected.push_back(cell(r, 2));
        expected.push_back(cell(r, 3));
    }
    EXPECT_EQ(found, expected);

    // Appends; a tag no cell has adds nothing; the labels' tag -1 finds no label.
    table->collectMIDILearnControls(found, 9);
    table->collectMIDILearnControls(found, -1);
    // Still the 4 x 2 cells from the walk for tag 4.
    EXPECT_EQ(found.size(), 8u);

    // The row's own walk covers that row alone.
    std::vector<nCanMIDILearn*> row;
    table->getRowObject(3)->collectMIDILearnControls(row, 4);
    EXPECT_EQ(row, (std::vector<nCanMIDILearn*>{cell(3, 2), cell(3, 3)}));
}

TEST_F(LearnTable, SetForATagMarksItsCellsAndClearUnmarksEveryCell) {
    table->setMIDILearnForTag(4, true);
    EXPECT_EQ(marked(), "0.2 0.3 1.2 1.3 2.2 2.3 3.2 3.3 ");
    table->setMIDILearnForTag(1, true);
    table->setMIDILearnForTag(4, false);
    // Taking the mark off tag 4 leaves the cell with tag 1 marked.
    EXPECT_EQ(marked(), "1.1 ");
    table->setMIDILearnForTag(4, true);
    table->clearMIDILearn();
    EXPECT_EQ(marked(), "");

    nTableRow* row = table->getRowObject(2);
    row->setMIDILearnForTag(4, true);
    // Tag 2 is the row's own per-row tag; a call on the row reaches no other row, not even for the
    // shared tag 4.
    row->setMIDILearnForTag(2, true);
    EXPECT_EQ(marked(), "2.1 2.2 2.3 ");
    table->getRowObject(1)->setMIDILearnForTag(4, true);
    // Clears row 2 and leaves the marks of row 1 alone.
    row->clearMIDILearn();
    EXPECT_EQ(marked(), "1.2 1.3 ");
}

}  // namespace
