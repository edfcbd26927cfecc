#pragma once
// The keyboard product's description of its banks.

#include "device/Banks.h"

namespace parlune {

// Bank files "%.3d.ParluneBanks" in the keyboard's data folder; a device id without a file starts
// with bank 1 "FLS001" (128 sounds) filled from the factory dump "FLS001" and an empty bank 2
// "RAM002"; no performances. Instances register under a device id through Banks::addInstance
// and leave through Banks::removeInstance.
extern const BankProduct kBankProduct;

}  // namespace parlune
