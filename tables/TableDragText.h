#pragma once
// The drag texts of the tables that reorder their rows by drag and drop: the dragging table
// writes the plug-in object's header with one member, named after the table kind, holding the
// dragged row numbers, printed as formatted JSON, as one binary item (its length, no terminating
// zero). A table reads back only items that its own plug-in object wrote for its own kind, whose
// array holds distinct whole numbers below the table's row count; such an array is taken in
// ascending order. Anything else is not accepted: a moved list with repeated or foreign numbers
// would move one record twice (losing another) or read and write past the table's records.
//
// Also here: the texts of the drag images.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CDragContainer;
class CDropSource;
class PlugBaseJSON;

// The drag text of `rows` (in the order given) under `member`; empty when it cannot be printed.
std::string makeTableDragText(PlugBaseJSON& plug, const char* member,
                              const std::vector<std::int32_t>& rows);

// Adds the drag text of `rows` to the source as one binary item. False, adding nothing, when
// there are no rows or the text cannot be made.
bool writeTableDragItem(CDropSource& source, PlugBaseJSON& plug, const char* member,
                        const std::vector<std::int32_t>& rows);

// The rows an item carries, ascending, when the table (`member`, `rowCount` rows) accepts it:
// a binary item holding, within its `size` bytes, a JSON object with this plug-in object's header
// and the member (its name compared without regard to case) whose array holds 1 .. rowCount
// distinct whole numbers in 0 .. rowCount - 1. Nothing otherwise.
std::optional<std::vector<std::int32_t>> readTableDragItem(PlugBaseJSON& plug, const void* data,
                                                           std::int32_t size, std::int32_t kind,
                                                           const char* member,
                                                           std::int32_t rowCount);

// Whether some item of the drag is accepted (the test of a drag entering the table).
bool acceptsTableDrag(CDragContainer& drag, PlugBaseJSON& plug, const char* member,
                      std::int32_t rowCount);

// The rows of every accepted item of the drag, ascending, each row once; empty when none is
// accepted.
std::vector<std::int32_t> readTableDragRows(CDragContainer& drag, PlugBaseJSON& plug,
                                            const char* member, std::int32_t rowCount);

// Where the dragged rows go: dropped before row `dropRow` (bounded to 0 .. rowCount), the rows
// not moved keep their order and the moved block goes in before the first of them at or after
// dropRow. order[k] is the old row that row k holds afterwards; the block starts at `firstMoved`.
// Numbers outside 0 .. rowCount - 1 and repeats in `moved` are left out.
struct TableDropPlan {
    std::vector<std::int32_t> order;
    std::int32_t firstMoved = 0;
    std::int32_t movedCount = 0;
    // Whether any row changes place.
    bool movesAnything() const;
};
TableDropPlan planTableDrop(const std::vector<std::int32_t>& moved, std::int32_t dropRow,
                            std::int32_t rowCount);

// The name of drum key `key` (0-based): the note key + noteOffset by name and octave
// (note / 12 - 2): with offset 47, key 0 is "B1", key 1 "C2", key 63 "D7".
std::string drumKeyNoteName(std::int32_t key, std::int32_t noteOffset);

// The drag image text of dragged drum keys (ascending): the first three names separated by
// " ,", then " ... + <n> more" for the n keys past three.
std::string drumKeysDragImageText(const std::vector<std::int32_t>& keys, std::int32_t noteOffset);

// The drag image text of dragged patch slots: the slot's program and name ("2 : Strings"), then
// " ... + <n> more" when `count` (the selected rows) exceeds one.
std::string patchDragImageText(std::int32_t prog, const std::string& name, std::int32_t count);
