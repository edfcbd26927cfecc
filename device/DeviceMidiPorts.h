#pragma once
// The plug-in object's own MIDI ports: one input and one output of the computer, opened instead
// of the host's MIDI for the SysEx traffic with the device. The pseudo-port "HOST" (index -1)
// means the traffic goes through the host. The ports are found again by name when the computer's
// port list changes, watched from the model's 10 ms tick every 250 ms, and every port-layer error
// reaches the user as an alert and leaves the direction on "HOST".
//
// Threads: the watch lists the computer's ports, which takes system calls and the MIDI system's
// locks; it runs on the model tick's thread (the GUI thread, or the instance timer's own) and
// never in the process call, which only takes what waits at the input port (a lock-free queue)
// and reads the selected indexes (atomics). openPort runs on the GUI thread (the editor) and,
// through the watch, on the tick's thread or on whichever thread a port-layer error was raised;
// an open-in-progress flag lets only one opening run at a time (a second caller returns at once).
// The error callback runs the watch itself once a watch on another thread has ended; watches
// never overlap.
//
// The port layer's objects are made only when needed: a direction's object the first time its
// ports are listed (the editor's port menus, a stored port looked up) or one is opened. An
// instance that stays on "HOST" makes none, so on JACK it opens no client of the server (every
// client costs the server's cycle). The object is made on the thread of that call, under a lock
// of the direction's own; the process call never takes it: it reads the made object through an
// atomic pointer, published once and deleted only with the DeviceMidiPorts.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/MidiPorts.h"

// Where the ports come from: the port layer over RtMidi with the backend the environment names,
// unless a test installed scripted ports.
class MidiPortFactory {
public:
    virtual ~MidiPortFactory() = default;
    virtual std::unique_ptr<platform::MidiIn> createIn(const std::string& clientName) = 0;
    virtual std::unique_ptr<platform::MidiOut> createOut(const std::string& clientName) = 0;
};

// Installs the factory that every DeviceMidiPorts made from now on uses (nullptr: the port
// layer). Tests only; the factory must outlive the ports it made.
void setMidiPortFactoryForTesting(MidiPortFactory* factory);

// What the ports ask of the plug-in object that owns them.
struct DeviceMidiPortHooks {
    std::string alertCaption;  // the product's name
    // The editor's port menu of the direction: rebuilds its list, selects the entry titled name
    // ("HOST" for null or an unlisted name) and opens the selection through openPort. False
    // when there is no such menu or it is rebuilding its list already.
    std::function<bool(bool input, const char* name)> selectPortMenu;
    // The port name the editor keeps for the direction; nothing when there is no editor.
    std::function<std::optional<std::string>(bool input)> storedPortName;
    // A device output port was opened (the SysEx sender must run).
    std::function<void()> outputOpened;
};

class DeviceMidiPorts {
public:
    static constexpr const char* kInputClientName = "RtMidi Input Client";
    static constexpr const char* kOutputClientName = "RtMidi Output Client";
    // The pseudo-port of the editor's menus: the host's MIDI.
    static constexpr const char* kHostPortName = "HOST";
    // How often the model tick runs the watch: the standalone program's clock looks at its port
    // lists as often.
    static constexpr std::uint64_t kWatchPeriodMs = 250;

    // Makes no port of the port layer yet (see above); the factory installed now (or the port
    // layer with the backend the environment names now) makes them later. A port object the
    // port layer cannot make leaves its direction on "HOST" for good, and is not asked for
    // again.
    explicit DeviceMidiPorts(DeviceMidiPortHooks hooks);
    // Closes and deletes the ports; no callback runs any more once it returns.
    ~DeviceMidiPorts();
    DeviceMidiPorts(const DeviceMidiPorts&) = delete;
    DeviceMidiPorts& operator=(const DeviceMidiPorts&) = delete;

    // The directions' port objects, never null. Each stands for the port layer's object, made
    // the first time it is asked for its port list or to open a port; until then, and for good
    // when it cannot be made, it lists no port, is closed, and takes and sends nothing.
    platform::MidiIn* input() const { return in_.get(); }
    platform::MidiOut* output() const { return out_.get(); }
    platform::MidiPort* port(bool input) const;
    // The selected port index of the direction, -1 for "HOST".
    std::int32_t selectedIndex(bool input) const { return state(input).selected.load(); }

    // Opens port index of the direction, name being the port's name in the list (index -1:
    // "HOST", closing the port). An open port at the same index under the same name is left as
    // it is. A failure (the callback has told the user why) leaves the direction on "HOST".
    // nested is true for the fall-back made from inside an opening.
    void openPort(std::int32_t index, const std::string& name, bool input, bool nested = false);
    // Selects a port by name through the editor's port menu of the direction (null: "HOST");
    // without a menu, or while it is rebuilding, the direction goes to "HOST" directly.
    void selectPortByName(bool input, const char* name);
    // The watch, for the input and then the output, when that direction has a port selected:
    // - a port that is no longer open goes to "HOST";
    // - when the port list changed in size, the editor's port name is looked up in the list and
    //   followed to its new index; when it left the list the user is told and the direction
    //   goes to "HOST";
    // - otherwise, once a second, when the name at the selected index differs from the
    //   editor's, the editor's port is followed to where it moved, or, when it is not listed,
    //   the port at the selected index is selected by its name.
    // A port-layer error on the way also leaves the direction on "HOST". Runs now, once a watch
    // on another thread has ended; nothing when called from inside a watch of this thread.
    void reopenPorts();

    // The model tick's part: the watch, when kWatchPeriodMs have passed since the last one the
    // tick ran (the first tick runs it). While the error callback runs a watch the tick leaves
    // it to a later tick rather than wait.
    void watchWhenDue();
    // The process call's part: every message waiting at the input port, oldest first.
    void pollInput(const std::function<void(const std::vector<std::uint8_t>&)>& handle);

    // The error callback of both ports (userData: the DeviceMidiPorts): an alert with the
    // product's name as caption and the port layer's text; then, unless this thread is inside
    // the watch already, the watch runs once the process call has left its own.
    static void onMidiPortError(platform::MidiErrorType type, const std::string& text,
                                void* userData);

private:
    struct Direction {
        std::atomic<std::int32_t> selected{-1};
        std::atomic<std::int64_t> lastCount{-1};
        std::atomic<std::int64_t> lastNameCheckSecond{-1};
    };
    Direction& state(bool input) { return input ? inState_ : outState_; }
    const Direction& state(bool input) const { return input ? inState_ : outState_; }

    void watchLocked();  // both directions; watchLock_ held
    void watch(bool input);
    // Index of the named port in the list as it is now, -1 when it is not there; listed gets the
    // name it is listed under.
    static std::int32_t findPort(platform::MidiPort& port, const std::string& name,
                                 std::string& listed);
    void alert(const std::string& text) const;

    const DeviceMidiPortHooks hooks_;
    std::unique_ptr<platform::MidiIn> in_;
    std::unique_ptr<platform::MidiOut> out_;
    Direction inState_;
    Direction outState_;

    std::atomic<std::int32_t> openInProgress_{0};
    std::atomic<std::int32_t> maintenance_{0};  // an error callback runs (or waits for) the watch
    std::mutex watchLock_;                      // held by the watch that runs
    std::atomic<std::uint64_t> lastTickWatchMs_{0};
    std::atomic<bool> tickWatched_{false};  // the tick ran a watch (lastTickWatchMs_ holds)
    std::vector<std::uint8_t> message_;     // the polling thread's buffer
};
