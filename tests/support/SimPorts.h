#pragma once
// Where the simulated synthesizer's ports are, for the tests that run the port layer's real ports
// against it, on each platform:
// - Linux: a JACK client of the test server's ("client:in", "client:out"). The tests skip without
//   a server and where JACK drops MIDI (TSan), and hold the server's turn while they run, so that
//   other test programs' clients cannot shift the port lists under them.
// - Windows: ports of the multimedia test double in this process, both named after the
//   synthesizer (the double must be loaded: without it the synthesizer is not ok(), and the test
//   fails). RtMidi lists a port with " <index>" appended. Nothing to skip or to take turns on.

#include <atomic>
#include <cctype>
#include <memory>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include "support/JackMidiPeer.h"
#endif

namespace testsupport {

// A name no other synthesizer or client of this machine uses: prefix, process id and a running
// number (within the multimedia API's 31 characters for a short prefix).
inline std::string uniqueSimName(const std::string& prefix) {
#ifdef _WIN32
    static std::atomic<int> next{0};
    return prefix + "-" + std::to_string(_getpid()) + "-" + std::to_string(next++);
#else
    return JackMidiPeer::uniqueName(prefix);
#endif
}

// Whether `listed`, a name of a port list, is the port `port`.
inline bool isListedPort(const std::string& listed, const std::string& port) {
    if (listed == port) return true;
#ifdef _WIN32
    if (listed.size() <= port.size() + 1 || listed.compare(0, port.size(), port) != 0 ||
        listed[port.size()] != ' ')
        return false;
    for (std::size_t i = port.size() + 1; i < listed.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(listed[i]))) return false;
    return true;
#else
    return false;
#endif
}

// The listed name of `port` in a port object's list, "" when it is not listed.
template <class Port>
std::string listedPortName(Port& ports, const std::string& port) {
    const unsigned count = ports.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
        std::string name = ports.getPortName(i);
        if (isListedPort(name, port)) return name;
    }
    return {};
}

// What a test holds of the MIDI system while it runs (see above). Make it before the
// synthesizer and the ports under test, release it after them.
class SimMidiSystem {
public:
    // False, with the reason, when the tests cannot run here (they skip).
    static bool usable(std::string* why) {
#ifdef _WIN32
        (void)why;
        return true;
#else
        if (!JackMidiPeer::serverRunning(why)) return false;
        if (!JackMidiPeer::deliveryIsTimely()) {
            *why = "JACK drops MIDI of cycles missed under TSan";
            return false;
        }
        return true;
#endif
    }
    SimMidiSystem() {
#ifndef _WIN32
        turn_ = std::make_unique<JackMidiPeer>(JackMidiPeer::uniqueName("qvturn"));
#endif
    }

private:
#ifndef _WIN32
    std::unique_ptr<JackMidiPeer> turn_;
#endif
};

}  // namespace testsupport
