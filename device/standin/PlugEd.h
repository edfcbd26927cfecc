#pragma once
// STAND-IN for the rack editor. The rack editor pages replace this class; until they exist it
// is the editor the rack's model gets from createPlugEditor, owns as its effect editor and
// deletes when it goes. It opens no window and draws nothing: everything the model reads and
// raises is DeviceEditor's.

#include <cstdint>

#include "device/DeviceEditor.h"

namespace tobrace {

class Plug;

class PlugEd : public DeviceEditor {
public:
    // The editor of `plug` (null: an editor with no model, whose port menus open nothing).
    PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out);
    ~PlugEd() override;

    // The design size of the rack editor (1184 x 828 pixels), so hosts make room for it. The
    // stand-in opens no window: the host shows an empty area of that size.
    bool getRect(ERect** rect) override {
        if (rect) *rect = &designRect_;
        return rect != nullptr;
    }

protected:
    void openDevicePort(std::int32_t index, const char* name, bool input) override;

private:
    ERect designRect_{0, 0, 828, 1184};  // top, left, bottom, right
    Plug* plug_;
};

}  // namespace tobrace
