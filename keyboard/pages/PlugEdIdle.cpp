// The keyboard editor's bank views at the idle: the flash and RAM sound tables of the System
// page, their layer-count displays and the drum keys' names. The rest of the idle and the edit
// gestures are the shared page editor's; the bank table request is never served here (there is
// no bank table).

#include <iterator>
#include <vector>

#include "keyboard/pages/PlugEd.h"
#include "tables/PatchTable.h"
#include "widgets/nToolTips.h"

namespace parlune {

void PlugEd::serveBankListsChanged() {
    if (!bankListsChanged.testAndClear()) return;
    const BankListPtr list = takeEditorBankList();
    if (!list) return;
    std::vector<BankSummary> banks;
    if (!summariseBanks(*list, banks)) return;

    // An absent table skips its part; one whose lock is busy is refreshed later.
    bool refreshed = true;
    for (PatchTable* table : {flsSoundTable, ramSoundTable})
        if (table && !table->refreshRows()) refreshed = false;
    if (!refreshed) bankListsChanged.testAndSet();

    // Flash is the list's first bank, RAM its second; a list without the bank counts nothing.
    nToolTips* displays[] = {flsLayerCountDisplay, ramLayerCountDisplay};
    for (std::size_t index = 0; index < std::size(displays); ++index)
        if (displays[index])
            displays[index]->showLayerCount(index < banks.size() ? banks[index].layers : 0);

    refreshDrumKeyNames();
}

}  // namespace parlune
