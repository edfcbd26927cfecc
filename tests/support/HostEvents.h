#pragma once
// A block of host events for processEvents, built with the event list the plug itself uses. The
// SysEx payloads live as long as the block.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/VstEventList.h"
#include "support/MidiTestBytes.h"

namespace testsupport {

class HostEvents {
public:
    HostEvents& midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2 = 0) {
        VstMidiEvent e{};
        e.type = kVstMidiType;
        e.byteSize = sizeof e;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        list_.addEvent(reinterpret_cast<const VstEvent*>(&e));
        return *this;
    }
    HostEvents& cc(std::uint8_t channel, std::uint8_t controller, std::uint8_t value) {
        return midi(static_cast<std::uint8_t>(0xB0 | channel), controller, value);
    }
    // `resvd1` as the host filled it (the plug sets it on what it passes on).
    HostEvents& sysex(MidiBytes bytes, VstInt32 resvd1 = 0) {
        payloads_.push_back(std::move(bytes));
        VstMidiSysexEvent e{};
        e.type = kVstSysExType;
        e.byteSize = sizeof e;
        e.dumpBytes = static_cast<VstInt32>(payloads_.back().size());
        e.sysexDump = reinterpret_cast<char*>(payloads_.back().data());
        e.resvd1 = resvd1;
        list_.addEvent(reinterpret_cast<const VstEvent*>(&e));
        return *this;
    }
    VstEvents* get() { return list_.getEvents(); }

private:
    VstEventList list_;
    std::vector<MidiBytes> payloads_;
};

}  // namespace testsupport
