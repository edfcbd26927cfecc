#pragma once
// A bank transfer of the sender as the receiver sees it: a snapshot taken when a reply's address
// has been read, and handed back when the reply is complete so that the sender stores it (or
// skips the slot) only if the transfer is still the same one, at the same position.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/Banks.h"

struct SysexBankTransfer {
    Bank* bank = nullptr;  // the bank being worked on, in the list the transfer holds
    const BankUpdateRequest* request = nullptr;
    std::size_t soundPosition = 0;        // index into request->sounds
    std::size_t performancePosition = 0;  // index into request->performances
    std::uint64_t serial = 0;             // tells one transfer apart from a later one
    // Keep the request and the bank list alive while the snapshot is looked at, even when the
    // transfer ends meanwhile on another thread.
    std::shared_ptr<const BankUpdateRequest> requestHold;
    BankListPtr listHold;
};
