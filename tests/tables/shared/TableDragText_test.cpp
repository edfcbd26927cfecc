// The drag texts of the reordering tables on the rack's plug-in objects: what a table writes,
// which items it takes back (only its own instance's, of its own kind, with an array of distinct
// rows inside the table), the order a drop makes, and the drag image texts.

#include "tables/TableDragText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/JsonText.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CView.h"
#include "rack/PlugTestModel.h"
#include "rack/PlugTestSupport.h"

namespace {

using Rows = std::vector<std::int32_t>;

// Each test gets two plug-in instances: `plug` writes and reads, `other` stands for a foreign
// instance whose items must be refused. textWith builds a text with a valid header and a chosen
// member; read hands it to readTableDragItem for `plug`.
class TableDragTextTest : public plugtest::PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        // A fatal assertion in the base setup only leaves that function, so without this check the
        // instances would be made on a half-built fixture.
        if (HasFatalFailure()) return;
        plug = plugtest::makeTestPlug();
        other = plugtest::makeTestPlug();
    }
    void TearDown() override {
        other.reset();
        plug.reset();
        PlugTest::TearDown();
    }

    // This instance's header with `memberText` (raw JSON) under `member`, printed compact.
    std::string textWith(const char* member, const std::string& memberText) {
        // The closing brace is cut off and the member appended, so [3,4] under "soundtable" ends
        // the text in ,"soundtable":[3,4]}. The header needs at least one member, or the comma
        // would follow the opening brace. memberText goes in unescaped and unchecked.
        JsonPtr header = plug->makeHeaderJson();
        std::string text = printJson(header.get(), false);
        text.pop_back();  // the closing brace
        return text + ",\"" + member + "\":" + memberText + "}";
    }
    // Reads the text from a buffer of exactly its length: no terminating zero to stop at.
    std::optional<Rows> read(const std::string& text, const char* member, std::int32_t rows,
                             std::int32_t kind = kDropBinary) {
        // std::string keeps a zero behind its text, which would hide a read one byte too far; here
        // such a read leaves the heap block, where an address sanitizer can see it.
        std::unique_ptr<char[]> exact(new char[text.size()]);
        std::memcpy(exact.get(), text.data(), text.size());
        return readTableDragItem(*plug, exact.get(), static_cast<std::int32_t>(text.size()), kind,
                                 member, rows);
    }

    std::unique_ptr<tobrace::Plug> plug;
    std::unique_ptr<tobrace::Plug> other;
};

TEST_F(TableDragTextTest, WrittenItemIsFormattedJsonWithoutTerminatingZeroAndReadsBack) {
    CDropSource source;
    ASSERT_TRUE(writeTableDragItem(source, *plug, "soundtable", {3, 4}));
    ASSERT_EQ(source.getCount(), 1);
    std::int32_t size = 0;
    std::int32_t kind = -1;
    const auto* bytes = static_cast<const char*>(source.getEntry(0, size, kind));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(kind, kDropBinary);
    const std::string text(bytes, static_cast<std::size_t>(size));
    EXPECT_EQ(text, makeTableDragText(*plug, "soundtable", {3, 4}));
    EXPECT_EQ(text.back(), '}');                    // the length ends at the text
    EXPECT_NE(text.find('\n'), std::string::npos);  // formatted
    const JsonPtr tree = parseJson(text);
    for (const char* member : {"plug", "brandname", "plugname", "progname"})
        EXPECT_NE(jsonMember(tree.get(), member), nullptr) << member;

    // The writing instance takes it back for its own kind only, the member in any letter case.
    EXPECT_EQ(read(text, "soundtable", 128), (Rows{3, 4}));
    EXPECT_EQ(read(text, "SoundTable", 128), (Rows{3, 4}));
    // Rows 3 and 4 would fit into 32, so the refusal comes from the missing member and not from
    // the bound.
    EXPECT_EQ(read(text, "perftable", 32), std::nullopt);
    EXPECT_EQ(readTableDragItem(*other, bytes, size, kind, "soundtable", 128), std::nullopt);

    // Nothing to drag writes nothing.
    EXPECT_FALSE(writeTableDragItem(source, *plug, "soundtable", {}));
    // Still the one item from above: an empty selection neither adds an item nor clears the
    // source.
    EXPECT_EQ(source.getCount(), 1);
}

