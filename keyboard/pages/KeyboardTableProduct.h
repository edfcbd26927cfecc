#pragma once
// The keyboard's description for the table classes (TableProduct.h).

#include "tables/ParamTableProduct.h"
#include "tables/TableProduct.h"

namespace parlune {
const TableProduct& tableProduct();
// The cells of the layer and drum kit tables: the shared column cells over the keyboard's runs,
// and the keyboard's own per-row control tags.
const ParamTableProduct& paramTableProduct();
}  // namespace parlune
