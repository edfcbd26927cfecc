#pragma once
// The rack product's description of its banks.

#include "device/Banks.h"

namespace tobrace {

// Bank files "%.3d.TobraceBanks" in the rack's data folder; a device id without a file starts
// with bank 1 "RAM001" (128 sounds, 32 performances) filled from the factory dump "RAM001".
extern const BankProduct kBankProduct;

}  // namespace tobrace
