// Feeds arbitrary bytes to the bank-file reader of both kinds of product (with and without
// performances). A file that is read must hold only slots the product's banks have, with every
// stored message's type byte at 2, and must write and read back to the same banks; a file that is
// refused must leave the caller's banks as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "device/Banks.h"
#include "keyboard/ParluneBanks.h"
#include "rack/RackBanks.h"

namespace {

using fuzztest::check;

template <class Slot>
void checkSlots(const std::vector<Slot>& slots, int slotCount) {
    check(slots.size() <= static_cast<std::size_t>(slotCount));
    for (const Slot& slot : slots) {
        check(slot.bank <= 127);
        check(slot.prog < slotCount);
        if (slot.data.size() > 5) check(slot.data[5] == 2);
    }
}

void run(const std::vector<std::uint8_t>& input, const BankProduct& product) {
    BankList banks{Bank(9, "kept")};
    if (!readBankFile(input.data(), input.size(), product, banks)) {
        check(banks.size() == 1 && banks[0].name == "kept" && banks[0].number == 9);
        return;
    }
    check(banks.size() <= 128);
    for (const Bank& bank : banks) {
        check(bank.number >= 0 && bank.number <= 127);
        checkSlots(bank.sounds, product.soundSlots);
        checkSlots(bank.performances, product.performanceSlots);
    }
    const std::string text = bankFileText(banks, product);
    check(!text.empty() && text.back() == '\0');
    BankList again;
    check(readBankFile(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), product,
                       again));
    check(again == banks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exact-size copy, so that any read past the end is caught.
    const std::vector<std::uint8_t> input(data, data + size);
    run(input, tobrace::kBankProduct);
    run(input, parlune::kBankProduct);
    return 0;
}
