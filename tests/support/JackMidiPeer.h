#pragma once
// A test peer on a JACK client of its own, with one MIDI input ("in") and one MIDI output ("out"):
// it sends bytes as JACK MIDI events and records the events it receives. It can vanish and come
// back under the same names, as an unplugged and re-plugged device does.
//
// The JACK server is the one JACK_DEFAULT_SERVER names (scripts/test.sh starts one on the dummy
// driver); tests that need it skip when none answers. Port lists are indexed and shift whenever
// a port comes or goes, so the tests that hold a peer take turns on the server, also across the
// test processes that run in parallel: a peer's constructor waits for the turn, and the last
// peer of the process gives it back. Create the peer before the ports under test.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/MidiTestBytes.h"

namespace testsupport {

class JackMidiPeer {
public:
    // True when a JACK server answers; why (when given) says what failed otherwise. Asked once
    // per process, by opening the process's xrun counter (a client of its own).
    static bool serverRunning(std::string* why = nullptr);
    // The xruns the server reported since the process first asked for it (0 before that, and
    // when none answers).
    // The server runs in synchronous mode (scripts/services.sh), where a late client delays the
    // cycle instead of losing its MIDI; an xrun is then a cycle that ended late, and a message
    // lost in it is the server's doing, not the code's under test.
    static std::uint64_t xrunsSeen();
    // Closes the client that counts them, for good (the test main, when the tests are done:
    // libjack frees its globals only when its last client closes).
    static void closeXrunCounter();
    // A name no other client of this machine uses: prefix, process id and a running number.
    static std::string uniqueName(const std::string& prefix);
    // Under ThreadSanitizer the JACK clients of a test run so slowly that they miss their cycles,
    // and JACK drops the MIDI of a missed cycle: tests that wait for data skip there.
    static constexpr bool deliveryIsTimely() {
#if defined(__SANITIZE_THREAD__)
        return false;
#else
        return true;
#endif
    }

    // Opens the client under clientName (which must be free) and activates it; ok() tells.
    explicit JackMidiPeer(const std::string& clientName);
    ~JackMidiPeer();
    JackMidiPeer(const JackMidiPeer&) = delete;
    JackMidiPeer& operator=(const JackMidiPeer&) = delete;

    bool ok() const;
    const std::string& error() const;
    const std::string& clientName() const;
    std::string inPort() const {
        return clientName() + ":in";
    }  // what an output connects to
    std::string outPort() const {
        return clientName() + ":out";
    }  // what an input connects to

    // Sends one JACK MIDI event holding these bytes (a whole message or a piece of one). Events
    // leave in the order given, as many per period as the port buffer holds.
    void send(const MidiBytes& event);
    // Waits until every event given to send() has been written to the port.
    bool waitUntilSent(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until at least count events have been received; returns all received so far.
    std::vector<MidiBytes> waitForEvents(
        std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Everything received so far, without waiting.
    std::vector<MidiBytes> received();
    // Forgets what was received so far.
    void clearReceived();

    // Connects the named JACK port of someone else to this peer: an output port to "in", an input
    // port to "out".
    bool connect(const std::string& otherPort);
    // How many connections the named port has (-1: no such port on the server). The server
    // applies a connection made or broken to the graph it hands its clients at its next cycle,
    // so right after a change this may still be the old count: wait for the expected one.
    int connectionCount(const std::string& port) const;
    // The full names ("client:port") of the ports the named port is connected to.
    std::vector<std::string> connections(const std::string& port) const;
    // Waits until the named port has `expected` connections; returns the last count seen.
    int waitForConnectionCount(const std::string& port, int expected,
                               std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // How many clients of the server are called base, or base as the server renames a client
    // whose name was taken ("base-01" up to "base-99"). A client without ports is counted too.
    int clientsNamed(const std::string& base) const;

    // Closes the client: its ports leave the server. reappear() opens it again with the same
    // names (connections are not restored).
    void disappear();
    bool reappear();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace testsupport
