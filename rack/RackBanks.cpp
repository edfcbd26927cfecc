/*
 * Defines the one constant that tells the shared bank code the rack's names, its single factory
 * bank and its slot counts.
 */
#include "rack/RackBanks.h"

#include "core/QorGlobalPreferences.h"

namespace tobrace {

namespace {
constexpr BankFactoryBank kFactoryBanks[] = {{1, "RAM001"}};
}  // namespace

const BankProduct kBankProduct{
    .keyPath = QorGlobalPreferences::kTobraceKeyPath,
    .vendor = "Qorvane",
    .product = "Tobrace",
    .factoryBanks = kFactoryBanks,
    .factoryResource = "RAM001",
    .soundSlots = Bank::kSoundSlots,
    .performanceSlots = Bank::kPerformanceSlots,
};

}  // namespace tobrace
