#pragma once
// What the rack editor's bank menus read from their titles and JSON keys (the editors' shared
// readers).

#include "pages/MenuTitles.h"

namespace tobrace {

using ::isUserBankKey;
using ::titleNumber;

}  // namespace tobrace
