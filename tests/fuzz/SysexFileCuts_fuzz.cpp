// Feeds arbitrary bytes, as a .syx file would hold them, to the cuts the file loads use. Every
// message they give is a piece of the input, in input order, starting with F0; the complete
// ones end with their first F7 and hold no other F0 or F7; the pieces split at the starts put
// back together give the input from its first F0 on. The first message is the first complete
// one, and a limit on the count gives the leading messages of the unlimited cut.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCheck.h"
#include "device/SysexFileCuts.h"

namespace {

using fuzztest::check;
using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t kStart = 0xF0;
constexpr std::uint8_t kEnd = 0xF7;

// Where each message lies in the input, each found at or after the end of the one before;
// traps when one is not a piece of the input.
std::vector<std::size_t> placeInOrder(Bytes input, const std::vector<SysexBytes>& parts) {
    std::vector<std::size_t> starts;
    std::size_t from = 0;
    for (const SysexBytes& part : parts) {
        check(!part.empty());
        const auto at = std::search(input.begin() + static_cast<std::ptrdiff_t>(from), input.end(),
                                    part.begin(), part.end());
        check(at != input.end());
        const auto start = static_cast<std::size_t>(at - input.begin());
        starts.push_back(start);
        from = start + part.size();
    }
    return starts;
}

void checkComplete(const SysexBytes& message) {
    check(message.size() >= 2);
    check(message.front() == kStart && message.back() == kEnd);
    for (std::size_t i = 1; i + 1 < message.size(); ++i)
        check(message[i] != kStart && message[i] != kEnd);
}

void checkCompleteMessages(Bytes input) {
    const std::vector<SysexBytes> all = tobrace::completeSysexMessages(input, SIZE_MAX);
    for (const auto& message : all) checkComplete(message);
    placeInOrder(input, all);

    // Reference count: an F7 closes a message when an F0 came since the last F7 that closed one.
    std::size_t expected = 0;
    bool open = false;
    for (const std::uint8_t byte : input) {
        if (byte == kStart) open = true;
        if (byte == kEnd && open) {
            ++expected;
            open = false;
        }
    }
    check(all.size() == expected);

    // A limit keeps the leading messages.
    const std::size_t limit = input.empty() ? 0 : input[0] % 5;
    const std::vector<SysexBytes> some = tobrace::completeSysexMessages(input, limit);
    check(some.size() == std::min(limit, all.size()));
    check(std::equal(some.begin(), some.end(), all.begin()));

    // The first message is the first complete one.
    const SysexBytes first = tobrace::firstSysexMessage(input);
    if (all.empty()) {
        check(first.empty());
    } else {
        check(first == all.front());
        // It ends at the first F7 that follows an F0.
        const auto f0 = std::find(input.begin(), input.end(), kStart);
        const auto f7 = std::find(f0, input.end(), kEnd);
        check(f7 != input.end());
        const auto end = static_cast<std::size_t>(f7 - input.begin()) + 1;
        check(first.size() <= end);
        check(std::equal(first.rbegin(), first.rend(),
                         input.rend() - static_cast<std::ptrdiff_t>(end)));
    }
}

void checkSplitAtStarts(Bytes input) {
    const std::vector<SysexBytes> parts = tobrace::splitAtMessageStarts(input);
    const auto f0 = std::find(input.begin(), input.end(), kStart);
    std::vector<std::uint8_t> joined;
    for (const auto& part : parts) {
        check(!part.empty() && part.front() == kStart);
        check(std::find(part.begin() + 1, part.end(), kStart) == part.end());
        joined.insert(joined.end(), part.begin(), part.end());
    }
    check(std::equal(joined.begin(), joined.end(), f0, input.end()));
    check(static_cast<std::size_t>(std::count(input.begin(), input.end(), kStart)) == parts.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exact-size copy, so that any read past the end is caught.
    const std::vector<std::uint8_t> input(data, data + size);
    checkCompleteMessages(input);
    checkSplitAtStarts(input);
    return 0;
}
