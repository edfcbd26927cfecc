#pragma once
// MIDI input and output ports of the computer itself, over RtMidi: on Linux the ALSA sequencer by
// default, JACK when QORVANE_MIDI_API=jack; on Windows the multimedia API's ports, whichever
// backend is named (having no ports there is a normal state). Port names are the ones RtMidi
// reports ("client:port" on JACK).
//
// Errors never throw. Every error - RtMidi's own and this layer's - is handed to the error
// callback, on the thread whose call raised it, after that call has let go of every lock of the
// port and before it returns. The callback may therefore call the port again (even the same one)
// without deadlocking. An error RtMidi raises on a thread of its own is kept and handed over at the
// end of the next call on the port. Operations also answer whether they succeeded, so a caller
// that got false knows the callback has already been told why.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/MidiInputQueue.h"

namespace platform {

enum class MidiBackend { Alsa, Jack };

// QORVANE_MIDI_API=jack (any case) selects JACK; anything else, or nothing, the ALSA sequencer.
MidiBackend midiBackendFromEnvironment();

// The kinds of errors RtMidi reports, in its order.
enum class MidiErrorType {
    Warning,
    DebugWarning,
    Unspecified,
    NoDevicesFound,
    InvalidDevice,
    MemoryError,
    InvalidParameter,
    InvalidUse,
    DriverError,
    SystemError,
    ThreadError,
};

using MidiErrorCallback = void (*)(MidiErrorType type, const std::string& text, void* userData);

// Opening an output port that another output of this process already holds.
inline constexpr const char* kMidiPortInUseText =
    "Error: cannot open MIDI port as it is already in use.\n.";

class MidiPort {
public:
    virtual ~MidiPort() = default;
    // The ports of the other side that this port can be connected to, as RtMidi lists them.
    virtual unsigned getPortCount() = 0;
    // "" (and a warning) for an index that is not in the list.
    virtual std::string getPortName(unsigned index) = 0;
    // The whole list as it is now. Ports come and go at any time: where the list gets shorter
    // while it is read, it ends at the port that went, and that is no error (getPortName's
    // warning for the index is not reported).
    virtual std::vector<std::string> getPortNames();
    // Whether a name of this object's port list is a port that a port object of this process
    // has open on the same MIDI system (isOwnMidiPort below): connecting to it would feed this
    // process's output into its own input. False from an object that cannot tell.
    virtual bool isOwnPort(const std::string& listedName) const;
    // Connects to port index of the list, this side's port being called portName. expected, when
    // not empty, is the name the caller saw at that index: the port of that name is opened even
    // when the list has changed since (ports come and go). A port that is open is closed first.
    // False (and an error) when the index is not in the list, no port has the expected name any
    // more, the output is in use (kMidiPortInUseText) or the backend refuses.
    virtual bool openPort(unsigned index, const std::string& portName,
                          const std::string& expected = {}) = 0;
    virtual void closePort() = 0;
    // Whether openPort succeeded and closePort has not run since. A port that vanished from the
    // list stays open as far as the backend knows: watch the list for that.
    virtual bool isPortOpen() const = 0;
    // nullptr stops the reports. A delivery that already started on another thread may still end
    // with the old callback.
    virtual void setErrorCallback(MidiErrorCallback callback, void* userData) = 0;
};

// Input: timing-clock, time-code and active-sensing messages are ignored; SysEx is received.
// Complete messages wait in a bounded queue (MidiInputQueue) until they are taken.
class MidiIn : public MidiPort {
public:
    // The oldest waiting message; false when none is waiting. One polling thread at a time.
    virtual bool getMessage(std::vector<std::uint8_t>& message) = 0;
    virtual std::uint64_t droppedMessages() const = 0;
};

class MidiOut : public MidiPort {
public:
    // One whole message (a short message or a SysEx F0 ... F7). False when the port is not open,
    // the message is empty or the backend cannot take it (an error says why, except for the two
    // first cases).
    virtual bool sendMessage(const std::uint8_t* bytes, std::size_t count) = 0;
};

// Whether a name of a port list (getPortName) is a port that a port object of this process has
// open. The lists show the process's own ports too, and connecting one would feed its output
// into its own input. Told by the names the objects gave the MIDI system: JACK lists a port as
// "client:port" (a client name the server already knew gets "-NN" appended), ALSA as
// "client:port c:p". A port of another process under the same client and port name reads as
// one of these too.
bool isOwnMidiPort(MidiBackend backend, const std::string& listedName);

// nullptr when the backend cannot be set up (no ALSA sequencer, for example); errorText then
// tells why. clientName names this program to the MIDI system.
std::unique_ptr<MidiIn> createMidiIn(MidiBackend backend, const std::string& clientName,
                                     const MidiInputLimits& limits = {},
                                     std::string* errorText = nullptr);
std::unique_ptr<MidiOut> createMidiOut(MidiBackend backend, const std::string& clientName,
                                       std::string* errorText = nullptr);

// Error bookkeeping of one port: errors are recorded where they arise (possibly under the port's
// lock) and handed to the callback later, by deliver(), where no lock is held.
class MidiErrorReporter {
public:
    void setCallback(MidiErrorCallback callback, void* userData) noexcept;
    // Any thread; never calls out. A warning whose text was reported before is not reported again
    // until forgetRepeats(): some backends warn on every call for as long as a cause lasts (no
    // JACK server), which would otherwise flood the user with the same message.
    void raise(MidiErrorType type, const std::string& text) noexcept;
    // Calls the callback for each recorded error, in order, on this thread, with no lock held.
    // Errors recorded while no callback is set are dropped.
    void deliver() noexcept;
    void forgetRepeats() noexcept;
    // How many errors were raised so far, to tell whether a call raised one.
    std::uint64_t raisedCount() const noexcept { return raised_.load(std::memory_order_acquire); }
    // Takes back the errors raised after raisedCount() answered mark and not yet delivered, as
    // if they had not been raised (a warning among them is reported again when it comes back).
    void withdrawSince(std::uint64_t mark) noexcept;

private:
    std::mutex lock_;  // guards everything below
    MidiErrorCallback callback_ = nullptr;
    void* userData_ = nullptr;
    struct Pending {
        MidiErrorType type;
        std::string text;
        std::uint64_t serial;  // raisedCount() once it was raised
    };
    std::vector<Pending> pending_;
    std::vector<std::string> reportedWarnings_;
    std::atomic<std::uint64_t> raised_{0};
};

}  // namespace platform
