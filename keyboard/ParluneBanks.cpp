/*
 * Constant data only: the factory banks, slot counts and names that describe the keyboard's banks
 * to the shared bank code.
 */
#include "keyboard/ParluneBanks.h"

#include "core/QorGlobalPreferences.h"

namespace parlune {

namespace {
constexpr BankFactoryBank kFactoryBanks[] = {{1, "FLS001"}, {2, "RAM002"}};
}  // namespace

const BankProduct kBankProduct{
    .keyPath = QorGlobalPreferences::kParluneKeyPath,
    .vendor = "Qorvane",
    .product = "Parlune",
    .factoryBanks = kFactoryBanks,
    .factoryResource = "FLS001",
    .soundSlots = Bank::kSoundSlots,
    .performanceSlots = 0,
};

}  // namespace parlune
