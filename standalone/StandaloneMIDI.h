#pragma once
// The host of the standalone programs: makes the product's plug-in object, gives it a host
// callback, restores and saves its state in the user data folder, owns one MIDI port object per
// system port, and drives the plug from a clock thread that wakes every millisecond. There is no
// audio: the sample count handed to the plug (44.1 per millisecond) is its clock.
//
// Threads. The main thread runs init, shutdown, the window and the dialogs. The clock thread runs
// tick: it synchronises the port lists (every kPortPollMs, and at once for a waiting request),
// reads the inputs and calls the plug. The plug sends its
// outgoing events through the host callback from the clock thread, its SysEx sender thread or the
// main thread. The dialog reaches the clock thread through the two request queues only; the clock
// thread tells the main loop about port list changes with a flag and a wake of portsChangedFd(),
// never by calling into a window.
//
// portsLock guards the port objects of both directions and both displayed lists. syncPorts,
// pollInputs, sendEvents and portList take it. The clock thread never holds it while it calls the
// plug, so the plug may send from inside its process call, and no thread sends through a port
// object that is being deleted.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/AtomicFlag.h"
#include "core/VstEventList.h"
#include "kit/vst2/AEffect.h"
#include "platform/MidiPorts.h"
#include "platform/SettingsStore.h"
#include "platform/WakeEvent.h"
#include "standalone/PortRequestQueue.h"
#include "standalone/ProductDescription.h"

class AudioEffectX;

namespace standalone {

// Where the host's port objects come from. The default one asks the port layer for its
// environment's backend; tests hand in a scripted port system.
class MidiPortFactory {
public:
    virtual ~MidiPortFactory() = default;
    // Null when the backend cannot make one; errorText then says why.
    virtual std::unique_ptr<platform::MidiIn> createIn(const std::string& clientName,
                                                       std::string* errorText) = 0;
    virtual std::unique_ptr<platform::MidiOut> createOut(const std::string& clientName,
                                                         std::string* errorText) = 0;
    // Whether a system port name is a port this process has open itself (its own ports are in
    // the system's lists too); such ports are neither listed nor opened.
    virtual bool isOwnPort(const std::string& /*systemName*/) const { return false; }
};
// The port layer with the backend QORVANE_MIDI_API chooses (ALSA sequencer, or JACK).
std::unique_ptr<MidiPortFactory> makeSystemMidiPortFactory();

// One row of the MIDI Setup dialog: a system port's display name, whether it is open, and its
// position in the system's list (-1: the row's own; rows leave the program's own ports out, so
// a row need not be that port's position).
struct PortListEntry {
    std::string name;
    bool open = false;
    std::int32_t index = -1;
    bool operator==(const PortListEntry&) const = default;
};

// The name a port list shows for port `index`: its system name when no earlier port has the same
// name; otherwise, with k = 1 + the number of earlier ports of that name, the name cut to 27 bytes
// and " (k)" for k from 2 to 9, cut to 26 bytes and " (k)" for k from 10 to 99 (so a shown name
// never exceeds 31 bytes), and the name unchanged from k = 100 on. "" for an index past the list.
std::string portDisplayName(std::span<const std::string> systemNames, std::size_t index);

// Exit codes of a program whose host could not start (0 is never one of them).
enum class StartResult : int {
    Running = 0,
    NoPlug = 2,   // the plug-in object could not be made
    NoClock = 3,  // the clock thread could not be started
};

class StandaloneMIDI {
public:
    // Samples per millisecond of clock time.
    static constexpr double kSamplesPerMs = 44.1;
    // How often the clock looks at the system's port lists, in milliseconds of its time. Listing
    // the ports asks the MIDI system (ALSA or JACK) about every port it has, far too much work to
    // do every millisecond; a port that comes or goes is noticed within this time.
    static constexpr std::uint64_t kPortPollMs = 250;
    // Caption of the alert when the plug cannot be made (the product's caption needs the plug).
    static constexpr const char* kNoPlugCaption = "Standalone MIDI Application";

    struct Options {
        // The port system; null: makeSystemMidiPortFactory().
        std::unique_ptr<MidiPortFactory> ports;
        // The settings store ("Path" and "defaultPorts"); when not set, the one the environment
        // points at when the host is made.
        std::unique_ptr<platform::SettingsStore> settings;
        // Whether init starts the clock thread. Tests that drive tick() by hand switch it off.
        bool startClock = true;
    };