// Each array is placed behind a valid header, so a refusal can only come from the array. One bad
// entry refuses the whole item: [31,32] with 32 rows yields nothing, although 31 is a valid row.
TEST_F(TableDragTextTest, HostilePayloadsAreNotAccepted) {
    std::string huge = "[";
    // Gives 100000 zeros, which break both the length limit and the rule against duplicates.
    for (int i = 0; i < 100000; ++i) huge += (i ? ",0" : "0");
    huge += "]";
    std::string allSlots = "[";
    for (int i = 0; i < 128; ++i) allSlots += (i ? "," : "") + std::to_string(i);
    allSlots += "]";
    struct Case {
        const char* what;
        std::string array;  // the member's JSON
        std::int32_t rows;
        std::optional<Rows> expected;
    };
    // Valid rows run from 0 to rows - 1, so with 128 rows [127] passes and [128] does not.
    // Accepted rows come back ascending: [9,2,5] gives 2, 5, 9.
    const Case cases[] = {
        {"plain", "[3,4]", 128, Rows{3, 4}},
        {"unsorted is sorted", "[9,2,5]", 128, Rows{2, 5, 9}},
        {"last slot", "[127]", 128, Rows{127}},
        {"more entries than rows", allSlots, 64, std::nullopt},
        {"one past the slots", "[128]", 128, std::nullopt},
        {"past the performance slots", "[31,32]", 32, std::nullopt},
        {"past the keys", "[64]", 64, std::nullopt},
        {"negative", "[-1]", 128, std::nullopt},
        {"huge number", "[1e300]", 128, std::nullopt},
        {"duplicate", "[3,3]", 128, std::nullopt},
        {"duplicate apart", "[3,4,3]", 128, std::nullopt},
        {"fraction", "[1.5]", 128, std::nullopt},
        {"string", "[\"3\"]", 128, std::nullopt},
        {"nested array", "[[1]]", 128, std::nullopt},
        {"null", "[null]", 128, std::nullopt},
        {"true", "[true]", 128, std::nullopt},
        {"empty", "[]", 128, std::nullopt},
        {"not an array", "3", 128, std::nullopt},
        {"object", "{\"0\":1}", 128, std::nullopt},
        {"huge array", huge, 128, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(textWith("soundtable", c.array), "soundtable", c.rows), c.expected)
            << c.what;
    }
    // Every slot at once is a move like any other.
    std::optional<Rows> all = read(textWith("soundtable", allSlots), "soundtable", 128);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 128u);
}

TEST_F(TableDragTextTest, MalformedItemsAreNotAccepted) {
    const std::string good = textWith("drumKitTable", "[1,2]");
    // Proves the unchanged text readable first, so that each refusal below is due to the one thing
    // changed.
    ASSERT_EQ(read(good, "drumKitTable", 64), (Rows{1, 2}));

    // Bytes after the item's length are not read: a good text followed by garbage is good, and
    // a length that cuts the text short is refused.
    const std::string padded = good + "garbage{";
    EXPECT_EQ(readTableDragItem(*plug, padded.data(), static_cast<std::int32_t>(good.size()),
                                kDropBinary, "drumKitTable", 64),
              (Rows{1, 2}));
    // The first cut removes only the closing brace and the last leaves only the opening one; none
    // of the three is complete JSON.
    for (std::size_t cut : {good.size() - 1, good.size() / 2, std::size_t{1}})
        EXPECT_EQ(read(good.substr(0, cut), "drumKitTable", 64), std::nullopt) << cut;

    EXPECT_EQ(read(good, "drumKitTable", 64, kDropText), std::nullopt);
    EXPECT_EQ(readTableDragItem(*plug, nullptr, 10, kDropBinary, "drumKitTable", 64), std::nullopt);
    EXPECT_EQ(readTableDragItem(*plug, good.data(), 0, kDropBinary, "drumKitTable", 64),
              std::nullopt);
    EXPECT_EQ(readTableDragItem(*plug, good.data(), -5, kDropBinary, "drumKitTable", 64),
              std::nullopt);
    EXPECT_EQ(read("[1,2]", "drumKitTable", 64), std::nullopt);
    EXPECT_EQ(read("{\"drumKitTable\":[1,2]}", "drumKitTable", 64), std::nullopt);  // no header
    // The explicit length 3 is needed: built from the literal alone, the string would end at the
    // first zero and be empty.
    EXPECT_EQ(read(std::string("\0\0\0", 3), "drumKitTable", 64), std::nullopt);
}

