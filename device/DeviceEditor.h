#pragma once
// What a device model reads from and raises in its editor, whichever product's editor it is:
// the refresh requests, the SysEx hand-over between the editor and the receiving thread, the
// selections the model follows, the value cache, the port menus and the editor's own parts of
// the settings and the state document. Each product's editor derives from it; the model gets
// its editor from the product's createPlugEditor (device/PlugEditorFactory.h) and owns it as its
// effect editor.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "kit/vst2/AEffEditor.h"
#include "platform/MidiPorts.h"

class DeviceEditor : public AEffEditor {
public:
    // The editor of `effect`, whose device ports are `in` and `out` (null for a model without
    // ports; the model keeps them for the editor's life).
    DeviceEditor(AudioEffect* effect, platform::MidiIn* in, platform::MidiOut* out);
    ~DeviceEditor() override;

    // Applies the settings only the editor uses; the model calls it after reading the settings.
    virtual void applyUiPreferences() {}

    // The editor's own members of the state document: written last when the model makes its
    // document, read after the model has applied one (with a null tree when the text was no
    // JSON). An editor without window state keeps nothing.
    virtual void writeUiState(cJSON* /*document*/, bool /*isPreset*/) {}
    virtual void readUiState(const cJSON* /*tree*/, bool /*isPreset*/) {}

    // Takes the refresh requests (1 -> 0). An editor with views overrides it and refreshes
    // them here; one without views only takes the requests, so none stays raised.
    void idle() override;

    // The layer selected on the sound pages (0-15), or -1 when none is.
    std::int32_t selectedLayer() const { return selectedLayer_.load(); }
    void setSelectedLayer(std::int32_t layer) { selectedLayer_.store(layer); }

    // The part (0-15) whose MIDI channel the keyboard channel follows: the selected part while
    // the editor's follow option is on and its performance page shows, else -1.
    std::int32_t keyboardChannelPart() const { return keyboardChannelPart_.load(); }
    void setKeyboardChannelPart(std::int32_t part) { keyboardChannelPart_.store(part); }

    // Refresh requests raised from any thread (0 -> 1) and taken by idle on the GUI thread.
    AtomicFlag bankListsChanged;  // the bank lists of the device id changed (here or elsewhere)
    AtomicFlag bankTableChanged;  // ... and so did the bank table showing them
    AtomicFlag dumpReceived;      // a received dump changed the model: show every value

    // ---- Incoming SysEx --------------------------------------------------------------------
    // Raised while the editor feeds a stored dump to the model's parser itself: SysEx that
    // arrives meanwhile, from the host or from the device port, is not parsed.
    AtomicFlag bankEditBusy;
    // Signalled by the model after every incoming SysEx message, whether it was parsed or not.
    std::condition_variable parserIdle;

    // The value cache: the model tells the editor a tag's new value from any thread; the last
    // value of each tag is kept (shownValue: nothing when none came).
    void setParameter(VstInt32 index, float value) override;
    std::optional<float> shownValue(std::int32_t tag) const;

    // ---- MIDI ports ------------------------------------------------------------------------
    // The port menu of the direction: rebuilds its list ("HOST", then the port object's ports),
    // selects the entry titled name ("HOST" for null or a name not listed), keeps its title as
    // the direction's port name and opens it with openDevicePort. False, doing nothing, when
    // the editor has no menu for the direction or the menu is rebuilding its list.
    bool selectMidiPortMenu(bool input, const char* name);
    // The port name kept for the direction ("HOST" at first).
    std::string midiPortName(bool input) const;
    // Whether the port menus exist (an editor with views attaches them after its build).
    void setMidiPortMenusAttached(bool attached) { portMenusAttached_ = attached; }
    // Raised while a menu rebuilds its list: [0] input, [1] output.
    AtomicFlag portMenuRebuilding[2];

protected:
    // Opens the device port the menu chose: index -1 (name "") is the host, n the port n of
    // the direction's list. The product's editor passes it to its model.
    virtual void openDevicePort(std::int32_t index, const char* name, bool input) = 0;

private:
    platform::MidiIn* midiIn_;
    platform::MidiOut* midiOut_;
    std::atomic<std::int32_t> selectedLayer_{-1};
    std::atomic<std::int32_t> keyboardChannelPart_{-1};
    std::atomic<bool> portMenusAttached_{true};
    mutable std::mutex lock_;  // guards the shown values and the port names
    std::map<std::int32_t, float> shown_;
    std::string portNames_[2];
};
