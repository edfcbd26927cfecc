#pragma once
// Helpers both products use to build their device-parameter tables.

#include <cstdint>
#include <span>
#include <string>

#include "core/ParamInfo.h"

// Number of drum keys of a drum kit; key 1 sounds B of octave 1.
inline constexpr std::int32_t kDrumKeyCount = 64;

// The normalised default of a row: (default - min) / d for continuous and two-state rows,
// (default - min) / (d + 1) for integer rows (d = max - min), clamped to 0..1. The product
// tables only have these three kinds; any other kind answers 0.
float tableNormalizedDefault(const ParamInfo& row);

// Note name of drum key 1-64: key 1 is "B1", each further key a semitone higher ("C2", "C#2",
// ... key 64 "D7"). "" outside 1..64.
std::string drumKeyNoteName(std::int32_t key);

// A group (1-based; 0 none) by the identifier's prefix: the first rule whose prefix starts the
// identifier gives its group, plus the number after the prefix when the rule is numbered
// ("kLayer12Vol" after "kLayer" -> 12).
struct IdentifierGroupRule {
    const char* prefix;
    std::int32_t group;
    bool numbered = false;
};
std::int32_t groupForIdentifier(const char* identifier, std::span<const IdentifierGroupRule> rules);

// Fills each row's normalised default (tableNormalizedDefault) and group (by its identifier).
void fillComputedColumns(std::span<ParamInfo> rows, const char* (*identifierOf)(std::int32_t id),
                         std::span<const IdentifierGroupRule> rules);

// One row as described: identifier (or the column suffix of a repeated block), name (or the text
// after "Part n ", "Drum Key <note> ", "Layer n "), unit text, range, default plain value, kind.
// Two-state rows keep their two state names in the unit.
struct ParamRowSpec {
    const char* identifier;
    const char* name;
    const char* unit;
    float min;
    float max;
    float value;
    std::int32_t kind;
};

// The columns of a sound layer, the same on every product of the family (column 0's default is
// the layer's number, given by the table builder).
inline constexpr std::int32_t kLayerParamColumnCount = 112;
std::span<const ParamRowSpec> layerParamColumns();

// Appends rows in id order to a table of rows.size() rows with one identifier text per row.
class ParamTableBuilder {
public:
    ParamTableBuilder(std::span<ParamInfo> rows, std::span<std::string> identifiers)
        : rows_(rows), identifiers_(identifiers) {}

    void add(const ParamRowSpec& def, std::string identifier, const std::string& name, float value);
    void addFixed(std::span<const ParamRowSpec> defs);
    // The columns of one block group: identifier prefix + column suffix, name prefix + column
    // text; column 0 takes `firstColumnValue` as its default.
    void addGroup(std::span<const ParamRowSpec> columns, const std::string& identifierPrefix,
                  const std::string& namePrefix, float firstColumnValue);
    // `count` rows numbered from 1: identifier + n, name + " " + n.
    void addNumbered(const ParamRowSpec& def, std::int32_t count);
    // Rows added so far.
    std::size_t size() const { return next_; }

private:
    std::span<ParamInfo> rows_;
    std::span<std::string> identifiers_;
    std::size_t next_ = 0;
};
