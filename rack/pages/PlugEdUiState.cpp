// The rack's own part of the project state (the performance page, the insert-effect and part
// envelope pages, the selected part and bank, the parts' remembered sound submenus), its Save
// buttons and the keyboard's part-following option. The rest is shared
// (PageEditorUiState.cpp).

#include <vector>

#include "rack/RackParamIds.h"
#include "rack/pages/PlugEd.h"
#include "widgets/CJSONMenu.h"

namespace tobrace {

namespace {

constexpr std::int32_t kNoUpperLimit = 0x7FFFFFFF;

const PlugEd& rack(const PageEditor& e) {
    return static_cast<const PlugEd&>(e);
}
PlugEd& rack(PageEditor& e) {
    return static_cast<PlugEd&>(e);
}

}  // namespace

std::vector<PageEditor::UiStateNumber> PlugEd::uiStateNumbers() const {
    // "perfPage" is read into the page to show, which the next page push makes the page shown.
    static const std::vector<UiStateNumber> numbers = {
        {"perfPage", 0, 2,
         [](const PageEditor& e) {
             // An editor that is closed (or not yet synchronised after a read) still owes the
             // page it was asked to show: that one is written, not a stale shown page.
             return e.getFrame() ? rack(e).perfPageShown.load() : rack(e).perfPage.load();
         },
         [](PageEditor& e, std::int32_t v) { rack(e).perfPage.store(v); }},
        {"fxParamsPage", 0, 2, [](const PageEditor& e) { return rack(e).fxParamsPage; },
         [](PageEditor& e, std::int32_t v) { rack(e).fxParamsPage = v; }},
        {"partEnvPage", 0, 1, [](const PageEditor& e) { return rack(e).partEnvPage; },
         [](PageEditor& e, std::int32_t v) { rack(e).partEnvPage = v; }},
        layerLFONoisePageNumber(),
        layerEnvPageNumber(),
        layerModPageNumber(),
        {"selectedPart", 0, kParts - 1,
         [](const PageEditor& e) { return rack(e).selectedPart.load(); },
         [](PageEditor& e, std::int32_t v) { rack(e).selectedPart.store(v); }},
        selectedLayerNumber(),
        // The bank list's size is known only where the index is used; those uses clamp it again.
        {"selectedBankIndex", -1, kNoUpperLimit,
         [](const PageEditor& e) { return rack(e).selectedBankIndex; },
         [](PageEditor& e, std::int32_t v) { rack(e).selectedBankIndex = v; }},
    };
    return numbers;
}

void PlugEd::writeProductSubMenus(cJSON* state) {
    writeBankSubMenus(state, "lastSoundSubMenus", lastSoundSubMenu.data(), lastSoundSubMenu.size());
}

void PlugEd::restoreProductSubMenus(const cJSON* state) {
    if (soundMenu) restoreSoundSubMenus(state);
}

void PlugEd::restoreSoundSubMenus(const cJSON* state) {
    restoreBankSubMenus(state, "lastSoundSubMenus", soundMenu, lastSoundSubMenu.data(),
                        lastSoundSubMenu.size());
}

void PlugEd::applyUiPreferences() {
    PageEditor::applyUiPreferences();
    kbdChanFollowsPart.store(settingIsOn("Kbd Chan Follows Part", false));
    updateKeyboardChannelPart();
}

}  // namespace tobrace
