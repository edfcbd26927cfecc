#pragma once
// The keyboard's description for the table classes (TableProduct.h).

#include "tables/TableProduct.h"

namespace parlune {
const TableProduct& tableProduct();
}  // namespace parlune
