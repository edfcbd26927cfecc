/*
 * Turns dragged table rows into a JSON drag text and back, works out the row order a drop
 * produces, and builds the text shown while dragging. On the way out, writeTableDragItem gets its
 * text from makeTableDragText and adds it to the drag source. On the way in, acceptsTableDrag and
 * readTableDragRows both pass items through readTableDragItem, so a drag that is accepted on entry
 * is judged by the same rules when its rows are read. planTableDrop only computes an order from
 * row numbers and touches no records. The functions share no state.
 */
#include "tables/TableDragText.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "core/JsonText.h"
#include "core/PlugBaseJSON.h"
#include "kit/gui/CDropSource.h"
#include "kit/gui/CView.h"

// The array has no owner until it is attached to the header, so each failure after its creation
// must delete it by hand; the header frees itself through JsonPtr.
std::string makeTableDragText(PlugBaseJSON& plug, const char* member,
                              const std::vector<std::int32_t>& rows) {
    if (!member) return {};
    JsonPtr header = plug.makeHeaderJson();
    if (!header) return {};
    cJSON* array = cJSON_CreateArray();
    if (!array) return {};
    for (std::int32_t row : rows) {
        cJSON* number = cJSON_CreateNumber(row);
        if (!number || !cJSON_AddItemToArray(array, number)) {
            // The number is either null, which cJSON_Delete ignores, or not yet owned by the
            // array, so deleting both frees nothing twice.
            cJSON_Delete(number);
            cJSON_Delete(array);
            return {};
        }
    }
    if (!cJSON_AddItemToObject(header.get(), member, array)) {
        cJSON_Delete(array);
        return {};
    }
    return printJson(header.get(), true);
}

