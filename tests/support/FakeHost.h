#pragma once
// A host callback for tests that records every request a plug-in object makes and answers as
// one of our two hosts does: the VST 3 wrapper (process level 4 offline, else 2; no names) or
// the standalone program (version 2048, events always taken, everything else 0). Tests can
// make it answer a host vendor or product name.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/vst2/AEffect.h"

namespace testsupport {

// One event of a processEvents request, copied while the request ran.
struct RecordedEvent {
    VstInt32 type = 0;
    VstInt32 deltaFrames = 0;
    VstInt32 flags = 0;
    std::vector<unsigned char> bytes;  // MIDI: the four data bytes; SysEx: the dump
    VstIntPtr reserved1 = 0;           // MIDI: reserved1 byte; SysEx: resvd1
    VstIntPtr reserved2 = 0;           // MIDI: reserved2 byte; SysEx: resvd2
};

struct HostCall {
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    std::vector<RecordedEvent> events;  // audioMasterProcessEvents only

    // A short readable form: "automate 3 0.25", "beginEdit 3", "endEdit 3", "prch 2",
    // "wantMidi 1", "processLevel", "vendorString", "productString", "ioChanged",
    // "sizeWindow 800 600", "version", "getTime", "processEvents 2", or "opcode N I V".
    std::string text() const;
};

class FakeHost {
public:
    enum class Kind { Vst3, Standalone };

    // The newest live FakeHost receives the calls of plug-in records no test attached.
    explicit FakeHost(Kind kind = Kind::Vst3);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    // The audioMasterCallback to hand to a plug-in object.
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt);

    // Routes the calls of this record to this host (through the record's `user` field).
    void attach(AEffect* effect) { effect->user = this; }

    // Answers; safe to change only while no plug-in thread calls.
    bool offline = false;                      // VST 3 process level
    std::optional<std::string> vendorString;   // answer to audioMasterGetVendorString
    std::optional<std::string> productString;  // answer to audioMasterGetProductString
    VstTimeInfo timeInfo{};                    // VST 3 answer to audioMasterGetTime

    std::vector<HostCall> calls() const;
    // The events of every audioMasterProcessEvents call since the last clear, in order; clears.
    std::vector<RecordedEvent> takeProcessedEvents();
    // text() of every call, in order; with an opcode, only the calls with that opcode.
    std::vector<std::string> trace() const;
    std::vector<std::string> trace(VstInt32 opcode) const;
    void clear();

private:
    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    Kind kind_;
    FakeHost* previous_;
    mutable std::mutex lock_;
    std::vector<HostCall> calls_;
};

}  // namespace testsupport
