#pragma once
// Turns fuzz input into a dump body. The first byte chooses: even, the rest is the body as it
// stands; odd, the rest is a list of (offset high, offset low, value) triples written into a
// valid body, whose size the last two bytes of an incomplete triple (if any) then set. Patching
// valid bodies reaches the checks deep inside records that random bytes never get past.

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> fuzzDumpBody(const std::uint8_t* data, std::size_t size,
                                              const std::vector<std::uint8_t>& valid) {
    if (size == 0) return {};
    if ((data[0] & 1) == 0) return std::vector<std::uint8_t>(data + 1, data + size);
    std::vector<std::uint8_t> body = valid;
    std::size_t i = 1;
    for (; i + 3 <= size; i += 3) {
        const std::size_t at = (std::size_t{data[i]} << 8 | data[i + 1]) % (body.size() + 1);
        if (at < body.size()) body[at] = data[i + 2];
    }
    if (size - i == 2)
        body.resize((std::size_t{data[i]} << 8 | data[i + 1]) % (2 * valid.size() + 1));
    return body;
}
