// The standalone host without a display: scripted ports, a recording plug, a private settings
// store and a clock the tests drive by hand.

#include "standalone/StandaloneMIDI.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "StandaloneTestSupport.h"
#include "core/Alerts.h"
#include "support/TestEnvironment.h"

namespace {

using namespace satest;
using standalone::portDisplayName;
using standalone::PortListEntry;
using standalone::StandaloneMIDI;
using standalone::StartResult;
using testsupport::MidiBytes;
using Alert = std::pair<std::string, std::string>;

constexpr const char* kCaption = "Qorvane Tobrace";

std::vector<PortListEntry> rows(const std::vector<std::pair<const char*, bool>>& list) {
    std::vector<PortListEntry> out;
    for (const auto& [name, open] : list)
        out.push_back({name, open, static_cast<std::int32_t>(out.size())});
    return out;
}

// ---- Display names ----------------------------------------------------------------------------

TEST(PortDisplayName, NumbersRepeatedNamesAndKeepsThemWithin31Bytes) {
    const std::string x = "X";
    const std::string long30(30, 'L');  // longer than the room the number leaves
    std::vector<std::string> names{x, x, x};
    EXPECT_EQ(portDisplayName(names, 0), "X");
    EXPECT_EQ(portDisplayName(names, 1), "X (2)");
    EXPECT_EQ(portDisplayName(names, 2), "X (3)");
    EXPECT_EQ(portDisplayName(names, 3), "");  // past the list

    std::vector<std::string> many(101, long30);
    many.insert(many.begin() + 1, "other");  // other names do not count
    EXPECT_EQ(portDisplayName(many, 0), long30);
    EXPECT_EQ(portDisplayName(many, 2), std::string(27, 'L') + " (2)");
    EXPECT_EQ(portDisplayName(many, 9), std::string(27, 'L') + " (9)");
    EXPECT_EQ(portDisplayName(many, 10), std::string(26, 'L') + " (10)");
    EXPECT_EQ(portDisplayName(many, 99), std::string(26, 'L') + " (99)");
    EXPECT_EQ(portDisplayName(many, 100), long30);  // the 100th keeps its name
    for (std::size_t i = 0; i < many.size(); ++i)
        if (i < 100) {
            EXPECT_LE(portDisplayName(many, i).size(), 31u) << i;
        }
}

// ---- Synchronising the port lists -------------------------------------------------------------

class PortSyncTest : public HostTest {
protected:
    // A controller message for the port at `place` reaches the destination opened as `name` and
    // no other; a note from the source opened as `name` comes in marked with `place`.
    void checkPortAt(std::size_t place, const std::string& name) {
        const std::size_t sent = midi.sent(name).size();
        ++note;
        VstMidiEvent edit{};
        edit.type = kVstMidiType;
        edit.byteSize = sizeof edit;
        edit.midiData[0] = static_cast<char>(0xB0);
        edit.midiData[1] = 0x07;
        edit.midiData[2] = static_cast<char>(note);
        edit.reserved1 = static_cast<char>(place);
        VstEvents events{};
        events.numEvents = 1;
        vstEventSlot(&events, 0) = reinterpret_cast<VstEvent*>(&edit);
        EXPECT_EQ(host->sendEvents(&events), 1);
        const auto reached = midi.sent(name);
        ASSERT_EQ(reached.size(), sent + 1) << "the edit for place " << place << " missed " << name;
        EXPECT_EQ(reached.back(), (MidiBytes{0xB0, 0x07, note}));
        ASSERT_TRUE(midi.deliver(name, {0x90, 0x40, note}));
        advance(1);
        ASSERT_FALSE(record.events.empty());
        EXPECT_EQ(record.events.back().port, static_cast<std::int64_t>(place)) << name;
    }

    std::uint8_t note = 0;
};

TEST_F(PortSyncTest, StartOpensTheSavedDefaultsOfEachDirection) {
    midi.setSources({"A", "B", "C"});
    midi.setDestinations({"Y", "Z"});
    setStoredDefaults(R"({"inputs":["B","Z"],"outputs":["Y"]})");
    start();
    EXPECT_EQ(host->portList(true), rows({{"A", false}, {"B", true}, {"C", false}}));
    EXPECT_EQ(host->portList(false), rows({{"Y", true}, {"Z", false}}));
    EXPECT_EQ(midi.openCount("B"), 1);
    EXPECT_EQ(midi.openCount("Y"), 1);
    EXPECT_EQ(midi.openCount("Z"), 0);  // an input's name does not open an output
    // The first pair, which lists the ports, carries the program's client name; every port has
    // an object of its own under the port layer's names, the first port too (only the Windows
    // API, where clients have no names, lets the listing object stand for port 0).
    EXPECT_EQ(ports->clientNames,
              (std::vector<std::string>{"Qorvane Tobrace client", "Qorvane Tobrace client",
                                        "RtMidi Input Client", "RtMidi Input Client",
                                        "RtMidi Input Client", "RtMidi Output Client",
                                        "RtMidi Output Client"}));
    EXPECT_TRUE(takeAlerts().empty());
}

// The system lists the program's own ports too; ticking one would feed its output into its own
// input. They are left out of both lists, rows keep the system's positions, and neither a saved
// default nor a request opens one.
TEST_F(PortSyncTest, TheProgramsOwnPortsAreNeitherListedNorOpened) {
    midi.setSources({"A", "Own out", "B"});
    midi.setDestinations({"Own in", "Y"});
    setStoredDefaults(R"({"inputs":["Own out","B"],"outputs":["Own in"]})");
    host = makeHost();
    ports->ownNames = {"Own out", "Own in"};
    ASSERT_EQ(host->init(), standalone::StartResult::Running);
    EXPECT_EQ(host->portList(true), (std::vector<PortListEntry>{{"A", false, 0}, {"B", true, 2}}));
    EXPECT_EQ(host->portList(false), (std::vector<PortListEntry>{{"Y", false, 1}}));
    EXPECT_EQ(midi.openCount("Own out"), 0);
    EXPECT_EQ(midi.openCount("Own in"), 0);

    // A row's system position opens its port; an own port's position opens nothing.
    ASSERT_TRUE(host->requestPort(false, 1, "Y", true));
    ASSERT_TRUE(host->requestPort(true, 1, "Own out", true));
    advance(1);
    EXPECT_EQ(midi.openCount("Y"), 1);
    EXPECT_EQ(midi.openCount("Own out"), 0);
    EXPECT_EQ(host->portList(false), (std::vector<PortListEntry>{{"Y", true, 1}}));
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PortSyncTest, ADefaultSavedUnderANumberedNameOpensNothing) {
    midi.setSources({"X", "X"});
    setStoredDefaults(R"j({"inputs":["X (2)"]})j");
    start();
    EXPECT_EQ(host->portList(true), rows({{"X", false}, {"X (2)", false}}));
    EXPECT_EQ(midi.openCount("X"), 0);
}

TEST_F(PortSyncTest, UnpluggingTheMiddleInputDeletesOnlyItsObject) {
    midi.setSources({"A", "B", "C"});
    setStoredDefaults(R"({"inputs":["A","C"]})");
    start();
    ASSERT_EQ(host->portList(true), rows({{"A", true}, {"B", false}, {"C", true}}));
    EXPECT_FALSE(host->takePortsChanged());

    midi.setSources({"A", "C"});
    advancePastPortPoll();
    EXPECT_EQ(host->portList(true), rows({{"A", true}, {"C", true}}));
    EXPECT_TRUE(host->takePortsChanged());
    EXPECT_FALSE(host->takePortsChanged());
    // Object 1 is C's now: closing port 1 closes C and leaves A open.
    ASSERT_TRUE(host->requestPort(true, 1, "C", false));
    advance(1);
    EXPECT_EQ(midi.openCount("C"), 0);
    EXPECT_EQ(midi.openCount("A"), 1);
    EXPECT_EQ(host->portList(true), rows({{"A", true}, {"C", false}}));
    // Input from A still arrives as port 0.
    midi.deliver("A", {0x90, 0x40, 0x7F});
    advance(1);
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0].port, 0);
}

