#pragma once
// The "ZIP " envelope: the four bytes "ZIP " followed by a zlib stream (deflate) of a text and
// its terminating zero. Data without the magic is plain text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZipEnvelope {

constexpr unsigned char kMagic[4] = {'Z', 'I', 'P', ' '};
// Largest text we inflate. A real state is a few hundred kilobytes at most; a stream that
// inflates beyond this is treated as corrupt rather than exhausting memory.
constexpr std::size_t kMaxInflatedBytes = 32u * 1024 * 1024;

bool hasMagic(const void* data, std::size_t size);

// Wraps bytes (the caller includes the text's terminating zero) at the zlib level (1-9);
// empty on failure.
std::vector<std::uint8_t> wrap(const void* data, std::size_t size, int level);

// Inflates the stream after the magic. The answer holds the inflated bytes followed by one
// terminating zero; nothing when the magic is missing or the stream is broken, truncated or
// larger than the limit.
std::optional<std::vector<char>> unwrap(const void* data, std::size_t size,
                                        std::size_t maxInflated = kMaxInflatedBytes);

}  // namespace ZipEnvelope
