#pragma once
// The layer parameters the keyboard's layer focus column offers, in menu order (layer 1's ids;
// the waveform through its control tag).

#include <cstdint>
#include <iterator>

#include "keyboard/ParluneParamIds.h"
#include "pages/FocusLayerParams.h"

namespace parlune {

inline constexpr std::int32_t kFocusLayerParams[] = {QV_FOCUS_LAYER_PARAMS(QV_FOCUS_ID)};

static_assert(std::size(kFocusLayerParams) == kFocusLayerParamCount);

}  // namespace parlune