    // One host per process at a time: the plug's host callback finds it through a process-wide
    // pointer that the constructor sets and the destructor clears. The product description must
    // outlive the host.
    StandaloneMIDI(const ProductDescription& product, Options options);
    // shutdown() if it has not run, then closes and deletes every port object.
    virtual ~StandaloneMIDI();
    StandaloneMIDI(const StandaloneMIDI&) = delete;
    StandaloneMIDI& operator=(const StandaloneMIDI&) = delete;

    // The host of this process, or null.
    static StandaloneMIDI* current();

    // Main thread. Makes and opens the plug, restores its state, creates the first port objects,
    // synchronises the ports once and starts the clock. Anything but Running has queued an alert
    // and shut the host down again.
    StartResult init();
    // Main thread. Stops and joins the clock, saves the plug's state (the file replaced whole)
    // and closes the plug. False when the state could not be written (an alert says why; the old
    // file stays). A second call does nothing and answers true.
    bool shutdown();
    // Main thread, after shutdown: closes and deletes every port object. The destructor does it
    // too; main calls it to end the ports before static destruction.
    void closePorts();

    // The clock's work for `elapsedMs` milliseconds since the clock started: synchronise both
    // directions when kPortPollMs have passed since the last look (init's counts as one at 0) or
    // when the dialog's requests of a direction wait or it asked for the lists again (its
    // opening, a click on a port that had gone), raise the ports-changed notification, and
    // when the frame count moved, hand the plug the input events and the new sample count. The
    // clock thread calls it; tests call it with a clock of their own (with startClock off).
    void tick(std::uint64_t elapsedMs);

    // ---- The plug ---------------------------------------------------------------------------
    // Null before init and after shutdown.
    AudioEffectX* plug() const { return plug_; }
    AEffect* effect() const;
    // Called (from whichever thread the plug asks on) when the plug asks for a new window size.
    void setSizeWindowCallback(std::function<void(AEffect*)> callback);

    // The plug's host callback: 1 → 2048, 8 → sendEvents, 15 → the size-window callback, else 0.
    static VstIntPtr standaloneHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                            VstIntPtr value, void* ptr, float opt);

    // ---- Ports ------------------------------------------------------------------------------
    // Synchronises one direction with the system's port list and applies its waiting requests;
    // true when the displayed list was rebuilt. A port still listed keeps its object, open or
    // not, wherever it is listed now (on the multimedia API, where a name ends in its place, a
    // port that moved is found by its name's stem nearest its old place); a port no longer
    // listed has its object closed and deleted; a new one gets an object, opened when it is a
    // saved default. Clock thread (and init).
    bool syncPorts(bool isInput);
    // Reads every open input into the event list; null while no event was ever added to it.
    // Clock thread.
    VstEventList* pollInputs();
    // Sends the plug's outgoing events to the outputs each names (a negative port: every open
    // output). 1 when every event went out, 0 when an error stopped the list. Any thread.
    VstInt32 sendEvents(const VstEvents* events);
    // A copy of the displayed list of one direction, taken under portsLock (the dialog's fill).
    std::vector<PortListEntry> portList(bool isInput) const;
    // Main thread: MIDI Setup opened (true) or closed (false). While it is open, every look at
    // the port lists reads the names as well as the counts, so a port swapped for another
    // between two looks is listed as it is; its opening asks for such a look at the next tick.
    void setPortListShown(bool shown);

    // ---- Requests and saved defaults (the dialog's side) ---------------------------------------
    PortRequestQueue& requests(bool isInput) { return isInput ? inputRequests : outputRequests; }
    // A click on a port's box (main thread): queues the request for the clock thread and adds
    // the name to or removes it from the saved defaults. A row whose port the system no longer
    // lists under the row's name (it left since the dialog was filled) queues nothing and saves
    // nothing; the lists are read again at the next tick and the dialog is refilled. A full
    // queue takes no request and queues the alert of its list, "Error: could not process MIDI
    // port enable request." for the inputs and "... disable request." for the outputs, whatever
    // the click asked; the saved defaults change all the same. True when the request was queued.
    bool requestPort(bool isInput, std::int32_t index, const std::string& name, bool enable);
    // "defaultPorts" under the product key: {"inputs":[...],"outputs":[...]}.
    void addDefaultPort(const std::string& name, bool isInput);
    void removeDefaultPort(const std::string& name, bool isInput);
    std::vector<std::string> enumDefaultPorts(bool isInput) const;

