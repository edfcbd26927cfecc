#pragma once
// A small product on PlugBaseJSON for the undo and state tests: eight named parameters, a
// control tag, an editor that records what it is told, and access to the protected state.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "core/ParamNameRegistry.h"
#include "core/PlugBaseJSON.h"
#include "support/FakeHost.h"

namespace statetest {

// Level: linear 0..1, default 0. Transpose: integer -50..49, default 0 (normalised 0.5).
// Switch: two-state, default On. P3..P7: linear 0..1, default 0.5.
enum : VstInt32 { kLevel, kTranspose, kSwitch, kP3, kP4, kP5, kP6, kP7, kNumTestParams };
inline constexpr VstInt32 kGUITag = 3500;
inline constexpr const char* kNames =
    "kSttLevel=0,kSttTranspose,kSttSwitch,kSttP3,kSttP4,kSttP5,kSttP6,kSttP7,kSttGUITag=3500";
inline constexpr VstInt32 kExtraValues = 2;

inline std::vector<ParamInfo> productTable() {
    // name, unit, default, min, max, kind, normalised (filled in), group
    std::vector<ParamInfo> table = {{"Level", "", 0, 0, 1, kCurveLinear, 0, 0},
                                    {"Transpose", "", 0, -50, 49, kCurveInteger, 0, 0},
                                    {"Switch", "Off/On", 1, 0, 1, kCurveTwoState, 0, 0}};
    for (VstInt32 i = kP3; i < kNumTestParams; ++i)
        table.push_back({"P", "", 0.5f, 0, 1, kCurveLinear, 0, 0});
    return table;
}

class RecordingEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    void setParameter(VstInt32 index, float value) override {
        {
            std::lock_guard guard(lock);
            values.emplace_back(index, value);
        }
        if (onValue) onValue(index, value);  // may edit the object again
    }
    std::vector<std::pair<VstInt32, float>> taken() {
        std::lock_guard guard(lock);
        return values;
    }

    std::function<void(VstInt32, float)> onValue;

private:
    std::mutex lock;
    std::vector<std::pair<VstInt32, float>> values;
};

class StatePlug : public PlugBaseJSON {
public:
    explicit StatePlug(std::vector<ParamInfo>& table, VstInt32 numPrograms = 1)
        : PlugBaseJSON(testsupport::FakeHost::callback, static_cast<VstInt32>(table.size()),
                       fourCharCode('Q', 'S', 'T', 'T'), table.data(),
                       static_cast<VstInt32>(table.size()) + kExtraValues, numPrograms) {
        loadParamNames(kNames);
    }

    void processBody(float**, float**, VstInt32, float) override {}
    void processDoubleBody(double**, double**, VstInt32, double) override {}
    bool getProductString(char* text, std::size_t size) override {
        vstCopyText(text, size, "Testbrace");
        return true;
    }

    RecordingEditor* attachEditor() {
        auto* recording = new RecordingEditor(this);
        setEditor(recording);
        return recording;
    }

    using PlugBaseJSON::abSlots;
    using PlugBaseJSON::allocateABSlots;
    using PlugBaseJSON::chunkBuffer;
    using PlugBaseJSON::chunkSize;
    using PlugBaseJSON::closeUndoBracket;
    using PlugBaseJSON::compressionLevel;
    using PlugBaseJSON::programs;
    using PlugBaseJSON::pushUndoEntry;
    using PlugBaseJSON::undoing;
};

}  // namespace statetest
