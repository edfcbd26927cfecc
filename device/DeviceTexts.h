#pragma once
// Value texts and name look-ups that both products' display texts use: note names, the FX bus
// names, the pitch-bend range lists, and sound and wave names from the products' JSON resources.

#include <cjson/cJSON.h>

#include <cstdint>
#include <optional>
#include <string>

// Note name of a MIDI note number with its octave, counted from -1 (21 "A0", 60 "C4", 108
// "C8"); notes below 0 continue the same scale (-1 "B-2").
std::string noteName(std::int32_t note);

// The text of value `n` of layer column `column` (0-111 of the layer table both products share)
// where the column has one of its own: the trigger controller "CC" and the number, the key
// columns a note name; nothing for any other column.
std::optional<std::string> layerColumnText(std::int32_t column, std::int32_t n);

// Name of FX bus `bus` taken modulo 6: short "Ins", "Chor", "Rev L", "Rev M", "Rev W", "Dry";
// long "Insert", "Chorus", "Light Reverb", "Medium Reverb", "Wet Reverb", "Dry".
const char* fxBusName(std::int32_t bus, bool shortForm);

// The pitch-bend range lists of 25 texts. The down list: "12 DOWN" ... "1 DOWN", "OFF", "1 UP"
// ... "12 UP"; the up list the same with UP and DOWN swapped. Entry `index` of the list, or null
// when the index lies outside 0-24 (callers compute it from a device value and decide what such
// a value shows).
const char* pitchBendRangeText(bool upList, std::int32_t index);

// Name of sound `program` of factory bank `bank` in the factory-banks tree: a top-level member
// whose name's first run of digits reads as the bank ("ROM004" is bank 4, "EXP024-WORLD" bank 24)
// holds members named after the sounds whose value is the program number, or an object whose
// first member is. "" when nothing matches or the tree is null.
std::string factoryProgramName(const cJSON* factoryBanks, std::int32_t bank, std::int32_t program);

// Name of the first wave in the waves tree (set -> category -> wave name: number) whose number
// is waveLo + waveHi * 65536; "" when none is or the tree is null.
std::string findWaveName(const cJSON* waves, std::int32_t waveLo, std::int32_t waveHi);
