#pragma once
// STAND-IN for the rack editor. The rack editor pages replace this class; until they exist it
// is the object the Plug creates at construction, owns as its effect editor and deletes when it
// goes, with only the members the device model reads and raises. It opens no window and draws
// nothing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "device/DeviceMidiPorts.h"
#include "kit/vst2/AEffEditor.h"

namespace tobrace {

class Plug;

class PlugEd : public AEffEditor {
public:
    explicit PlugEd(Plug* plug);
    ~PlugEd() override;

    // Applies the settings only the editor uses; the Plug calls it after reading the settings.
    virtual void applyUiPreferences() {}

    // The editor's own members of the state document: written last when the Plug makes its
    // document, read after the Plug has applied one (with a null tree when the text was no
    // JSON). The stand-in has no window state to keep.
    virtual void writeUiState(cJSON* /*document*/, bool /*isPreset*/) {}
    virtual void readUiState(const cJSON* /*tree*/, bool /*isPreset*/) {}

    // The design size of the rack editor (1184 x 828 pixels), so hosts make room for it. The
    // stand-in opens no window: the host shows an empty area of that size.
    bool getRect(ERect** rect) override {
        if (rect) *rect = &designRect_;
        return rect != nullptr;
    }

    // Takes the refresh requests (1 -> 0); the real editor refreshes its tables and lists here.
    void idle() override;

    // The layer selected on the sound pages (0-15), or -1 when none is.
    std::int32_t selectedLayer() const { return selectedLayer_.load(); }
    void setSelectedLayer(std::int32_t layer) { selectedLayer_.store(layer); }

    // The part (0-15) whose MIDI channel the keyboard channel follows: the selected part while
    // the "Kbd Chan Follows Part" option is on and the performance page shows, else -1.
    std::int32_t keyboardChannelPart() const { return keyboardChannelPart_.load(); }
    void setKeyboardChannelPart(std::int32_t part) { keyboardChannelPart_.store(part); }

    // Refresh requests raised from any thread (0 -> 1) and taken by idle on the GUI thread.
    AtomicFlag deviceBankListsRefresh;  // the instance moved to another device id: bank lists
    AtomicFlag deviceTablesRefresh;     // ... and the tables showing them
    AtomicFlag bankListRefreshRequest;  // the bank lists of the device id changed elsewhere
    AtomicFlag dumpReceivedRefresh;     // a received dump changed the model: show every value

    // The value cache: the model tells the editor a tag's new value from any thread. The
    // stand-in keeps the last value of each tag (shownValue: nothing when none came).
    void setParameter(VstInt32 index, float value) override;
    std::optional<float> shownValue(std::int32_t tag) const;

    // ---- MIDI ports ------------------------------------------------------------------------
    // The port menu of the direction: rebuilds its list ("HOST", then the port object's ports),
    // selects the entry titled name ("HOST" for null or a name not listed), keeps its title as
    // the direction's port name ("Sysex In" / "Sysex Out") and opens it with
    // Plug::openMidiPort. False, doing nothing, when the editor has no menu for the direction
    // or the menu is rebuilding its list.
    bool selectMidiPortMenu(bool input, const char* name);
    // The port name kept for the direction ("HOST" at first).
    std::string midiPortName(bool input) const;
    // Whether the port menus exist (the real editor attaches them after its build).
    void setMidiPortMenusAttached(bool attached) { portMenusAttached_ = attached; }
    // Raised while a menu rebuilds its list: [0] input, [1] output.
    AtomicFlag portMenuRebuilding[2];

    // ---- Incoming SysEx --------------------------------------------------------------------
    AtomicFlag parserSuspended;    // SysEx from the host is not handed to the receiver
    AtomicFlag holdIncomingSysex;  // SysEx from the device port is dropped
    // Signalled after every incoming SysEx message, whether it was parsed or not.
    std::condition_variable sysexParsed;

private:
    ERect designRect_{0, 0, 828, 1184};  // top, left, bottom, right
    Plug* plug_;
    std::atomic<std::int32_t> selectedLayer_{-1};
    std::atomic<std::int32_t> keyboardChannelPart_{-1};
    std::atomic<bool> portMenusAttached_{true};
    mutable std::mutex lock_;  // guards the shown values and the port names
    std::map<std::int32_t, float> shown_;
    std::string portNames_[2] = {DeviceMidiPorts::kHostPortName, DeviceMidiPorts::kHostPortName};
};

}  // namespace tobrace
