/*
 * Each idle call takes all four refresh requests and ignores the results, so a raised request
 * changes nothing shown.
 */
#include "device/PlugEd.h"

#include "device/Plug.h"

namespace tobrace {

PlugEd::PlugEd(Plug* plug) : AEffEditor(plug) {}

PlugEd::~PlugEd() = default;

void PlugEd::idle() {
    deviceBankListsRefresh.testAndClear();
    deviceTablesRefresh.testAndClear();
    bankListRefreshRequest.testAndClear();
    dumpReceivedRefresh.testAndClear();
}

}  // namespace tobrace
