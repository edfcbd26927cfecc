/*
 * Matches remembered port names to the current list, by exact spelling first and then by stem and
 * nearest position. matchMidiPorts settles all exact names before it lets findMidiPort place the
 * rest, and the taken marks keep those from claiming a port twice.
 */
#include "platform/MidiPortNames.h"

#include <algorithm>
#include <climits>

namespace platform {

namespace {

constexpr std::size_t kMaxPositionDigits = 9;  // fits a 32-bit count

std::uint32_t distance(std::uint32_t a, std::uint32_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

std::optional<MidiPortNamePosition> splitMidiPortPosition(std::string_view name) {
    std::size_t digits = 0;
    while (digits < name.size() && name[name.size() - 1 - digits] >= '0' &&
           name[name.size() - 1 - digits] <= '9')
        ++digits;
    // A name of digits alone is refused before the space test, whose index would wrap below zero
    // for it.
    if (digits == 0 || digits > kMaxPositionDigits || digits == name.size() ||
        name[name.size() - 1 - digits] != ' ')
        return std::nullopt;
    MidiPortNamePosition parts;
    // The stem is a view into the caller's characters and is valid only as long as they are.
    parts.stem = name.substr(0, name.size() - 1 - digits);
    for (std::size_t i = name.size() - digits; i < name.size(); ++i)
        parts.position = parts.position * 10 + static_cast<std::uint32_t>(name[i] - '0');
    return parts;
}

std::int32_t findMidiPort(std::span<const std::string> names, std::string_view wanted,
                          const std::vector<bool>& taken) {
    const std::size_t count = std::min<std::size_t>(names.size(), INT32_MAX);
    for (std::size_t i = 0; i < count; ++i)
        if (names[i] == wanted) return static_cast<std::int32_t>(i);
    const std::optional<MidiPortNamePosition> remembered = splitMidiPortPosition(wanted);
    if (!remembered) return -1;
    std::int32_t best = -1;
    std::uint32_t bestDistance = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i < taken.size() && taken[i]) continue;
        const std::optional<MidiPortNamePosition> listed = splitMidiPortPosition(names[i]);
        if (!listed || listed->stem != remembered->stem) continue;
        const std::uint32_t d = distance(listed->position, remembered->position);
        // Strictly less keeps the earlier port on a tie: for remembered position 2, listed 1 and 3
        // are both 1 away, and whichever comes first stays.
        if (best < 0 || d < bestDistance) {
            best = static_cast<std::int32_t>(i);
            bestDistance = d;
        }
    }
    return best;
}

std::vector<std::int32_t> matchMidiPorts(std::span<const std::string> names,
                                         std::span<const std::string> wanted) {
    std::vector<std::int32_t> found(wanted.size(), -1);
    std::vector<bool> taken(names.size(), false);
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        for (std::size_t i = 0; i < names.size() && i <= INT32_MAX; ++i) {
            if (names[i] != wanted[w]) continue;
            if (found[w] < 0) found[w] = static_cast<std::int32_t>(i);
            // Marks every port of this spelling, duplicates included, so the second pass gives
            // none of them to a moved port.
            taken[i] = true;
        }
    }
    // With ports "VexaRack 1", "VexaRack 2" and wanted "VexaRack 0", "VexaRack 1", the first pass
    // gave index 0 to the second name; here the first name passes over it and gets index 1.
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        if (found[w] >= 0) continue;
        found[w] = findMidiPort(names, wanted[w], taken);
        if (found[w] >= 0) taken[static_cast<std::size_t>(found[w])] = true;
    }
    return found;
}

}  // namespace platform