    // ---- The ports-changed notification --------------------------------------------------------
    // A descriptor that becomes readable when a port list changed; the main loop watches it.
    platform::WaitHandle portsChangedFd() const { return portsWake_.handle(); }
    // Main loop: true when a port list changed since the last call (the descriptor is drained).
    bool takePortsChanged();
    // Also called on the clock thread when a port list changed (after the descriptor became
    // readable), for a program whose loop cannot watch descriptors: it must only post a message.
    // Set before init.
    void setPortsChangedCallback(std::function<void()> callback);

    // ---- Errors -----------------------------------------------------------------------------
    // Queues an alert with the caption "<vendor> <product>". Any thread.
    void showError(const std::string& text) const;
    // The port layer's error callback on every port the host opens; userData is the host.
    static void rtMidiErrorCallback(platform::MidiErrorType type, const std::string& text,
                                    void* userData);

    // ---- State ------------------------------------------------------------------------------
    // The state file's path ("" when no data folder is registered or the path was refused).
    const std::string& statePath() const { return statePath_; }
    const std::string& productName() const { return productName_; }
    const std::string& vendorName() const { return vendorName_; }
    const ProductDescription& product() const { return product_; }

    // Messages the inputs dropped because they grew past the port layer's largest message.
    std::uint64_t droppedInputMessages() const { return droppedInput_.load(); }

    // The state file of a product: "Path" of "SOFTWARE\<vendor>\<product>" +
    // "StandaloneState." + the product name without white space + "Preset". False with an empty
    // path when there is no usable "Path"; false with the path set when the file is missing or
    // unreadable. A path longer than the platform allows is refused (empty, and `refused` set).
    static bool loadStandaloneState(const platform::SettingsStore& store, const std::string& vendor,
                                    const std::string& product, std::string& pathOut,
                                    std::vector<char>& dataOut, bool* refused = nullptr);

protected:
    // Starts the clock thread; false when it cannot start or already runs. A test seam.
    virtual bool startClockThread();

private:
    struct Direction;
    struct PortSlot;

    void stopClockThread();
    void clockThreadMain();
    void notifyPortsChanged();
    bool syncDirection(Direction& direction, bool isInput);
    void followPorts(Direction& direction, const std::vector<std::string>& names, bool isInput);
    bool applyPortRequest(Direction& direction, const PortRequest& request);
    void rebuildList(Direction& direction);
    bool openPort(platform::MidiPort& port, unsigned index, const std::string& expected);
    const VstEvent* buildInputEvent(const std::vector<std::uint8_t>& bytes, std::int32_t port);
    std::string readDefaultPortsText() const;
    void writeDefaultPortsText(const std::string& text);

    const ProductDescription& product_;
    std::unique_ptr<MidiPortFactory> factory_;
    std::unique_ptr<platform::SettingsStore> settings_;
    bool startClock_;

    AudioEffectX* plug_ = nullptr;
    std::function<void(AEffect*)> sizeWindowCallback_;
    std::function<void()> portsChangedCallback_;
    std::mutex sizeWindowLock_;  // guards sizeWindowCallback_

    std::string productName_, vendorName_, clientName_;
    std::string statePath_;
    bool shutDown_ = false;

    mutable std::recursive_mutex portsLock;  // port objects and displayed lists of both directions
    std::unique_ptr<Direction> inputs_;
    std::unique_ptr<Direction> outputs_;
    PortRequestQueue inputRequests;
    PortRequestQueue outputRequests;
    std::atomic<bool> portListShown_{false};  // MIDI Setup is open

    // Clock thread only.
    VstEventList inputEvents;
    bool inputEventsUsed_ = false;
    VstMidiEvent midiRecord_{};
    VstMidiSysexEvent sysexRecord_{};
    std::uint64_t lastFrames_ = 0;
    std::uint64_t lastPortPoll_ = 0;  // clock time of the last look at the port lists
    std::atomic<std::uint64_t> droppedInput_{0};

    std::thread clock_;
    std::mutex clockLock_;  // with clockWake_: stopping the clock thread without waiting out a tick
    std::condition_variable clockWake_;
    bool clockStop_ = false;

    AtomicFlag portsChanged_;
    platform::WakeEvent portsWake_;  // what the main loop watches
};

}  // namespace standalone
