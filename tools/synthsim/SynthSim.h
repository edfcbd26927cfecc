#pragma once
// The simulated synthesizer (any model SynthDevice plays) on a JACK client of its own, with one
// MIDI input ("in") and one MIDI output ("out"). The device itself is a SynthDevice; this class
// moves its messages: the JACK process thread queues what arrives and writes what is due, a
// worker thread cuts the input into SysEx messages, lets the device handle them and holds each
// answer back for the reply delay. Answers leave in the order they were given.
//
// The JACK server is the one JACK_DEFAULT_SERVER names, as for every JACK client.
//
// On Windows (win32/SynthSim.cpp) the same class stands behind the ports of the multimedia test
// double (tests/windows/winmm), which the program must have loaded as its winmm.dll: the name is
// that of an output port (what the program sends reaches the device) and of an input port (the
// device's answers), both listed after the ports of the double's configuration file. ok() is
// false when a port of that name exists already or the double is not loaded. connect() has
// nothing to do and answers true; droppedOutput() stays 0.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/synthsim/SynthDevice.h"

namespace synthsim {

class SynthEngine;

class SynthSim {
public:
    // Opens the client under clientName (which must be free) and activates it; ok() tells.
    // `model` is the device's model byte (SynthDevice).
    explicit SynthSim(const std::string& clientName, std::uint8_t deviceId = 0,
                      std::uint8_t model = 0);
    ~SynthSim();
    SynthSim(const SynthSim&) = delete;
    SynthSim& operator=(const SynthSim&) = delete;

    bool ok() const;
    const std::string& error() const;
    const std::string& clientName() const;
#if defined(_WIN32)
    // The names the program finds in its port lists (RtMidi appends " <index>" to them).
    std::string inPort() const {
        return clientName();
    }
    std::string outPort() const {
        return clientName();
    }
#else
    std::string inPort() const {
        return clientName() + ":in";
    }
    std::string outPort() const {
        return clientName() + ":out";
    }
#endif

    // The device: its memory and its switches.
    SynthDevice& device();

    // How long each answer waits after its message was handled (0: at once).
    void setReplyDelay(std::chrono::milliseconds delay);
    std::chrono::milliseconds replyDelay() const;

    // Connects the named JACK port of someone else: an output port to "in", an input port to
    // "out".
    bool connect(const std::string& otherPort);

    // Sends a message of the device's own, at once (not behind answers that wait for their delay).
    void send(SysexBytes message);

    // Takes bytes as if they had arrived as one event on "in", from any thread: for tests that
    // must not depend on JACK delivering every period.
    void feedInput(SysexBytes event);

    // Waits until the device has handled at least `count` messages since the start.
    bool waitForHandled(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::size_t handledCount() const;
    // Answers given but not yet written to the port: waiting for their delay or their period.
    std::size_t pendingReplies() const;
    // Waits until no answer is pending.
    bool waitUntilSent(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Messages the input dropped unfinished, and answers too large for the port's buffer.
    std::size_t droppedInput() const;
    std::size_t droppedOutput() const;

    // Called on the worker thread after each handled message, with its answers (empty when the
    // device stays silent).
    using Listener = std::function<void(const SysexBytes& message, Outcome outcome,
                                        const std::vector<SysexBytes>& replies)>;
    void setListener(Listener listener);

private:
    struct State;
    // The transport's engine (each transport's file); what only forwards to it is written once,
    // in SynthSimEngine.cpp.
    SynthEngine& engine() const;
    std::unique_ptr<State> state_;
};

}  // namespace synthsim
