#pragma once
// An open rack editor whose device id has a bank list the test fills, with scripted pop-up
// menus (no menu ever waits for a user).

#include "BankListFixture.h"
#include "PlugEdAccess.h"
#include "RackEditorFixture.h"

namespace pagestest {

using RackBankListTest = BankListTest<RackEditorTest>;

}  // namespace pagestest
