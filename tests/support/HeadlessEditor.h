#pragma once
// An editor with no views and no product knowledge, for the device tests of a product whose
// real editor is not linked: the test program defines the product's createPlugEditor with it
// and passes the model's port opening as `openPort`. Everything the model reads and raises is
// DeviceEditor's; the editor opens no window and reports no size.

#include <cstdint>
#include <functional>

#include "device/DeviceEditor.h"

class HeadlessEditor : public DeviceEditor {
public:
    // Opens the device port the menu chose (index -1 and name "" for the host).
    using PortOpener = std::function<void(std::int32_t index, const char* name, bool input)>;

    HeadlessEditor(AudioEffect* effect, platform::MidiIn* in, platform::MidiOut* out,
                   PortOpener openPort);
    ~HeadlessEditor() override;

protected:
    void openDevicePort(std::int32_t index, const char* name, bool input) override;

private:
    PortOpener openPort_;
};
