#pragma once
// Layer wave codes in the undo history. The history keeps one float per entry, and a 32-bit wave
// code does not fit into a float as a number (nor may it ride in one as a bit pattern: some codes
// are NaN patterns, which floating-point code is free to change). So every code that enters the
// history is kept here once, and the entry holds the code's index, which a float represents
// exactly. The table only grows; it holds one entry per distinct code ever undone, a few hundred
// at most in practice, and refuses new codes once the float can no longer count them.

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class WaveCodeTokens {
public:
    // Floats hold every integer below 2^24 exactly.
    static constexpr std::size_t kMaxCodes = std::size_t{1} << 24;

    // The token standing for `code`, or nothing when the table is full.
    std::optional<float> tokenFor(std::uint32_t code);
    // The code a token stands for, or nothing for a value that is no token of this table.
    std::optional<std::uint32_t> codeFor(float token) const;

private:
    mutable std::mutex lock_;
    std::vector<std::uint32_t> codes_;
    std::unordered_map<std::uint32_t, std::uint32_t> indexOf_;
};
