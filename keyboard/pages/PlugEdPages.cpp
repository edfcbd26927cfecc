// The keyboard's page, selection and view commands: the shared editor's over the keyboard's
// profile (the pages Drum Kit, Sound and System; no parts or performance). The tags are kept
// here as a table, the list of what the handler takes.

#include <algorithm>
#include <array>

#include "core/FrameworkTags.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/pages/PlugEd.h"

namespace parlune {

namespace {

constexpr std::array kPageCommandTags = {
    std::int32_t{kGUIResize},
    std::int32_t{kGUIMIDILearn},
    std::int32_t{kGUIDrumKit},
    std::int32_t{kGUISound},
    std::int32_t{kGUISystem},
    std::int32_t{kLayerLFONoisePage},
    std::int32_t{kLayerEnvPage},
    std::int32_t{kLayerModPage},
    std::int32_t{kBuildKitInsertFXModDestMenu},
    std::int32_t{kBuildSoundInsertFXModDestMenu},
    std::int32_t{kGUISelectedLayer},
    std::int32_t{kGUILayerSelectMenu},
    std::int32_t{kFocusLayerParam},
    std::int32_t{kGUIFocusLayerParamMenu},
    std::int32_t{kFocusLayerParamMenu},
    std::int32_t{kGUIShowKeyboard},
};
static_assert(std::is_sorted(kPageCommandTags.begin(), kPageCommandTags.end()));

}  // namespace

std::span<const std::int32_t> PlugEd::pageCommandTags() {
    return kPageCommandTags;
}

bool PlugEd::pageCommand(CControl* control, std::int32_t tag, float value) {
    if (!std::binary_search(kPageCommandTags.begin(), kPageCommandTags.end(), tag)) return false;
    return sharedPageCommand(control, tag, value);
}

}  // namespace parlune
