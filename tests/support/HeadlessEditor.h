#pragma once
// An editor with no views and no product knowledge, for the device tests of a product whose
// real editor is not linked: the test program defines the product's createPlugEditor with it
// and passes the model's port opening as `openPort`. It keeps the last value the model told it
// of each tag, takes the refresh requests at its idle (so none stays raised), opens no window
// and reports the size it was given (none by default), so hosts make room for the product's
// window.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "device/DeviceEditor.h"
#include "kit/vst2/AEffEditor.h"

class DevicePlug;

class HeadlessEditor : public AEffEditor, public DeviceEditor {
public:
    // Opens the device port the menu chose (index -1 and name "" for the host).
    using PortOpener = std::function<void(std::int32_t index, const char* name, bool input)>;

    HeadlessEditor(AudioEffect* effect, platform::MidiIn* in, platform::MidiOut* out,
                   PortOpener openPort);
    ~HeadlessEditor() override;

    AEffEditor* effectEditor() override { return this; }
    // The product's design size to report (top, left, bottom, right).
    void setDesignRect(const ERect& rect) { designRect_ = rect; }
    bool getRect(ERect** rect) override;
    // Keeps the value (shownValue); any thread.
    void setParameter(VstInt32 tag, float value) override;
    // Takes the refresh requests (1 -> 0).
    void idle() override;

    // The last value told of the tag; nothing when none came.
    std::optional<float> shownValue(std::int32_t tag) const;

protected:
    void openDevicePort(std::int32_t index, const char* name, bool input) override;

private:
    PortOpener openPort_;
    std::optional<ERect> designRect_;
    mutable std::mutex lock_;
    std::map<std::int32_t, float> shown_;
};

// The headless editor of a model built with one (fails the calling test when it has another).
HeadlessEditor& headlessEditor(const DevicePlug& plug);
