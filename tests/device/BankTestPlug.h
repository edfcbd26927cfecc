#pragma once
// Test peers of the bank store.
//
// BankTestPlug: a stand-in for a plug-in instance as the bank store sees it: it counts what reaches
// it, notes calls that arrive while it is not registered, and stores factory dumps the way the
// SysEx receiver does in its simplest form (each sound or performance dump into the slot its
// address names, its name taken from the first 16 body bytes).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "device/Banks.h"
#include "device/DumpRecord.h"
#include "device/SysexCodec.h"

namespace testsupport {

class BankTestPlug : public BankPlug {
public:
    void setDumpInProgress(float value) override {
        if (!registered) ++callsWhileGone;
        lastDumpInProgress = value;
        ++dumpInProgressCalls;
    }

    void requestEditorBankRefresh() override {
        if (!registered) ++callsWhileGone;
        ++refreshRequests;
    }

    void receiveSysexIntoBank(const std::uint8_t* bytes, std::size_t size, Bank& target) override {
        ++seedCalls;
        seededBytes.assign(bytes, bytes + size);
        seedTarget = &target;
        if (onSeed) onSeed(target);
        std::size_t pos = 0;
        while (pos < size) {
            DumpMessage message;
            if (bytes[pos] != kSysexStart ||
                parseDumpMessage(bytes + pos, size - pos, message) != DumpMessageError::None) {
                ++pos;
                continue;
            }
            store(bytes + pos, message, target);
            pos += message.size;
        }
    }

    // Marks the plug as in or out of the registry, around addInstance and removeInstance.
    std::atomic<bool> registered{false};
    std::atomic<int> callsWhileGone{0};
    std::atomic<int> dumpInProgressCalls{0};
    std::atomic<float> lastDumpInProgress{-1.0f};
    std::atomic<int> refreshRequests{0};

    int seedCalls = 0;
    std::vector<std::uint8_t> seededBytes;
    const Bank* seedTarget = nullptr;
    std::function<void(Bank&)> onSeed;  // runs inside the registration, before storing

private:
    static void store(const std::uint8_t* bytes, const DumpMessage& message, Bank& target) {
        char name[kDumpNameSize + 1] = {};
        if (message.body.size() >= kDumpNameSize) readDumpName(message.body.data(), name);
        const std::vector<std::uint8_t> data(bytes, bytes + message.size);
        const auto bankByte = static_cast<std::uint8_t>(target.number);
        const std::uint8_t x = message.address.x;
        if (message.address.kind == kObjectSound && x < target.sounds.size()) {
            BankSound& slot = target.sounds[x];
            slot = BankSound(bankByte, x);
            slot.name = name;
            slot.data = data;
        } else if (message.address.kind == kObjectPerformance &&
                   x % 32u < target.performances.size()) {
            BankPerformance& slot = target.performances[x % 32u];
            slot = BankPerformance(bankByte, static_cast<std::uint8_t>(x % 32u));
            slot.name = name;
            slot.data = data;
        }
    }
};

}  // namespace testsupport
