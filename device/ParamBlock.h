#pragma once
// Addressing of a product's repeated parameter groups (parts, drum keys, layers).

#include <cstdint>

// A run of equally laid-out parameter groups (the 16 parts, the 64 drum keys, the 16 layers):
// group n (0-based) holds the ids first + n * stride ... first + n * stride + stride - 1, and a
// column is the position inside a group.
struct ParamBlock {
    std::int32_t first;   // id of group 0, column 0
    std::int32_t stride;  // ids per group
    std::int32_t count;   // number of groups

    constexpr bool contains(std::int32_t id) const {
        return id >= first && id < first + stride * count;
    }
    // Group index 0..count-1 of an id, or -1 outside the block.
    constexpr std::int32_t indexOf(std::int32_t id) const {
        return contains(id) ? (id - first) / stride : -1;
    }
    // Column 0..stride-1 of an id, or -1 outside the block.
    constexpr std::int32_t columnOf(std::int32_t id) const {
        return contains(id) ? (id - first) % stride : -1;
    }
    // The id of the same column in group 0 (group 3's column to group 1's), or -1 outside the
    // block.
    constexpr std::int32_t firstGroupIdOf(std::int32_t id) const {
        return contains(id) ? first + (id - first) % stride : -1;
    }
    // The id of a column in a group, or -1 when either is out of range.
    constexpr std::int32_t idOf(std::int32_t index, std::int32_t column) const {
        return index >= 0 && index < count && column >= 0 && column < stride
                   ? first + index * stride + column
                   : -1;
    }
    // The id of group `index` for a group-0 id (group 0's id and 2 give group 2's), or -1.
    constexpr std::int32_t idFor(std::int32_t index, std::int32_t firstGroupId) const {
        return idOf(index, firstGroupId - first);
    }
};