TEST_F(PortSyncTest, PortsThatComeLaterAreListedAndTheMainLoopIsWoken) {
    start();
    EXPECT_TRUE(host->portList(false).empty());
    ASSERT_GE(host->portsChangedFd(), 0);
    pollfd watch{static_cast<int>(host->portsChangedFd()), POLLIN, 0};
    EXPECT_EQ(::poll(&watch, 1, 0), 0);

    midi.setDestinations({"Y"});
    setStoredDefaults(R"({"outputs":["Y"]})");
    advancePastPortPoll();
    EXPECT_EQ(::poll(&watch, 1, 0), 1);
    EXPECT_TRUE(host->takePortsChanged());
    EXPECT_EQ(::poll(&watch, 1, 0), 0);
    // A port that appears later opens as a saved default too.
    EXPECT_EQ(host->portList(false), rows({{"Y", true}}));
}

// A click acts on the port its row names, wherever the system lists it now; a row whose port has
// gone since the dialog was filled opens nothing, saves nothing, and the rows are made again
// from the system's list. Each case clicks a row the dialog showed before the list changed.
TEST_F(PortSyncTest, AClickActsOnThePortItsRowNamesOrRelistsWhenThatPortIsGone) {
    struct Case {
        const char* what;
        std::vector<std::string> before, now;
        std::int32_t row;
        const char* name;
        bool queued;
        std::vector<std::pair<const char*, bool>> rows;  // after the click's tick
        const char* saved;
    };
    const Case cases[] = {
        {"swapped for another at the same count",
         {"A", "B"},
         {"A", "C"},
         1,
         "B",
         false,
         {{"A", false}, {"C", false}},
         "{}"},
        {"its place now names another port",
         {"Old 0", "Syn 1"},
         {"New 0", "Syn 1"},
         0,
         "Old 0",
         false,
         {{"New 0", false}, {"Syn 1", false}},
         "{}"},
        {"moved down by a port that left",
         {"A", "B"},
         {"B"},
         1,
         "B",
         true,
         {{"B", true}},
         R"({"inputs":["B"]})"},
        {"a row past the list", {"A"}, {"A"}, 7, "A", true, {{"A", true}}, R"({"inputs":["A"]})"},
        {"gone, and nothing at its place", {"A", "B"}, {"A"}, 1, "B", false, {{"A", false}}, "{}"},
        {"its place now names a port whose name begins its own",
         {"USB MIDI"},
         {"USB", "USB MIDI"},
         0,
         "USB MIDI",
         true,
         {{"USB", false}, {"USB MIDI", true}},
         R"({"inputs":["USB MIDI"]})"},
        {"its place now names a port whose name is its own less a digit",
         {"midi_capture_10"},
         {"midi_capture_1", "midi_capture_10"},
         0,
         "midi_capture_10",
         true,
         {{"midi_capture_1", false}, {"midi_capture_10", true}},
         R"({"inputs":["midi_capture_10"]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        setStoredDefaults("{}");
        midi.setSources(c.before);
        start();
        takeAlerts();
        host->takePortsChanged();
        midi.setSources(c.now);  // not looked at yet: the dialog shows the rows of before
        EXPECT_EQ(host->requestPort(true, c.row, c.name, true), c.queued);
        EXPECT_EQ(storedDefaults(), c.saved);
        advance(1);
        EXPECT_EQ(host->portList(true), rows(c.rows));
        EXPECT_TRUE(host->takePortsChanged()) << "the dialog is not refilled";
        for (const std::string& name : c.now)
            if (name != c.name) {
                EXPECT_EQ(midi.openCount(name), 0) << name;
            }
        EXPECT_TRUE(takeAlerts().empty());
    }
}

TEST_F(PortSyncTest, ARepeatedLongNameCanBeTickedUnderItsDisplayName) {
    const std::string name(40, 'n');
    midi.setSources({name, name});
    start();
    const auto list = host->portList(true);
    ASSERT_EQ(list.size(), 2u);
    ASSERT_EQ(list[1].name, std::string(27, 'n') + " (2)");
    ASSERT_TRUE(host->requestPort(true, 1, list[1].name, true));
    advance(1);
    EXPECT_TRUE(host->portList(true)[1].open);
    EXPECT_FALSE(host->portList(true)[0].open);
}

TEST_F(PortSyncTest, APortObjectThatCannotBeMadeEndsTheWalkAndIsTriedAgainLater) {
    midi.setSources({"A", "B", "C"});
    host = makeHost();
    ports->failInputsFrom = 3;  // the listing object and ports 0 and 1's, then none
    ASSERT_EQ(host->init(), StartResult::Running);
    EXPECT_EQ(host->portList(true), rows({{"A", false}, {"B", false}}));
    for (int look = 0; look < 3; ++look) advancePastPortPoll();
    // Said once, not at every look.
    EXPECT_EQ(takeAlerts(), (std::vector<Alert>{{kCaption, "Fake MIDI: no MIDI system."}}));

    {
        std::lock_guard guard(ports->lock);
        ports->failInputsFrom = -1;
    }
    advancePastPortPoll();
    EXPECT_EQ(host->portList(true), rows({{"A", false}, {"B", false}, {"C", false}}));
}

TEST_F(PortSyncTest, WithoutAMidiSystemTheHostRunsWithoutPortsAndSaysSoOnce) {
    midi.setSources({"A"});
    host = makeHost();
    ports->noSystem = true;
    ASSERT_EQ(host->init(), StartResult::Running);
    advance(3);
    EXPECT_TRUE(host->portList(true).empty());
    // No port is listed: a click (which no row offers) opens and saves nothing.
    EXPECT_FALSE(host->requestPort(true, 0, "A", true));
    EXPECT_EQ(storedDefaults(), "");
    advance(1);
    EXPECT_EQ(takeAlerts(), (std::vector<Alert>{{kCaption, "Fake MIDI: no MIDI system."}}));
    std::uint64_t before = record.samples;
    advance(10);
    EXPECT_EQ(record.samples - before, 441u);  // the plug's clock runs on
}

// The clock looks at the port lists every kPortPollMs: in between, a tick lists nothing.
TEST_F(PortSyncTest, TicksLookAtThePortListsOncePerIntervalAndTheClockRunsEveryTick) {
    constexpr std::uint64_t kPoll = StandaloneMIDI::kPortPollMs;
    midi.setSources({"A", "B"});
    midi.setDestinations({"Y"});
    setStoredDefaults(R"({"inputs":["A"]})");
    start();
    const int before = midi.listings();
    advance(kPoll - 1);
    EXPECT_EQ(midi.listings(), before) << "a look before the interval passed";
    advance(1);
    EXPECT_EQ(midi.listings(), before + 2) << "one listing per direction";
    advance(9 * kPoll);
    EXPECT_EQ(midi.listings(), before + 20);
    // The plug's clock and the inputs are served at every tick all the same.
    EXPECT_EQ(record.steps.size(), 10 * kPoll);
    ASSERT_TRUE(midi.deliver("A", {0x90, 0x40, 0x7F}));
    advance(1);
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0].port, 0);
}

