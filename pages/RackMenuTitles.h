#pragma once
// The rack editor's bank menus read their titles with the editors' shared rules.

#include "pages/common/MenuTitles.h"
