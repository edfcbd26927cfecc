#pragma once
// What a device model reads from and raises in its editor, whichever product's editor it is:
// the refresh requests, the SysEx hand-over between the editor and the receiving thread, the
// selections the model follows, the port menus and the editor's own parts of the settings and
// the state document. Each product's editor derives from it beside its effect editor; the model
// gets its editor from the product's createPlugEditor (rack/PlugEditorFactory.h) and owns it
// as its effect editor (effectEditor()).
//
// Threads: the model calls these from its process, sender, input and timer threads; everything
// here is an atomic, a condition variable or a copy under a lock. No view is touched.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "kit/vst2/AEffect.h"

class AEffEditor;

namespace platform {
class MidiIn;
class MidiOut;
}  // namespace platform

class DeviceEditor {
public:
    // The editor whose device ports are `in` and `out` (null for a model without ports; the
    // model keeps them for the editor's life).
    DeviceEditor(platform::MidiIn* in, platform::MidiOut* out);
    virtual ~DeviceEditor();
    DeviceEditor(const DeviceEditor&) = delete;
    DeviceEditor& operator=(const DeviceEditor&) = delete;

    // The same object as the effect's editor, which the model hands to its effect to own.
    virtual AEffEditor* effectEditor() = 0;

    // The model tells the editor a tag's new value (normalised for parameters, plain for GUI
    // tags); any thread.
    virtual void setParameter(VstInt32 tag, float value) = 0;

    // Applies the settings only the editor uses; the model calls it after reading the settings.
    virtual void applyUiPreferences() {}

    // The editor's own members of the state document: written last when the model makes its
    // document, read after the model has applied one (with a null tree when the text was no
    // JSON). An editor without window state keeps nothing.
    virtual void writeUiState(cJSON* /*document*/, bool /*isPreset*/) {}
    virtual void readUiState(const cJSON* /*tree*/, bool /*isPreset*/) {}

    // The layer selected on the sound pages (0-15), or -1 when none is.
    std::int32_t selectedLayer() const { return selectedLayer_.load(); }
    void setSelectedLayer(std::int32_t layer) { selectedLayer_.store(layer); }

    // The part (0-15) whose MIDI channel the keyboard channel follows: the selected part while
    // the editor's follow option is on and its performance page shows, else -1.
    std::int32_t keyboardChannelPart() const { return keyboardChannelPart_.load(); }
    void setKeyboardChannelPart(std::int32_t part) { keyboardChannelPart_.store(part); }

    // Refresh requests raised from any thread (0 -> 1) and taken by the editor's idle.
    AtomicFlag bankListsChanged;    // the bank lists of the device id changed (here or elsewhere)
    AtomicFlag bankTableChanged;    // ... and so did the bank table showing them
    AtomicFlag linkDisplayChanged;  // parameter links changed: redraw the link marks

    // ---- Incoming SysEx --------------------------------------------------------------------
    // Raised while the editor feeds a stored dump to the model's parser itself: SysEx that
    // arrives meanwhile, from the host or from the device port, is not parsed.
    AtomicFlag bankEditBusy;
    // Signalled by the model after every incoming SysEx message, whether it was parsed or not.
    std::condition_variable parserIdle;

    // ---- MIDI ports ------------------------------------------------------------------------
    // The port of the direction by name, as its port menu would choose it: rebuilds the list
    // ("HOST", then the port object's ports but this process's own; for null only "HOST"),
    // takes the entry titled name ("HOST" for null or a name not listed), keeps its title as the
    // direction's port name and opens it with openDevicePort; a port that does not open leaves
    // the name "HOST". An editor with views shows the name in its menu at its next idle. False,
    // doing nothing, when the editor has no menus or a menu is rebuilding its list.
    bool selectMidiPortMenu(bool input, const char* name);
    // The port name kept for the direction ("HOST" at first).
    std::string midiPortName(bool input) const;
    // Whether the port menus exist.
    void setMidiPortMenusAttached(bool attached) { portMenusAttached_ = attached; }
    // Raised while a menu rebuilds its list: [0] input, [1] output.
    AtomicFlag portMenuRebuilding[2];

protected:
    // Opens the device port chosen: index -1 (name "") is the host, n the port n of the
    // direction's list. The product's editor passes it to its model.
    virtual void openDevicePort(std::int32_t index, const char* name, bool input) = 0;
    // Keeps name as the direction's port name.
    void setMidiPortName(bool input, const std::string& name);
    // Whether the direction's port object holds a port (an opening that was refused, or a
    // fall-back to the host, leaves it closed).
    bool holdsDevicePort(bool input) const;
    platform::MidiIn* deviceMidiIn() const { return midiIn_; }
    platform::MidiOut* deviceMidiOut() const { return midiOut_; }

private:
    platform::MidiIn* midiIn_;
    platform::MidiOut* midiOut_;
    std::atomic<std::int32_t> selectedLayer_{-1};
    std::atomic<std::int32_t> keyboardChannelPart_{-1};
    std::atomic<bool> portMenusAttached_{true};
    mutable std::mutex lock_;  // guards the port names
    std::string portNames_[2];
};