TEST_F(PortSyncTest, PortsThatComeAndGoAreNoticedAtTheNextLook) {
    constexpr std::uint64_t kPoll = StandaloneMIDI::kPortPollMs;
    midi.setSources({"A"});
    setStoredDefaults(R"({"inputs":["B"]})");
    start();
    ASSERT_EQ(host->portList(true), rows({{"A", false}}));

    midi.setSources({"A", "B"});
    advance(kPoll - 1);
    EXPECT_EQ(host->portList(true), rows({{"A", false}}));
    EXPECT_FALSE(host->takePortsChanged());
    advance(1);
    EXPECT_EQ(host->portList(true), rows({{"A", false}, {"B", true}}));  // a default: opened
    EXPECT_TRUE(host->takePortsChanged());

    midi.setSources({"B"});
    advancePastPortPoll();
    EXPECT_EQ(host->portList(true), rows({{"B", true}}));
    EXPECT_TRUE(host->takePortsChanged());
    EXPECT_EQ(midi.openCount("B"), 1);

    // A click in the dialog does not wait for the next look.
    ASSERT_TRUE(host->requestPort(true, 0, "B", false));
    advance(1);
    EXPECT_EQ(midi.openCount("B"), 0);
    EXPECT_EQ(host->portList(true), rows({{"B", false}}));
}

// A port that leaves between the count of a list and the reading of its names (another program
// closing its client meanwhile) shortens the list; it is no error the user is told of. Each step
// where the program reads a list: the look at the lists, the dialog's request, the rows.
TEST_F(PortSyncTest, APortThatLeavesWhileTheListIsReadShortensItWithoutAnAlert) {
    midi.setSources({"A"});
    setStoredDefaults(R"({"inputs":["A"]})");
    start();
    ASSERT_EQ(host->portList(true), rows({{"A", true}}));
    ASSERT_TRUE(takeAlerts().empty());

    // The look finds a new port, which is gone again when the names are read.
    midi.setSources({"A", "B", "C"});
    midi.dropAfterNextCount("C");
    advancePastPortPoll();
    EXPECT_EQ(host->portList(true), rows({{"A", true}, {"B", false}}));
    EXPECT_TRUE(takeAlerts().empty());

    // A click on a row whose port leaves while the request is looked at.
    ASSERT_TRUE(host->requestPort(true, 1, "B", true));
    midi.dropAfterNextCount("B");
    advance(1);
    EXPECT_EQ(midi.openCount("B"), 0);
    EXPECT_EQ(midi.openCount("A"), 1);
    EXPECT_TRUE(takeAlerts().empty());
    advancePastPortPoll();
    EXPECT_EQ(host->portList(true), rows({{"A", true}}));
    EXPECT_TRUE(takeAlerts().empty());
}

// Unplugging the only interface and plugging it back: the port's object goes with it, and the
// port that comes back gets a new one under the port layer's name, not the listing object.
TEST_F(PortSyncTest, APortUnpluggedAndPluggedBackGetsANewObjectAndReopens) {
    midi.setSources({"A"});
    setStoredDefaults(R"({"inputs":["A"]})");
    start();
    ASSERT_EQ(host->portList(true), rows({{"A", true}}));

    midi.setSources({});
    advancePastPortPoll();
    EXPECT_TRUE(host->portList(true).empty());
    EXPECT_EQ(midi.openCount("A"), 0);

    midi.setSources({"A"});
    advancePastPortPoll();
    EXPECT_EQ(host->portList(true), rows({{"A", true}}));
    EXPECT_EQ(midi.openCount("A"), 1);
    midi.deliver("A", {0x90, 0x40, 0x7F});
    advance(1);
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0].port, 0);
    std::vector<std::string> inputs;
    for (const std::string& name : ports->clientNames)
        if (name != "RtMidi Output Client") inputs.push_back(name);
    EXPECT_EQ(inputs, (std::vector<std::string>{"Qorvane Tobrace client", "Qorvane Tobrace client",
                                                "RtMidi Input Client", "RtMidi Input Client"}));
    EXPECT_TRUE(takeAlerts().empty());
}

