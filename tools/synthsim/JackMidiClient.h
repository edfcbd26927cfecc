#pragma once
// A JACK client with one MIDI input ("in") and one MIDI output ("out"), opened under an exact
// name and never starting a server of its own. The simulated synthesizer and the tests' MIDI
// peer both stand on it. Every call that waits on the server runs under a JackCallGuard: a server
// that stops answering ends the process after a few seconds, with the call and the client named.

#include <jack/jack.h>

#include <string>

namespace synthsim {

struct JackMidiClient {
    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;

    // Opens the client, registers the two ports, installs the process callback and activates;
    // on failure closes what it opened and says why in `error`.
    bool open(const std::string& name, JackProcessCallback process, void* arg, std::string& error);
    // Deactivates (the process callback has returned for good after this) and closes.
    void close();
    bool isOpen() const { return client != nullptr; }

    // Connects someone else's port by name: an output port to "in", an input port to "out".
    bool connect(const std::string& otherPort);

private:
    std::string name_;  // for the watchdog's message
};

}  // namespace synthsim
