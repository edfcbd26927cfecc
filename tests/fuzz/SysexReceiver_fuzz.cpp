// Feeds arbitrary byte streams to the SysEx receiver. The first input byte picks how the stream
// is read (product, kind filter, target bank, program override, handshake, a bank transfer that
// requests or sends); the rest is the stream. The stream is read once whole and once in pieces
// (cut where the second byte says); both readings must make the same calls and leave the same
// bank slots, and every slot the receiver fills holds one message from F0 to F7.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rack/RackSysexReceiver.h"
#include "tests/device/RecordingSysexTarget.h"

namespace {

constexpr SysexReceiverProduct kKeyboardLike{
    .dumpKinds = sysexKindBit(1) | sysexKindBit(3),
    .containerKinds = sysexKindBit(1),
    .maxDumpBody = 3200,
    .maxContainerText = 8192,
    .checksumErrorSkipsRequestSlot = true,
    .isUserBank = [](int number) { return number == 1 || number == 2; },
};

struct Reading {
    std::vector<std::string> events;
    Bank target{9, "Target"};
    Bank transferBank{2, "Transfer"};
};

Reading readStream(std::uint8_t mode, const std::uint8_t* data, std::size_t size,
                   std::size_t piece) {
    Reading r;
    testsupport::RecordingSysexTarget target;
    target.handshake = (mode & 0x20) != 0;
    BankUpdateRequest request{.bank = 2,
                              .sounds = {0, 5, 127, 200, -1},
                              .performances = {1, 31, 40},
                              .send = (mode & 0x80) != 0,
                              .emptyAsCommand = true};
    if (mode & 0x40) target.transfer = testsupport::transferAt(&r.transferBank, &request, 0, 0);
    const SysexReceiverProduct& product =
        (mode & 0x01) ? kKeyboardLike : tobrace::rackSysexReceiverProduct();
    const SysexReceiveOptions options{
        .kindFilter = ((mode >> 1) & 0x07) < 5 ? ((mode >> 1) & 0x07) - 1 : -1,
        .targetBank = (mode & 0x10) ? &r.target : nullptr,
        .programOverride = (mode & 0x08) ? 100 : -1,
    };
    SysexReceiver receiver(product, target, options);
    for (std::size_t at = 0; at < size; at += piece)
        receiver.receive(data + at, std::min(piece, size - at));
    r.events = std::move(target.events);
    return r;
}

bool wellFormedSlots(const Bank& bank) {
    const auto ok = [](const std::vector<std::uint8_t>& data) {
        return data.empty() || (data.size() >= 10 && data.front() == 0xF0 && data.back() == 0xF7);
    };
    for (const BankSound& s : bank.sounds)
        if (!ok(s.data)) return false;
    for (const BankPerformance& p : bank.performances)
        if (!ok(p.data)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    const std::size_t piece = data[1] % 17 + 1;
    const std::uint8_t* stream = data + 2;
    const std::size_t length = size - 2;

    const Reading whole = readStream(mode, stream, length, length ? length : 1);
    const Reading pieces = readStream(mode, stream, length, piece);
    if (whole.events != pieces.events || !(whole.target == pieces.target) ||
        !(whole.transferBank == pieces.transferBank))
        __builtin_trap();
    if (!wellFormedSlots(whole.target) || !wellFormedSlots(whole.transferBank)) __builtin_trap();
    return 0;
}