// On the multimedia API a port's name ends in its place in the list: a device listed before the
// synthesizer's moves it to "Syn 1". The saved "Syn 0" opens it at its new place at the start,
// and the saved text is not rewritten; an open port that moves while the program runs stays open
// as it is. Unticking the port forgets the name that found it.
TEST_F(PortSyncTest, ASavedPortThatAnotherDeviceNowPrecedesOpensAtItsNewPlace) {
    midi.setSources({"Other 0", "Syn 1"});
    midi.setDestinations({"Other 0", "Syn 1", "Syn 2"});
    const std::string saved = R"({"inputs":["Syn 0"],"outputs":["Syn 0","Syn 2"]})";
    setStoredDefaults(saved);
    start();
    EXPECT_EQ(host->portList(true), rows({{"Other 0", false}, {"Syn 1", true}}));
    // "Syn 2" is still there under its name: it keeps its port, and "Syn 0" takes the other.
    EXPECT_EQ(host->portList(false), rows({{"Other 0", false}, {"Syn 1", true}, {"Syn 2", true}}));
    EXPECT_EQ(midi.openCount("Other 0"), 0);
    EXPECT_EQ(storedDefaults(), saved);

    // Unticked: the saved name that found the port goes with the shown one.
    ASSERT_TRUE(host->requestPort(true, 1, "Syn 1", false));
    advance(1);
    EXPECT_EQ(host->portList(true), rows({{"Other 0", false}, {"Syn 1", false}}));
    EXPECT_EQ(host->enumDefaultPorts(true), std::vector<std::string>{});
    EXPECT_EQ(host->enumDefaultPorts(false), (std::vector<std::string>{"Syn 0", "Syn 2"}));
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(PortSyncTest, AnOpenPortThatAnotherDeviceNowPrecedesStaysOpen) {
    midi.setSources({"Syn 0"});
    setStoredDefaults(R"({"inputs":["Syn 0"]})");
    start();
    ASSERT_EQ(host->portList(true), rows({{"Syn 0", true}}));

    // The scripted port object stays open on the name it was opened under: a reopening would
    // open "Syn 1".
    midi.setSources({"Other 0", "Syn 1"});
    advancePastPortPoll();
    EXPECT_EQ(host->portList(true), rows({{"Other 0", false}, {"Syn 1", true}}));
    EXPECT_EQ(midi.openCount("Syn 0"), 1);
    EXPECT_EQ(midi.openCount("Syn 1"), 0);
    EXPECT_EQ(midi.openCount("Other 0"), 0);
    midi.deliver("Syn 0", {0x90, 0x40, 0x7F});
    advance(1);
    ASSERT_EQ(record.events.size(), 1u);
    EXPECT_EQ(record.events[0].port, 1);
    EXPECT_TRUE(takeAlerts().empty());
}

// On the multimedia API a port's name ends in its place in the list, so it keeps its name only
// while the ports before it stay. The synthesizer's pair of ports (a source and a destination of
// the same name), ticked, while other devices come, go or are swapped for others: after each
// change both keep their objects, open on the ports they were opened on (never closed and opened
// again), the rows show the system's list with the synthesizer's ticked at its place, what the
// plug sends to that place reaches the synthesizer and what the synthesizer sends comes in from
// that place. A swap at the same count is seen while MIDI Setup is open.
TEST_F(PortSyncTest, TheSynthesizersPortsStayOpenWhileOtherDevicesComeGoOrAreSwapped) {
    struct Step {
        std::vector<std::string> ports;
        std::size_t synth;  // its place in the list
    };
    struct Case {
        const char* what;
        bool setupOpen;
        std::vector<Step> steps;  // the first is the list at the start
    };
    const Case cases[] = {
        {"a device before it comes and goes",
         false,
         {{{"Syn 0"}, 0}, {{"Other 0", "Syn 1"}, 1}, {{"Syn 0"}, 0}}},
        {"a device before it comes and goes, MIDI Setup open",
         true,
         {{{"Syn 0"}, 0}, {{"Other 0", "Syn 1"}, 1}, {{"Syn 0"}, 0}}},
        {"two before it go one by one",
         false,
         {{{"A 0", "B 1", "Syn 2"}, 2}, {{"B 0", "Syn 1"}, 1}, {{"Syn 0"}, 0}}},
        {"one after it goes, one before it comes",
         false,
         {{{"Syn 0", "A 1"}, 0}, {{"Syn 0"}, 0}, {{"B 0", "Syn 1"}, 1}}},
        {"the device before it swapped for another, MIDI Setup open",
         true,
         {{{"Old 0", "Syn 1"}, 1}, {{"New 0", "Syn 1"}, 1}}},
        {"the device before it swapped for one after it, MIDI Setup open",
         true,
         {{{"Old 0", "Syn 1"}, 1}, {{"Syn 0", "New 1"}, 0}}},
        {"names without a place: the device before it goes",
         false,
         {{{"Other", "Syn"}, 1}, {{"Syn"}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        const Step& first = c.steps.front();
        const std::string synth = first.ports[first.synth];  // the name it is opened under
        midi.setSources(first.ports);
        midi.setDestinations(first.ports);
        setStoredDefaults(R"({"inputs":[")" + synth + R"("],"outputs":[")" + synth + R"("]})");
        const int openings = midi.openings(synth);
        start();
        if (c.setupOpen) host->setPortListShown(true);
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const Step& step = c.steps[s];
            SCOPED_TRACE(s);
            midi.setSources(step.ports);
            midi.setDestinations(step.ports);
            advancePastPortPoll();
            std::vector<PortListEntry> shown;
            for (std::size_t i = 0; i < step.ports.size(); ++i)
                shown.push_back({step.ports[i], i == step.synth, static_cast<std::int32_t>(i)});
            EXPECT_EQ(host->portList(true), shown);
            EXPECT_EQ(host->portList(false), shown);
            EXPECT_EQ(midi.openCount(synth), 2) << "the synthesizer's pair is not open";
            EXPECT_EQ(midi.openings(synth), openings + 2) << "closed and opened again";
            for (const std::string& name : step.ports)
                if (name != synth) {
                    EXPECT_EQ(midi.openCount(name), 0) << name;
                }

            // An edit for the synthesizer's place reaches it; its answer comes in from there.
            ASSERT_NO_FATAL_FAILURE(checkPortAt(step.synth, synth));
        }
        EXPECT_TRUE(takeAlerts().empty());
    }
}

// Two units of one name, listed by the multimedia API as "Syn 0" and "Syn 1": a device that comes
// before both (or between them, or goes) renames them, and the second unit's old name may now
// name the first. Each port object follows its own unit: both stay open, neither is opened
// again, an edit for a unit's new place reaches that unit and its input comes in from there.
TEST_F(PortSyncTest, TwoUnitsOfOneNameKeepTheirOwnPortsWhenTheListShifts) {
    struct Case {
        const char* what;
        std::vector<std::string> before, now;
        std::size_t first, second;  // the units' places now
    };
    const Case cases[] = {
        {"a device before both comes", {"Syn 0", "Syn 1"}, {"Other 0", "Syn 1", "Syn 2"}, 1, 2},
        {"a device before both goes", {"Other 0", "Syn 1", "Syn 2"}, {"Syn 0", "Syn 1"}, 0, 1},
        {"a device between them comes", {"Syn 0", "Syn 1"}, {"Syn 0", "Other 1", "Syn 2"}, 0, 2},
        {"a device between them goes", {"Syn 0", "Other 1", "Syn 2"}, {"Syn 0", "Syn 1"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        std::vector<std::string> units;  // the names they are opened under
        for (const std::string& name : c.before)
            if (name.rfind("Syn ", 0) == 0) units.push_back(name);
        ASSERT_EQ(units.size(), 2u);
        midi.setSources(c.before);
        midi.setDestinations(c.before);
        const std::string both = R"([")" + units[0] + R"(",")" + units[1] + R"("])";
        setStoredDefaults(R"({"inputs":)" + both + R"(,"outputs":)" + both + "}");
        const int openings[] = {midi.openings(units[0]), midi.openings(units[1])};
        start();
        midi.setSources(c.now);
        midi.setDestinations(c.now);
        advancePastPortPoll();
        std::vector<PortListEntry> shown;
        for (std::size_t i = 0; i < c.now.size(); ++i)
            shown.push_back({c.now[i], i == c.first || i == c.second, static_cast<std::int32_t>(i)});
        EXPECT_EQ(host->portList(true), shown);
        EXPECT_EQ(host->portList(false), shown);
        for (std::size_t u = 0; u < 2; ++u) {
            EXPECT_EQ(midi.openCount(units[u]), 2) << units[u];
            EXPECT_EQ(midi.openings(units[u]), openings[u] + 2) << units[u] << " opened again";
        }
        ASSERT_NO_FATAL_FAILURE(checkPortAt(c.first, units[0]));
        ASSERT_NO_FATAL_FAILURE(checkPortAt(c.second, units[1]));
        EXPECT_TRUE(takeAlerts().empty());
    }
}

// ---- Requests and saved defaults ---------------------------------------------------------------

class PortRequestTest : public HostTest {};

TEST_F(PortRequestTest, TickUntickTickLeavesOneCopyAndOpensThePort) {
    midi.setSources({"A", "B"});
    midi.setDestinations({"Y"});
    start();
    ASSERT_TRUE(host->requestPort(true, 1, "B", true));
    ASSERT_TRUE(host->requestPort(true, 1, "B", false));
    ASSERT_TRUE(host->requestPort(true, 1, "B", true));
    ASSERT_TRUE(host->requestPort(false, 0, "Y", true));
    EXPECT_EQ(storedDefaults(), R"({"inputs":["B"],"outputs":["Y"]})");
    EXPECT_EQ(host->enumDefaultPorts(true), std::vector<std::string>{"B"});
    advance(1);
    EXPECT_EQ(host->portList(true), rows({{"A", false}, {"B", true}}));
    EXPECT_EQ(host->portList(false), rows({{"Y", true}}));
    EXPECT_TRUE(host->takePortsChanged());

    ASSERT_TRUE(host->requestPort(true, 1, "B", false));
    advance(1);
    EXPECT_EQ(midi.openCount("B"), 0);
    EXPECT_EQ(storedDefaults(), R"({"inputs":[],"outputs":["Y"]})");
}

TEST_F(PortRequestTest, StoredDefaultsThatAreNotUsableReadAsNone) {
    host = makeHost();
    struct Case {
        const char* why;
        std::string stored;
    };
    const std::vector<Case> cases{
        {"not JSON", "{\"inputs\":[\"A\""},
        {"not an object", "[\"A\"]"},
        {"not an array", R"({"inputs":"A"})"},
        {"longer than 8192 bytes", R"({"inputs":["A"],"pad":")" + std::string(8200, 'p') + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        setStoredDefaults(c.stored);
        EXPECT_TRUE(host->enumDefaultPorts(true).empty());
        host->addDefaultPort("B", true);
        EXPECT_EQ(storedDefaults(), R"({"inputs":["B"]})");
    }
    // Removing takes every copy and keeps the rest, the other direction included.
    setStoredDefaults(R"({"inputs":["A","B","A"],"outputs":["A"]})");
    host->removeDefaultPort("A", true);
    EXPECT_EQ(storedDefaults(), R"({"inputs":["B"],"outputs":["A"]})");
    // Nothing stored: removing writes nothing.
    ASSERT_TRUE(platform::SettingsStore::fromEnvironment().deleteValue(kKey, "defaultPorts"));
    host->removeDefaultPort("A", true);
    EXPECT_EQ(storedDefaults(), "");
}

TEST_F(PortRequestTest, AFullQueueRefusesTheSixteenthWithItsListsAlertAndStillSavesTheClick) {
    midi.setSources({"A"});
    midi.setDestinations({"Y"});
    start();
    struct Case {
        bool isInput;
        bool enable;  // what the sixteenth click asks
        const char* text;
        const char* savedAfter;
    };
    // The text is the list's (input: "enable", output: "disable"), whatever the click asked.
    const Case cases[] = {
        {true, true, "Error: could not process MIDI port enable request.", R"({"inputs":["A"]})"},
        {true, false, "Error: could not process MIDI port enable request.", R"({"inputs":[]})"},
        {false, true, "Error: could not process MIDI port disable request.",
         R"({"outputs":["Y"]})"},
        {false, false, "Error: could not process MIDI port disable request.", R"({"outputs":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.isInput ? "input " : "output ") + (c.enable ? "on" : "off"));
        const char* name = c.isInput ? "A" : "Y";
        setStoredDefaults("{}");
        // Fifteen clicks the other way wait in the queue, each changing the saved defaults as
        // it says (removing from an absent list writes nothing).
        for (int i = 0; i < 15; ++i)
            ASSERT_TRUE(host->requestPort(c.isInput, 0, name, !c.enable)) << i;
        EXPECT_EQ(storedDefaults(),
                  c.enable ? "{}" : (c.isInput ? R"({"inputs":["A"]})" : R"({"outputs":["Y"]})"));
        EXPECT_TRUE(takeAlerts().empty());
        // The sixteenth is refused with the list's alert, and saved all the same.
        EXPECT_FALSE(host->requestPort(c.isInput, 0, name, c.enable));
        EXPECT_EQ(storedDefaults(), c.savedAfter);
        EXPECT_EQ(takeAlerts(), (std::vector<Alert>{{kCaption, c.text}}));
        // The clock thread empties the queue: the port is as the fifteen left it. A click now
        // is taken again.
        advance(1);
        EXPECT_EQ(midi.openCount(name), c.enable ? 0 : 1);
        EXPECT_TRUE(host->requestPort(c.isInput, 0, name, c.enable));
        advance(1);
        EXPECT_EQ(midi.openCount(name), c.enable ? 1 : 0);
        EXPECT_TRUE(takeAlerts().empty());
    }
}

TEST(PortRequestQueue, HoldsFifteenInOrderAndNeverGrows) {
    standalone::PortRequestQueue queue;
    standalone::PortRequest out;
    EXPECT_FALSE(queue.pop(out));
    for (int round = 0; round < 3; ++round) {  // the ring wraps
        for (int i = 0; i < 15; ++i)
            ASSERT_TRUE(queue.push({i, "p" + std::to_string(i), i % 2 == 0}));
        EXPECT_FALSE(queue.push({99, "x", true}));
        for (int i = 0; i < 15; ++i) {
            ASSERT_TRUE(queue.pop(out));
            EXPECT_EQ(out.index, i);
            EXPECT_EQ(out.name, "p" + std::to_string(i));
            EXPECT_EQ(out.enable, i % 2 == 0);
        }
        EXPECT_FALSE(queue.pop(out));
    }
}

// ---- Input events -----------------------------------------------------------------------------

class InputEventTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        midi.setSources({"A", "B", "C"});
        setStoredDefaults(R"({"inputs":["A","B","C"]})");
        start();
        ASSERT_EQ(ports->inputs.size(), 4u);  // the listing object, then one for each port
    }
    // The input object of port i.
    PieceInput& portInput(std::size_t i) { return *ports->inputs.at(i + 1); }
};

TEST_F(InputEventTest, SysexInPiecesBecomesOneEventPerPortWithThePortIndex) {
    // Port 1 in three reads, ports 0 and 2 interleaved over two ticks.
    portInput(1).addRead({0xF0, 0x41, 0x10});
    portInput(1).addRead({0x01, 0x02});
    portInput(1).addRead({0x03, 0xF7});
    portInput(0).addRead({0xF0, 0x0A});
    portInput(2).addRead({0xF0, 0x2A});
    advance(1);
    portInput(0).addRead({0x0B, 0xF7});
    portInput(2).addRead({0x2B, 0x2C, 0xF7});
    advance(1);
    ASSERT_EQ(record.events.size(), 3u);
    const MidiBytes expected1{0xF0, 0x41, 0x10, 0x01, 0x02, 0x03, 0xF7};
    EXPECT_EQ(record.events[0].type, kVstSysExType);
    EXPECT_EQ(record.events[0].bytes, expected1);
    EXPECT_EQ(record.events[0].port, 1);
    EXPECT_EQ(record.events[1].bytes, (MidiBytes{0xF0, 0x0A, 0x0B, 0xF7}));
    EXPECT_EQ(record.events[1].port, 0);
    EXPECT_EQ(record.events[2].bytes, (MidiBytes{0xF0, 0x2A, 0x2B, 0x2C, 0xF7}));
    EXPECT_EQ(record.events[2].port, 2);
}

TEST_F(InputEventTest, ASysexThatNeverEndsIsDroppedAndCounted) {
    const std::size_t limit = platform::MidiInputLimits{}.maxMessageBytes;
    MidiBytes head(limit / 2, 0x11);
    head[0] = 0xF0;
    portInput(0).addRead(head);
    portInput(0).addRead(MidiBytes(limit / 2 + 10, 0x22));  // past the largest message
    portInput(0).addRead(MidiBytes(1000, 0x33));            // more of it, skipped
    portInput(0).addRead({0x33, 0xF7});                     // its end, skipped
    portInput(0).addRead({0x90, 0x40, 0x7F});
    // A status byte abandons an unfinished SysEx; a real-time byte does not.
    portInput(1).addRead({0xF0, 0x01});
    portInput(1).addRead({0xF8});
    portInput(1).addRead({0x02, 0xF7});
    portInput(1).addRead({0xF0, 0x05});
    portInput(1).addRead({0xB0, 0x07, 0x64});
    portInput(1).addRead({0x06, 0xF7});  // stray data after the abandoned message
    advance(1);
    ASSERT_EQ(record.events.size(), 4u);
    EXPECT_EQ(record.events[0].bytes, (MidiBytes{0x90, 0x40, 0x7F, 0x00}));
    EXPECT_EQ(record.events[1].bytes, (MidiBytes{0xF8, 0x00, 0x00, 0x00}));
    EXPECT_EQ(record.events[2].bytes, (MidiBytes{0xF0, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(record.events[3].bytes, (MidiBytes{0xB0, 0x07, 0x64, 0x00}));
    EXPECT_EQ(host->droppedInputMessages(), 2u);
}

TEST_F(InputEventTest, ShortMessagesCarryTheirPortAndNoteOffVelocity) {
    struct Case {
        const char* source;
        MidiBytes bytes;
        std::int64_t port;
        MidiBytes data;
        int noteOffVelocity;
    };
    const std::vector<Case> cases{
        {"C", {0x90, 0x40, 0x7F}, 2, {0x90, 0x40, 0x7F, 0x00}, 0},
        {"A", {0x85, 0x40, 0x33}, 0, {0x85, 0x40, 0x33, 0x00}, 0x33},
        {"B", {0xC3, 0x05}, 1, {0xC3, 0x05, 0x00, 0x00}, 0},
        {"B", {0xE0, 0x00, 0x40}, 1, {0xE0, 0x00, 0x40, 0x00}, 0},
    };
    for (const Case& c : cases) ASSERT_TRUE(midi.deliver(c.source, c.bytes));
    advance(1);
    ASSERT_EQ(record.events.size(), cases.size());
    // Polled port by port.
    const std::size_t order[] = {1, 2, 3, 0};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[order[i]];
        const ReceivedEvent& got = record.events[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(got.type, kVstMidiType);
        EXPECT_EQ(got.flags, 1);
        EXPECT_EQ(got.bytes, c.data);
        EXPECT_EQ(got.port, c.port);
        EXPECT_EQ(got.noteOffVelocity, c.noteOffVelocity);
    }
}

TEST_F(InputEventTest, TheEventListGoesToThePlugOnceItWasUsedEvenWhenEmpty) {
    advance(5);
    EXPECT_EQ(record.processEventsCalls, 0);  // nothing ever arrived
    midi.deliver("A", {0x90, 0x40, 0x7F});
    advance(3);
    EXPECT_EQ(record.processEventsCalls, 3);
    EXPECT_EQ(record.events.size(), 1u);
}

// ---- Outgoing events --------------------------------------------------------------------------

class SendEventsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        midi.setDestinations({"O0", "O1", "O2", "O3"});
        setStoredDefaults(R"({"outputs":["O0","O1","O2","O3"]})");
        start();
    }
    VstIntPtr send(std::vector<VstEvent*> list) {
        std::vector<unsigned char> block(sizeof(VstEvents) + list.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(block.data());
        events->numEvents = static_cast<VstInt32>(list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            vstEventSlot(events, static_cast<VstInt32>(i)) = list[i];
        return StandaloneMIDI::standaloneHostCallback(host->effect(), audioMasterProcessEvents, 0,
                                                      0, events, 0.0f);
    }
    static VstMidiEvent midiEvent(MidiBytes data, int port) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        for (std::size_t i = 0; i < data.size() && i < 4; ++i)
            event.midiData[i] = static_cast<char>(data[i]);
        event.reserved1 = static_cast<char>(port);
        return event;
    }
    static VstMidiSysexEvent sysexEvent(MidiBytes& bytes, VstIntPtr port) {
        VstMidiSysexEvent event{};
        event.type = kVstSysExType;
        event.byteSize = sizeof event;
        event.dumpBytes = static_cast<VstInt32>(bytes.size());
        event.sysexDump = reinterpret_cast<char*>(bytes.data());
        event.resvd1 = port;
        return event;
    }
    static VstEvent* as(void* event) { return static_cast<VstEvent*>(event); }
};

TEST_F(SendEventsTest, TheStatusByteSetsTheMessageLength) {
    struct Case {
        std::uint8_t status;
        std::size_t length;
    };
    const Case cases[] = {{0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xB5, 3}, {0xC0, 2},
                          {0xDF, 2}, {0xE0, 3}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2},
                          {0xF6, 1}, {0xF8, 1}, {0xFE, 1}, {0x40, 1}};
    for (const Case& c : cases) {
        VstMidiEvent event = midiEvent({c.status, 0x11, 0x22, 0x33}, 0);
        ASSERT_EQ(send({as(&event)}), 1);
        const auto sent = midi.sent("O0");
        ASSERT_FALSE(sent.empty());
        MidiBytes expected{c.status, 0x11, 0x22};
        expected.resize(c.length);
        EXPECT_EQ(sent.back(), expected) << std::hex << int(c.status);
    }
}

TEST_F(SendEventsTest, ThePortSelectsTheOutputs) {
    MidiBytes sysex{0xF0, 0x01, 0xF7};
    VstMidiSysexEvent toAll = sysexEvent(sysex, -1);
    VstMidiEvent toTwo = midiEvent({0x90, 0x40, 0x7F}, 2);
    VstMidiEvent toFive = midiEvent({0x90, 0x41, 0x7F}, 5);  // only four outputs
    VstMidiEvent toAllMidi = midiEvent({0xC0, 0x05}, -1);
    ASSERT_TRUE(host->requestPort(false, 3, "O3", false));
    advance(1);
    EXPECT_EQ(send({as(&toAll), as(&toTwo), as(&toFive), as(&toAllMidi)}), 1);
    const MidiBytes program{0xC0, 0x05};
    EXPECT_EQ(midi.sent("O0"), (std::vector<MidiBytes>{sysex, program}));
    EXPECT_EQ(midi.sent("O1"), (std::vector<MidiBytes>{sysex, program}));
    EXPECT_EQ(midi.sent("O2"), (std::vector<MidiBytes>{sysex, {0x90, 0x40, 0x7F}, program}));
    EXPECT_TRUE(midi.sent("O3").empty());  // closed
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(SendEventsTest, AFailedSendStopsTheListAndAnswersZero) {
    MidiBytes empty;
    VstMidiSysexEvent nothing = sysexEvent(empty, 1);
    VstMidiEvent after = midiEvent({0x90, 0x40, 0x7F}, 1);
    // An empty SysEx for an open port: stopped without an alert.
    EXPECT_EQ(send({as(&nothing), as(&after)}), 0);
    EXPECT_TRUE(midi.sent("O1").empty());
    EXPECT_TRUE(takeAlerts().empty());
    // For a port that is not there it is nothing to send.
    VstMidiSysexEvent nowhere = sysexEvent(empty, 9);
    EXPECT_EQ(send({as(&nowhere), as(&after)}), 1);
    EXPECT_EQ(midi.sent("O1").size(), 1u);

    // A port-layer error: an alert, the rest of the list dropped.
    midi.failNextCall(platform::MidiErrorType::DriverError, "Fake MIDI: the cable is out.");
    VstMidiEvent first = midiEvent({0x90, 0x40, 0x7F}, 0);
    VstMidiEvent second = midiEvent({0x90, 0x41, 0x7F}, 0);
    EXPECT_EQ(send({as(&first), as(&second)}), 0);
    EXPECT_TRUE(midi.sent("O0").empty());
    EXPECT_EQ(takeAlerts(), (std::vector<Alert>{{kCaption, "Fake MIDI: the cable is out."}}));
}

TEST_F(SendEventsTest, TheHostCallbackAnswersItsOwnOpcodes) {
    int resized = 0;
    AEffect* resizedFor = nullptr;
    host->setSizeWindowCallback([&](AEffect* effect) {
        ++resized;
        resizedFor = effect;
    });
    AEffect* effect = host->effect();
    EXPECT_EQ(StandaloneMIDI::standaloneHostCallback(effect, audioMasterVersion, 0, 0, nullptr, 0),
              2048);
    EXPECT_EQ(
        StandaloneMIDI::standaloneHostCallback(effect, audioMasterSizeWindow, 100, 50, nullptr, 0),
        0);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(resizedFor, effect);
    for (VstInt32 opcode : {VstInt32{audioMasterAutomate}, VstInt32{audioMasterGetTime},
                            VstInt32{audioMasterGetCurrentProcessLevel},
                            VstInt32{audioMasterGetVendorString}, VstInt32{999}})
        EXPECT_EQ(StandaloneMIDI::standaloneHostCallback(effect, opcode, 0, 0, nullptr, 0), 0)
            << opcode;
    EXPECT_EQ(
        StandaloneMIDI::standaloneHostCallback(effect, audioMasterProcessEvents, 0, 0, nullptr, 0),
        1);
}

// ---- The clock --------------------------------------------------------------------------------

class ClockTest : public HostTest {};

TEST_F(ClockTest, ASecondGives44100SamplesInStepsOf44And45) {
    start();
    for (std::uint64_t base : {std::uint64_t{0}, std::uint64_t{1} << 31, std::uint64_t{1} << 33}) {
        SCOPED_TRACE(base);
        host->tick(base);
        record.steps.clear();
        record.samples = 0;
        for (std::uint64_t ms = 1; ms <= 1000; ++ms) host->tick(base + ms);
        EXPECT_EQ(record.samples, 44100u);
        ASSERT_EQ(record.steps.size(), 1000u);
        for (VstInt32 step : record.steps) ASSERT_TRUE(step == 44 || step == 45) << step;
    }
}

TEST_F(ClockTest, NoNewFrameNoPlugCall) {
    midi.setSources({"A"});
    setStoredDefaults(R"({"inputs":["A"]})");
    start();
    host->tick(0);  // frame 0 is where the count starts
    EXPECT_TRUE(record.steps.empty());
    midi.deliver("A", {0x90, 0x40, 0x7F});
    host->tick(0);
    EXPECT_TRUE(record.steps.empty());
    EXPECT_EQ(record.processEventsCalls, 0);  // the message waits for the next frame
    host->tick(1);
    EXPECT_EQ(record.steps, std::vector<VstInt32>{44});
    EXPECT_EQ(record.events.size(), 1u);
}

TEST_F(ClockTest, TheClockThreadDrivesThePlugAndStopsWithShutdown) {
    start(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        {
            std::lock_guard guard(record.lock);
            if (record.samples >= 4410) break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the clock thread does not tick";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The thread is joined before the plug goes (the sanitizers see any tick after it).
    EXPECT_TRUE(host->shutdown());
    EXPECT_EQ(record.closed, 1);
}

// ---- State and start-up -----------------------------------------------------------------------

class StateTest : public HostTest {
protected:
    std::string folder() const { return home.dir().file("data") + "/"; }
    std::string stateFile() const { return folder() + "StandaloneState.TobracePreset"; }
    void SetUp() override {
        HostTest::SetUp();
        std::filesystem::create_directories(folder());
    }
};

TEST_F(StateTest, WithoutAPathTheHostRunsAndSavesNothing) {
    start();
    EXPECT_EQ(host->statePath(), "");
    advance(2);
    EXPECT_TRUE(host->shutdown());
    EXPECT_EQ(record.closed, 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder()));
    EXPECT_TRUE(takeAlerts().empty());
}

TEST_F(StateTest, TheFileRestoresByteForByteAndIsReplacedAtShutdown) {
    setDataFolder(folder());
    // Both kinds of chunk: JSON text and the binary envelope with its zero bytes.
    const std::string json = "{\"plug\":\"x\",\"parameters\":{}}";
    const std::string zip = std::string("ZIP \x00\x00\x01\x02\xFF", 9) + "rest";
    for (const std::string& stored : {json, zip}) {
        testsupport::writeFile(stateFile(), stored);
        record.restored.clear();
        record.chunkToSave = stored + "-saved";
        start();
        EXPECT_EQ(host->statePath(), stateFile());
        EXPECT_EQ(record.restored, std::vector<std::string>{stored});
        EXPECT_TRUE(host->shutdown());
        EXPECT_EQ(testsupport::readFile(stateFile()), stored + "-saved");
        host.reset();
    }
    // No temporary file stays beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder()))
        ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(StateTest, ASecondShutdownDoesNothing) {
    setDataFolder(folder());
    start();
    EXPECT_TRUE(host->shutdown());
    testsupport::writeFile(stateFile(), "changed meanwhile");
    EXPECT_TRUE(host->shutdown());
    host.reset();  // the destructor's shutdown as well
    EXPECT_EQ(testsupport::readFile(stateFile()), "changed meanwhile");
    EXPECT_EQ(record.getChunkCalls, 1);
    EXPECT_EQ(record.closed, 1);
}

TEST_F(StateTest, AFailedWriteKeepsTheOldFileAndSaysSo) {
    setDataFolder(folder());
    testsupport::writeFile(stateFile(), "old");
    start();
    record.chunkToSave = std::string(4096, 's');
    // Writes past 100 bytes fail (even for root); the signal that would end the process is
    // ignored for the time.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = host->shutdown();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::readFile(stateFile()), "old");
    const auto alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, kCaption);
    EXPECT_NE(alerts[0].second.find(stateFile()), std::string::npos) << alerts[0].second;
    EXPECT_EQ(record.closed, 1);  // the plug is closed all the same
}

TEST_F(StateTest, TheProductNameLosesItsWhiteSpace) {
    record.product = "Tob race\tX";
    auto store = platform::SettingsStore::fromEnvironment();
    ASSERT_TRUE(store.writeString("SOFTWARE\\Qorvane\\Tob race\tX", "Path", folder()));
    start();
    EXPECT_EQ(host->statePath(), folder() + "StandaloneState.TobraceXPreset");
    EXPECT_TRUE(host->shutdown());
    EXPECT_TRUE(std::filesystem::exists(folder() + "StandaloneState.TobraceXPreset"));
}

TEST_F(StateTest, APathLongerThanThePlatformAllowsIsRefused) {
    std::string deep = folder();
    while (deep.size() < PATH_MAX) deep += std::string(200, 'd') + "/";
    setDataFolder(deep);
    start();
    EXPECT_EQ(host->statePath(), "");
    EXPECT_TRUE(host->shutdown());
    const auto alerts = takeAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].second.find("too long"), std::string::npos);
}

// The clock that cannot start.
class NoClockHost : public StandaloneMIDI {
public:
    using StandaloneMIDI::StandaloneMIDI;

protected:
    bool startClockThread() override { return false; }
};

TEST_F(StateTest, StartFailuresSayWhyAndGiveTheirExitCodes) {
    record.failCreate = true;
    host = makeHost(true);
    EXPECT_EQ(host->init(), StartResult::NoPlug);
    EXPECT_EQ(static_cast<int>(StartResult::NoPlug), 2);
    EXPECT_EQ(
        takeAlerts(),
        (std::vector<Alert>{{"Standalone MIDI Application", "Error: could not allocate Plug."}}));
    host.reset();

    record.failCreate = false;
    setDataFolder(folder());
    auto factory = std::make_unique<FakePortFactory>(midi);
    StandaloneMIDI::Options options;
    options.ports = std::move(factory);
    host = std::make_unique<NoClockHost>(product, std::move(options));
    EXPECT_EQ(host->init(), StartResult::NoClock);
    EXPECT_EQ(static_cast<int>(StartResult::NoClock), 3);
    EXPECT_EQ(takeAlerts(),
              (std::vector<Alert>{{kCaption, "Error: could not start MIDI thread."}}));
    // Shut down on the way out: state saved, plug closed.
    EXPECT_EQ(record.closed, 1);
    EXPECT_EQ(host->plug(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(stateFile()));
}

}  // namespace