TEST_F(TableDragTextTest, DragContainerTakesTheRowsOfEveryAcceptedItemOnce) {
    CDropSource source;
    const std::string foreign = makeTableDragText(*other, "soundtable", {1});
    // The first of three items that must not count for the sound table, each for a different
    // reason: another instance, the wrong item kind, another table's member.
    source.add(foreign.data(), static_cast<std::int32_t>(foreign.size()), kDropBinary);
    const std::string asText = makeTableDragText(*plug, "soundtable", {2});
    source.add(asText.data(), static_cast<std::int32_t>(asText.size()), kDropText);
    const std::string perf = makeTableDragText(*plug, "perftable", {5});
    source.add(perf.data(), static_cast<std::int32_t>(perf.size()), kDropBinary);
    {
        CDragContainer drag(source);
        EXPECT_FALSE(acceptsTableDrag(drag, *plug, "soundtable", 128));
        EXPECT_TRUE(readTableDragRows(drag, *plug, "soundtable", 128).empty());
        EXPECT_TRUE(acceptsTableDrag(drag, *plug, "perftable", 32));
    }
    writeTableDragItem(source, *plug, "soundtable", {3, 4});
    // Row 4 is in both new items and comes back once. Rows 1, 2 and 5 of the earlier items, still
    // in the source, must not appear.
    writeTableDragItem(source, *plug, "soundtable", {4, 7});
    CDragContainer drag(source);
    EXPECT_TRUE(acceptsTableDrag(drag, *plug, "soundtable", 128));
    EXPECT_EQ(readTableDragRows(drag, *plug, "soundtable", 128), (Rows{3, 4, 7}));
}

TEST_F(TableDragTextTest, DrumKitSelectionsOfThreeAndFiveKeysReadBack) {
    // Key 63 is the last one 64 rows allow. The member is read back in lower case, so letter case
    // must not matter through a container either.
    for (const Rows& keys : {Rows{0, 1, 2}, Rows{0, 1, 2, 3, 63}}) {
        CDropSource source;
        ASSERT_TRUE(writeTableDragItem(source, *plug, "drumKitTable", keys));
        CDragContainer drag(source);
        EXPECT_EQ(readTableDragRows(drag, *plug, "drumkittable", 64), keys);
    }
}

