// The keyboard's copy, link and initialise commands: the shared editor's layer commands and
// drum-key menu over the keyboard's profile (no part commands). The tags are kept here as a
// table, the list of what the handler takes.

#include <algorithm>
#include <array>

#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParlunePlug.h"
#include "keyboard/pages/PlugEd.h"

namespace parlune {

namespace {

constexpr std::array kCopyLinkCommandTags = {
    std::int32_t{kLayerParamCopyMenu},
    std::int32_t{kLayerParamCopySingleMenu},
    std::int32_t{kLayerParamLinkMenu},
    std::int32_t{kGUILayerParamWaveformSectionMenu},
    std::int32_t{kGUILayerParamWaveformSectionMenu + 1},
    std::int32_t{kGUILayerParamWaveformSectionMenu + 2},
    std::int32_t{kGUILayerParamWaveformSectionMenu + 3},
    std::int32_t{kGUILayerParamWaveformSectionMenu + 4},
    std::int32_t{kGUILayerParamWaveformSectionMenu + 5},
    std::int32_t{kGUILayerParamWaveformSectionMenu + 6},
    std::int32_t{kGUILayerParamOutputSectionMenu},
    std::int32_t{kLayerSectionParamLinkMenu},
    std::int32_t{kLayerSectionParamUnlinkMenu},
    std::int32_t{kGUILayerMenu},
    std::int32_t{kLayerMenu},
    std::int32_t{kLayerCopyMenu},
    std::int32_t{kLayerCopySingleMenu},
    std::int32_t{kLayerLinkMenu},
    std::int32_t{kLayerUnlinkMenu},
    std::int32_t{kDrumKitTableRightClickMenu},
};
static_assert(std::is_sorted(kCopyLinkCommandTags.begin(), kCopyLinkCommandTags.end()));
static_assert(kGUILayerParamOutputSectionMenu == kGUILayerParamWaveformSectionMenu + 7);

}  // namespace

std::span<const std::int32_t> PlugEd::copyLinkCommandTags() {
    return kCopyLinkCommandTags;
}

bool PlugEd::copyLinkCommand(CControl* control, std::int32_t tag, float value) {
    if (!std::binary_search(kCopyLinkCommandTags.begin(), kCopyLinkCommandTags.end(), tag))
        return false;
    return sharedCopyLinkCommand(control, tag, value);
}

void PlugEd::requestSoundDumpFromDevice() {
    if (keyboardPlug) keyboardPlug->requestSoundDump();
}

}  // namespace parlune
