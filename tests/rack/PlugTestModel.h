#pragma once
// Helpers for tests of the rack model's parameter setting: a Plug on the test host, and readers
// of what the model marked for the SysEx pump. (Tests never derive from Plug: an instance joins
// the instance timer inside Plug's constructor, before a derived class would be complete.)

#include <cstdint>
#include <memory>
#include <set>

#include "rack/Plug.h"
#include "support/FakeHost.h"

namespace plugtest {

inline std::unique_ptr<tobrace::Plug> makeTestPlug() {
    return std::make_unique<tobrace::Plug>(testsupport::FakeHost::callback);
}

// Every device parameter marked for sending, taken as the pump takes them.
inline std::set<std::int32_t> takeDirty(tobrace::Plug& plug) {
    std::set<std::int32_t> ids;
    std::int32_t last = 0;
    for (std::int32_t id; (id = plug.takeNextDirtyParam(last)) >= 0; last = id) ids.insert(id);
    // The scan leaves the two algorithms to the pump's own steps.
    for (const std::int32_t algorithm : {tobrace::kFXInsertFXAlgo, tobrace::kSFXInsertFXAlgo})
        if (plug.takeDirtyParam(algorithm)) ids.insert(algorithm);
    return ids;
}

// The layers whose waveform is marked for sending.
inline std::set<std::int32_t> takeChangedWaveforms(tobrace::Plug& plug) {
    std::set<std::int32_t> layers;
    for (std::int32_t layer = 0; layer < tobrace::kNumLayers; ++layer)
        if (plug.takeWaveformChanged(layer)) layers.insert(layer);
    return layers;
}

// Sets a parameter to a plain value the way the editor does (setParameterAutomated).
inline void setPlain(tobrace::Plug& plug, std::int32_t id, float plain) {
    plug.setParameterAutomated(id, plug.plainToNormalized(id, plain));
}

}  // namespace plugtest