TEST(TableDropPlan, OrdersAfterADrop) {
    struct Case {
        const char* what;
        Rows moved;
        std::int32_t drop;
        std::int32_t rows;
        Rows head;  // the first entries of the order
        std::int32_t firstMoved;
        bool moves;
    };
    // The drop row counts in the order before the move, and the block lands in front of it. Rows 3
    // and 4 dropped at 10 both leave from above that point, so firstMoved is 10 - 2 = 8; dropped
    // at 5 they give 5 - 2 = 3, where they already were, so nothing moves.
    const Case cases[] = {
        {"3, 4 below row 9", {3, 4}, 10, 128, {0, 1, 2, 5, 6, 7, 8, 9, 3, 4, 10}, 8, true},
        {"keys 3, 4 below key 9", {3, 4}, 10, 64, {0, 1, 2, 5, 6, 7, 8, 9, 3, 4, 10}, 8, true},
        {"to the start", {5, 9}, 0, 32, {5, 9, 0, 1, 2, 3, 4, 6}, 0, true},
        {"before the first moved", {3, 4}, 3, 128, {0, 1, 2, 3, 4, 5}, 3, false},
        {"after the last moved", {3, 4}, 5, 128, {0, 1, 2, 3, 4, 5}, 3, false},
        {"negative drop row", {2}, -7, 8, {2, 0, 1, 3}, 0, true},
        {"repeats and foreign rows left out", {4, 4, -1, 99}, 0, 8, {4, 0, 1, 2, 3, 5}, 0, true},
        {"nothing moved", {}, 4, 8, {0, 1, 2, 3, 4, 5, 6, 7}, 4, false},
    };
    for (const Case& c : cases) {
        const TableDropPlan plan = planTableDrop(c.moved, c.drop, c.rows);
        // Fatal, because the next line takes head.size() entries from the order and must not run
        // past its end.
        ASSERT_EQ(plan.order.size(), static_cast<std::size_t>(c.rows)) << c.what;
        EXPECT_EQ(Rows(plan.order.begin(), plan.order.begin() + c.head.size()), c.head) << c.what;
        EXPECT_EQ(plan.firstMoved, c.firstMoved) << c.what;
        EXPECT_EQ(plan.movesAnything(), c.moves) << c.what;
    }
    // To the end: dropped below the last row, or past it (bounded to the row count).
    for (std::int32_t drop : {32, 33, 1000}) {
        const TableDropPlan plan = planTableDrop({0, 1}, drop, 32);
        // Taking out two of 32 rows leaves 30, so the block starts at 30, behind row 31, for each
        // of these drop rows.
        EXPECT_EQ(Rows(plan.order.end() - 3, plan.order.end()), (Rows{31, 0, 1})) << drop;
        EXPECT_EQ(plan.firstMoved, 30) << drop;
        EXPECT_EQ(plan.movedCount, 2) << drop;
    }
    // Every order is a permutation: no record lost or doubled.
    const TableDropPlan plan = planTableDrop({1, 1, 6, 200}, 3, 8);
    // Only 1 and 6 count as moved; dropped at 3 they give 0, 2, 1, 6, 3, 4, 5, 7, which sorts to
    // every row once.
    Rows sorted = plan.order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (Rows{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(planTableDrop({1}, 0, 0).order.empty());
}

TEST(TableDragImageText, DrumKeysAndPatchSlots) {
    struct Case {
        Rows keys;
        const char* text;
    };
    // Keys count in semitones from B1, and the octave number changes at C. Three keys are all
    // named; of five, the first three are named and the other two counted.
    const Case keys[] = {
        {{0}, "B1"},
        {{1}, "C2"},
        {{63}, "D7"},
        {{0, 1, 2}, "B1 ,C2 ,C#2"},
        {{61, 62, 63}, "C7 ,C#7 ,D7"},
        {{0, 1, 2, 3, 63}, "B1 ,C2 ,C#2 ... + 2 more"},
        {{}, ""},
    };
    for (const Case& c : keys) EXPECT_EQ(drumKeysDragImageText(c.keys, 47), c.text);
    // The count includes the named patch, so 5 gives 4 more and 1 gives no suffix. An empty name
    // keeps its place, which leaves two spaces after the colon.
    EXPECT_EQ(patchDragImageText(2, "Strings", 5), "2 : Strings ... + 4 more");
    EXPECT_EQ(patchDragImageText(2, "Strings", 1), "2 : Strings");
    EXPECT_EQ(patchDragImageText(127, "", 2), "127 :  ... + 1 more");
}

}  // namespace
