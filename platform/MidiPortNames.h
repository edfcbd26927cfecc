#pragma once
// Finding a remembered port in a port list. On the multimedia API (Windows) each listed name ends
// in the port's place in the list ("VexaRack 0"), so a device that another one now precedes is
// listed under a new name ("VexaRack 1"). A remembered name is found by its exact spelling first;
// only when no port has it is it looked for by its name without the trailing position: among the
// ports of the same stem, the one whose position is nearest the remembered one. Names of other
// systems may end in digits too (ALSA and JACK numbers); they only ever meet ports of the very
// same stem, and an exact name always wins.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A name split at its trailing position: "<stem> <digits>". Nothing when the name does not end
// in a space and one to nine digits.
struct MidiPortNamePosition {
    std::string_view stem;
    std::uint32_t position = 0;
};
std::optional<MidiPortNamePosition> splitMidiPortPosition(std::string_view name);

// The index in names (the port list, in order) of the remembered port: the first port of that
// exact name; otherwise the port of the same stem whose position is nearest the remembered
// one's (the earlier in the list when two are as near), passing over the ports taken marks
// (taken may be shorter than names). -1 when there is neither.
std::int32_t findMidiPort(std::span<const std::string> names, std::string_view wanted,
                          const std::vector<bool>& taken = {});

// For several remembered names (a program's saved ports): the index in names of each one's port,
// -1 for none. A name a port has exactly gets the first such port; each other name gets its
// nearest port of the same stem that no remembered name has exactly and no earlier name got, so
// a port that moved never takes the place of one that is still there.
std::vector<std::int32_t> matchMidiPorts(std::span<const std::string> names,
                                         std::span<const std::string> wanted);

}  // namespace platform
