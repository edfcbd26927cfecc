#pragma once
// A scripted MIDI system for tests of the code above the port layer: port lists the test changes
// at will, and MidiIn/MidiOut objects over them that behave as the real ones do - the same error
// texts, errors handed to the callback after the call let go of its lock, an output refused while
// another port holds it, a port that stays open when its name leaves the list.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/MidiPorts.h"
#include "support/MidiTestBytes.h"

namespace testsupport {

class FakeMidiSystem {
public:
    FakeMidiSystem();
    ~FakeMidiSystem();
    FakeMidiSystem(const FakeMidiSystem&) = delete;
    FakeMidiSystem& operator=(const FakeMidiSystem&) = delete;

    // Port objects over this system; the system must outlive them.
    std::unique_ptr<platform::MidiIn> createIn(const platform::MidiInputLimits& limits = {});
    std::unique_ptr<platform::MidiOut> createOut();

    // The ports an input can open (sources) and an output can open (destinations), in list order.
    void setSources(std::vector<std::string> names);
    void setDestinations(std::vector<std::string> names);

    // Names of either list that every port object of this system takes for this process's own
    // ports (MidiPort::isOwnPort), as the port layer does for the ports it has open.
    void setOwnPorts(std::set<std::string> names);

    // The destination is held by someone else: opening it gives the in-use error.
    void holdDestination(const std::string& name, bool held = true);
    // The next call on any port of this system (count, name, open, close or send) raises this
    // error; open and send then fail, count and name answer as usual.
    void failNextCall(platform::MidiErrorType type, const std::string& text);

    // The port leaves both lists right after the next count of a list (getPortCount, or the
    // count that begins getPortNames): a port that goes between the count and the names.
    void dropAfterNextCount(const std::string& name);

    // Bytes (a message or a piece of a SysEx) arrive from the source at every input that has it
    // open; false when none has. One delivering thread at a time.
    bool deliver(const std::string& source, const MidiBytes& bytes);
    // What outputs have sent to the destination so far, one entry per sendMessage.
    std::vector<MidiBytes> sent(const std::string& destination) const;
    // How many ports of this system have the source or destination open now.
    int openCount(const std::string& name) const;
    // How many times a port object of this system opened the source or destination so far.
    int openings(const std::string& name) const;
    // How many times a port object asked for the length of a port list (getPortCount): what
    // listing the system's ports costs is counted in these.
    int listings() const;

private:
    class Port;
    class In;
    class Out;
    int openOutputsLocked(const std::string& name) const;

    mutable std::mutex lock_;  // guards everything below and the state of every port
    std::vector<std::string> sources_;
    std::vector<std::string> destinations_;
    std::set<std::string> held_;
    std::set<std::string> own_;
    std::optional<std::pair<platform::MidiErrorType, std::string>> nextFailure_;
    std::optional<std::string> dropAfterCount_;
    std::vector<std::pair<std::string, MidiBytes>> sent_;
    int listings_ = 0;
    std::map<std::string, int> openings_;
    std::vector<In*> inputs_;
    std::vector<Port*> ports_;
};

}  // namespace testsupport