bool writeTableDragItem(CDropSource& source, PlugBaseJSON& plug, const char* member,
                        const std::vector<std::int32_t>& rows) {
    if (rows.empty()) return false;
    const std::string text = makeTableDragText(plug, member, rows);
    // The source takes a 32-bit size, so a longer text is refused before the cast could change its
    // length.
    if (text.empty() || text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    return source.add(text.data(), static_cast<std::int32_t>(text.size()), kDropBinary);
}

std::optional<std::vector<std::int32_t>> readTableDragItem(PlugBaseJSON& plug, const void* data,
                                                           std::int32_t size, std::int32_t kind,
                                                           const char* member,
                                                           std::int32_t rowCount) {
    if (kind != kDropBinary || !data || size <= 0 || !member || rowCount <= 0) return {};
    const JsonPtr tree =
        parseJson(std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    // cJSON_IsObject is false for null, so a null tree is refused here as well.
    if (!cJSON_IsObject(tree.get()) || !plug.isOwnHeader(tree.get())) return {};
    const cJSON* array = jsonArrayMember(tree.get(), member);
    if (!array) return {};
    // More entries than rows cannot all be distinct rows: refused before walking them.
    const int count = cJSON_GetArraySize(array);
    // An empty array is refused too, so an accepted item carries at least one row.
    if (count <= 0 || count > rowCount) return {};
    std::vector<bool> seen(static_cast<std::size_t>(rowCount), false);
    std::vector<std::int32_t> rows;
    rows.reserve(static_cast<std::size_t>(count));
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, array) {
        if (!cJSON_IsNumber(item)) return {};
        const double value = item->valuedouble;
        // The negated test also catches NaN, and the range is checked before the cast to an
        // integer. With rowCount 32, 31 passes while 32, -1 and 2.5 refuse the whole item.
        if (!(value >= 0.0) || value > double(rowCount - 1) || std::floor(value) != value)
            return {};
        const auto row = static_cast<std::int32_t>(value);
        // A repeat inside one item refuses that item, whereas repeats across items are merged in
        // readTableDragRows.
        if (seen[static_cast<std::size_t>(row)]) return {};
        seen[static_cast<std::size_t>(row)] = true;
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool acceptsTableDrag(CDragContainer& drag, PlugBaseJSON& plug, const char* member,
                      std::int32_t rowCount) {
    std::int32_t size = 0;
    std::int32_t kind = -1;
    for (const void* data = drag.first(size, kind); data; data = drag.next(size, kind))
        if (readTableDragItem(plug, data, size, kind, member, rowCount)) return true;
    return false;
}

std::vector<std::int32_t> readTableDragRows(CDragContainer& drag, PlugBaseJSON& plug,
                                            const char* member, std::int32_t rowCount) {
    // Items are checked one by one; two accepted items naming one row still move it once.
    std::set<std::int32_t> rows;
    std::int32_t size = 0;
    std::int32_t kind = -1;
    for (const void* data = drag.first(size, kind); data; data = drag.next(size, kind))
        if (auto item = readTableDragItem(plug, data, size, kind, member, rowCount))
            rows.insert(item->begin(), item->end());
    return {rows.begin(), rows.end()};
}

bool TableDropPlan::movesAnything() const {
    for (std::size_t k = 0; k < order.size(); ++k)
        if (order[k] != static_cast<std::int32_t>(k)) return true;
    return false;
}

TableDropPlan planTableDrop(const std::vector<std::int32_t>& moved, std::int32_t dropRow,
                            std::int32_t rowCount) {
    TableDropPlan plan;
    if (rowCount <= 0) return plan;
    // A drop row equal to rowCount is valid and puts the block after the last row.
    const std::int32_t drop = std::clamp(dropRow, 0, rowCount);
    std::vector<bool> isMoved(static_cast<std::size_t>(rowCount), false);
    for (std::int32_t row : moved)
        if (row >= 0 && row < rowCount) isMoved[static_cast<std::size_t>(row)] = true;
    std::vector<std::int32_t> block;
    std::vector<std::int32_t> rest;
    // Walking the rows in ascending order keeps the block sorted, whatever the order of `moved`.
    for (std::int32_t row = 0; row < rowCount; ++row)
        (isMoved[static_cast<std::size_t>(row)] ? block : rest).push_back(row);
    // Counts the unmoved rows above the drop point, which is where the block starts. With 6 rows,
    // moved {1, 3} and drop 4, rest is {0, 2, 4, 5} and before is 2, giving the order {0, 2, 1, 3,
    // 4, 5}.
    const auto before = static_cast<std::int32_t>(
        std::count_if(rest.begin(), rest.end(), [drop](std::int32_t row) { return row < drop; }));
    plan.order.reserve(static_cast<std::size_t>(rowCount));
    plan.order.insert(plan.order.end(), rest.begin(), rest.begin() + before);
    plan.order.insert(plan.order.end(), block.begin(), block.end());
    plan.order.insert(plan.order.end(), rest.begin() + before, rest.end());
    plan.firstMoved = before;
    plan.movedCount = static_cast<std::int32_t>(block.size());
    return plan;
}

std::string drumKeyNoteName(std::int32_t key, std::int32_t noteOffset) {
    static const char* const kNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                           "F#", "G",  "G#", "A",  "A#", "B"};
    const std::int32_t note = key + noteOffset;
    // A negative note would give a negative remainder and index before the name table.
    if (note < 0) return {};
    return std::string(kNames[note % 12]) + std::to_string(note / 12 - 2);
}

std::string drumKeysDragImageText(const std::vector<std::int32_t>& keys, std::int32_t noteOffset) {
    std::string text;
    const std::size_t shown = std::min<std::size_t>(keys.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += " ,";
        text += drumKeyNoteName(keys[i], noteOffset);
    }
    if (keys.size() > 3) text += " ... + " + std::to_string(keys.size() - 3) + " more";
    return text;
}

// `count` includes the named slot, so 3 selected rows end in "+ 2 more".
std::string patchDragImageText(std::int32_t prog, const std::string& name, std::int32_t count) {
    std::string text = std::to_string(prog) + " : " + name;
    if (count > 1) text += " ... + " + std::to_string(count - 1) + " more";
    return text;
}
