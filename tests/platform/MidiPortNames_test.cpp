// Finding a remembered port in a port list: its exact name first, then, for a name that ends in
// the multimedia API's position, the port of the same stem at the nearest position.

#include "platform/MidiPortNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::findMidiPort;
using platform::matchMidiPorts;
using Names = std::vector<std::string>;

TEST(MidiPortNames, ARememberedPortIsFoundByItsNameOrAtTheNearestPositionOfItsStem) {
    struct Case {
        const char* why;
        Names names;
        std::string wanted;
        std::int32_t found;
    };
    const Case cases[] = {
        {"the exact name", {"Other 0", "VexaRack 1"}, "VexaRack 1", 1},
        {"another device came first", {"Other 0", "VexaRack 1"}, "VexaRack 0", 1},
        {"one before it went", {"VexaRack 0", "Other 1"}, "VexaRack 1", 0},
        {"the nearest of two alike", {"VexaRack 0", "A 1", "B 2", "VexaRack 3"}, "VexaRack 2", 3},
        {"as near both ways: the earlier", {"VexaRack 1", "A 2", "VexaRack 3"}, "VexaRack 2", 0},
        {"the exact name wins over a nearer stem", {"VexaRack 2", "VexaRack 5"}, "VexaRack 5", 1},
        {"the first of two exact names", {"X 1", "X 1"}, "X 1", 0},
        {"a stem that only begins alike", {"VexaRack2 1", "VexaRack X 1"}, "VexaRack 0", -1},
        {"a stem longer by a word", {"Big VexaRack 1"}, "VexaRack 0", -1},
        {"letter case differs", {"vexarack 1"}, "VexaRack 0", -1},
        {"a listed name without position", {"VexaRack", "VexaRack1"}, "VexaRack 0", -1},
        {"a remembered name without position", {"VexaRack 0"}, "VexaRack", -1},
        {"digits not after a space", {"VexaRack 1"}, "VexaRack_0", -1},
        {"ALSA's client:port numbers", {"Synth:Synth MIDI 1 24:0"}, "Synth:Synth MIDI 1 20:0", -1},
        {"JACK's port numbers, same stem",
         {"a2j:Synth (capture): MIDI 2"},
         "a2j:Synth (capture): MIDI 1",
         0},
        {"JACK's port numbers, other stem", {"system:midi_capture_2"}, "system:midi_capture_1", -1},
        {"ten digits are no position", {"VexaRack 1"}, "VexaRack 9999999999", -1},
        {"nine digits are", {"VexaRack 1"}, "VexaRack 999999999", 0},
        {"an empty list", {}, "VexaRack 0", -1},
        {"an empty name", {"VexaRack 0"}, "", -1},
        {"a bare position", {" 3", "VexaRack 0"}, " 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(findMidiPort(c.names, c.wanted), c.found);
    }
}

TEST(MidiPortNames, PortsTakenArePassedOverButNotForAnExactName) {
    const Names names{"VexaRack 0", "VexaRack 2", "VexaRack 4"};
    EXPECT_EQ(findMidiPort(names, "VexaRack 1", {true}), 1);
    EXPECT_EQ(findMidiPort(names, "VexaRack 1", {true, true}), 2);
    EXPECT_EQ(findMidiPort(names, "VexaRack 1", {true, true, true}), -1);
    EXPECT_EQ(findMidiPort(names, "VexaRack 2", {true, true, true}), 1);
}

// A program's saved ports: a name still listed keeps its port; the others share out what is left.
TEST(MidiPortNames, SeveralRememberedNamesNeverShareAPortAndExactNamesComeFirst) {
    struct Case {
        const char* why;
        Names names;
        Names wanted;
        std::vector<std::int32_t> found;
    };
    const Case cases[] = {
        {"both exact", {"A 0", "B 1"}, {"B 1", "A 0"}, {1, 0}},
        {"both moved by one", {"New 0", "A 1", "B 2"}, {"A 0", "B 1"}, {1, 2}},
        // Two devices alike; the one listed at 1 is there, so the other goes to 2, though 1 is
        // nearer to where it was.
        {"an exact name keeps its port", {"New 0", "X 1", "X 2"}, {"X 0", "X 1"}, {2, 1}},
        {"the earlier name takes the nearer port", {"X 1", "X 2"}, {"X 0", "X 3"}, {0, 1}},
        {"more names than ports", {"X 1"}, {"X 0", "X 2"}, {0, -1}},
        {"a name twice", {"X 1"}, {"X 1", "X 1"}, {0, 0}},
        {"nothing listed", {}, {"X 0"}, {-1}},
        {"nothing remembered", {"X 0"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(matchMidiPorts(c.names, c.wanted), c.found);
    }
}

}  // namespace
