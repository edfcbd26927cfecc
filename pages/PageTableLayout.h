#pragma once
// The product tables' layouts as data: the columns and headings the full refresh gives a table
// the first time its container (the heading strip) is seen, and what it does to the table
// after. Each product lists its tables in its page profile (PageProfile::tableLayouts); the
// tables both products have (drum keys, layers, bank sounds) are made here from the product's
// tags, so the two products' layouts cannot drift apart.

#include <array>
#include <cstdint>
#include <span>
#include <utility>

class nTable;

namespace pagetables {

inline constexpr std::uint32_t kGrey = 0xff808080u;
inline constexpr std::uint32_t kCellText = 0xff8bafc6u;
inline constexpr std::uint32_t kCellValue = 0xff4ca0dfu;

enum class Kind { RowFrom1, RowFrom0, Label, ValueText, NameText, KickButton };

// One column and its heading. readOnly cells are always disabled and drawn in their own
// colour; a heading with a menu tag opens that menu.
struct ColumnSpec {
    Kind kind;
    const char* heading;
    std::int32_t position;
    float x;
    float width;
    std::int32_t tag = -1;
    bool readOnly = false;
    std::int32_t headingMenu = -1;  // -1: a plain heading
    std::uint32_t colour = kCellText;
    std::uint32_t secondColour = kCellValue;
    std::int32_t alignment = 1;
    bool tagPerRow = true;
    const char* caption = nullptr;  // a kick button's glyph
};

// A heading drawn elsewhere than over its column (a narrow column with a long title).
struct HeadingPlace {
    std::int32_t index = -1;
    float x = 0.0f;
    float width = 0.0f;
};

// What a table gets after its columns.
enum class Rows {
    Fixed,     // `rows` rows
    Edited,    // `rows` rows, the cells rebuilt (now or at the next drawing), learn marks asked
    DrumKeys,  // one row per drum key, labelled by its note, with the saved state; again each
               // time the table is bound to a new layout
    Layers,    // one row per layer of the sound, the selected layer, the saved state
    BankList,  // the bank list gives the rows at the next idle
};

struct TableLayout {
    std::int32_t containerTag;
    std::span<const ColumnSpec> columns;
    HeadingPlace placedHeading;
    std::int32_t markedHeading = -1;  // the heading with the drop-down marker
    Rows rows = Rows::Fixed;
    std::int32_t rowCount = 0;  // Fixed and Edited
    bool rebuildNow = true;     // Edited: rebuild the cells now rather than at the next drawing
};

// ---- Column makers ------------------------------------------------------------------------------

constexpr ColumnSpec rowNumbers(Kind kind, const char* heading, float width) {
    return {kind, heading, 0, 0.0f, width, -1, false, -1, kGrey, 0, 1, false, nullptr};
}
constexpr ColumnSpec values(const char* heading, std::int32_t position, float x, float width,
                            std::int32_t tag) {
    return {Kind::ValueText, heading,    position, x,    width,  tag, false, -1,
            kCellText,       kCellValue, 1,        true, nullptr};
}
// The focus column: no tag of its own (the idle gives it the focused parameter's).
constexpr ColumnSpec focusValues(const char* heading, std::int32_t position, float x, float width,
                                 std::int32_t menuTag) {
    return {Kind::ValueText, heading,   position,   x, width, -1,     false,
            menuTag,         kCellText, kCellValue, 1, true,  nullptr};
}
// The bank manager's columns: grey, read-only, one tag for every row.
constexpr ColumnSpec bankNames(const char* heading, std::int32_t position, float x, float width,
                               std::int32_t tag, std::int32_t alignment) {
    return {Kind::NameText, heading, position,  x,     width,  tag, true, -1,
            kGrey,          kGrey,   alignment, false, nullptr};
}
constexpr ColumnSpec bankButton(std::int32_t position, float x, std::int32_t tag,
                                const char* glyph) {
    return {
        Kind::KickButton, "", position, x, 32.0f, tag, false, -1, kGrey, kGrey, 1, false, glyph};
}

// ---- The tables both products have --------------------------------------------------------------

// A drum kit: the key's label, the name of its sound, then its values. `firstKeyId` is key 1's
// bank; program, volume, pan, tuning and FX bus follow it in that order. "TUNING" goes in
// before "PAN" (both at position 6); the x positions place the cells.
constexpr std::array<ColumnSpec, 8> drumKitColumns(std::int32_t soundNameTag,
                                                   std::int32_t firstKeyId) {
    return {{
        {Kind::Label, "KEY", 0, 0, 32, -1, false, -1, kGrey, 0, 1, true, nullptr},
        values("SOUND", 1, 32, 196, soundNameTag),
        values("BANK", 2, 228, 64, firstKeyId),
        values("PROG", 3, 292, 64, firstKeyId + 1),
        values("FX BUS", 4, 356, 64, firstKeyId + 5),
        values("VOL", 5, 420, 128, firstKeyId + 2),
        values("PAN", 6, 548, 128, firstKeyId + 3),
        values("TUNING", 6, 676, 128, firstKeyId + 4),
    }};
}

// Layer 1's tags of the layer table's columns.
struct LayerTableTags {
    std::int32_t linkGroup;
    std::int32_t enable;
    std::int32_t mute;
    std::int32_t solo;
    std::int32_t name;
    std::int32_t focusMenu;  // the focus column heading's menu
    std::int32_t paramLink;
};

constexpr std::array<ColumnSpec, 8> layerColumns(const LayerTableTags& t) {
    return {{
        rowNumbers(Kind::RowFrom1, "", 24.0f),
        values("LNK GRP", 1, 28, 20, t.linkGroup),
        values("", 2, 48, 24, t.enable),
        values("", 3, 72, 24, t.mute),
        values("", 4, 96, 24, t.solo),
        {Kind::NameText, "NAME", 5, 120, 112, t.name, false, -1, kCellText, kCellText, 1, true,
         nullptr},
        focusValues("PARAM", 6, 232, 128, t.focusMenu),
        values("LINK", 7, 360, 28, t.paramLink),
    }};
}

// The bank manager's detail tags of a sound table.
struct SoundTableTags {
    std::int32_t name;
    std::int32_t category;
    std::int32_t layers;
    std::int32_t isDrumKit;
    std::int32_t hasFX;
};

constexpr std::array<ColumnSpec, 6> soundColumns(const SoundTableTags& t) {
    return {{
        rowNumbers(Kind::RowFrom0, "#", 48.0f),
        bankNames("NAME", 1, 64, 192, t.name, 0),
        bankNames("CAT", 2, 192, 64, t.category, 1),
        {Kind::ValueText, "LAYERS", 3, 256, 64, t.layers, true, -1, kGrey, kGrey, 1, false,
         nullptr},
        bankNames("KIT", 4, 320, 32, t.isDrumKit, 1),
        bankNames("FX", 5, 352, 32, t.hasFX, 1),
    }};
}

// The layouts of those tables over their columns (which must outlive the layout).
constexpr TableLayout drumKitLayout(std::int32_t containerTag,
                                    std::span<const ColumnSpec> columns) {
    return {containerTag, columns, {}, -1, Rows::DrumKeys};
}
constexpr TableLayout layerLayout(std::int32_t containerTag, std::span<const ColumnSpec> columns) {
    return {containerTag, columns, {1, 8, 64}, 6, Rows::Layers};
}
constexpr TableLayout soundLayout(std::int32_t containerTag, std::span<const ColumnSpec> columns) {
    return {containerTag, columns, {}, -1, Rows::Fixed, 128};
}

// The table paired with a container tag in a product's list (null: none).
inline nTable* tableOf(std::span<const std::pair<std::int32_t, nTable*>> tables,
                       std::int32_t containerTag) {
    for (const auto& [tag, table] : tables)
        if (tag == containerTag) return table;
    return nullptr;
}

}  // namespace pagetables
