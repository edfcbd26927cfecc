/*
 * Turns a block of bytes into a tagged zlib stream and back, wholly in memory. Both directions
 * drive a z_stream in bounded pieces, growing the result vector by one piece before each zlib call
 * and trimming it to what was written. Unwrapping first tests for the tag, then inflates what
 * follows it. No state outlives a call.
 */
#include "core/ZipEnvelope.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace ZipEnvelope {

namespace {
constexpr std::size_t kPiece = 16384;  // zlib is fed and drained in pieces of this size
}

bool hasMagic(const void* data, std::size_t size) {
    return data && size >= sizeof kMagic && std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

std::vector<std::uint8_t> wrap(const void* data, std::size_t size, int level) {
    if (!data && size) return {};
    z_stream z{};
    if (deflateInit(&z, std::clamp(level, 1, 9)) != Z_OK) return {};
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    const auto* in = static_cast<const std::uint8_t*>(data);
    std::size_t fed = 0;
    int rc = Z_OK;
    do {
        const std::size_t piece = std::min(kPiece, size - fed);
        z.next_in = const_cast<Bytef*>(in + fed);
        z.avail_in = static_cast<uInt>(piece);
        fed += piece;
        // The last piece carries Z_FINISH: 40000 bytes go in as 16384, 16384 and 7232. Size 0
        // still makes one pass, giving a complete empty stream.
        const int flush = fed == size ? Z_FINISH : Z_NO_FLUSH;
        // A full output piece may mean deflate holds more, so it runs again until room is left.
        do {
            const std::size_t at = out.size();
            out.resize(at + kPiece);
            z.next_out = out.data() + at;
            z.avail_out = static_cast<uInt>(kPiece);
            rc = deflate(&z, flush);
            out.resize(at + kPiece - z.avail_out);
            if (rc == Z_STREAM_ERROR) {
                deflateEnd(&z);
                return {};
            }
        } while (z.avail_out == 0);
    } while (fed < size);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) return {};
    return out;
}

std::optional<std::vector<char>> unwrap(const void* data, std::size_t size, std::size_t maxInflated) {
    if (!hasMagic(data, size)) return std::nullopt;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    const auto* in = static_cast<const std::uint8_t*>(data) + sizeof kMagic;
    const std::size_t inSize = size - sizeof kMagic;
    std::vector<char> out;
    std::size_t fed = 0;
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        if (z.avail_in == 0) {
            if (fed == inSize) break;  // input used up before the stream ended
            const std::size_t piece = std::min(kPiece, inSize - fed);
            z.next_in = const_cast<Bytef*>(in + fed);
            z.avail_in = static_cast<uInt>(piece);
            fed += piece;
        }
        const std::size_t at = out.size();
        // Tested before growing, so out can pass the limit by less than one piece; the check after
        // the loop refuses that excess.
        if (at >= maxInflated) break;
        out.resize(at + kPiece);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        z.avail_out = static_cast<uInt>(kPiece);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(at + kPiece - z.avail_out);
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) break;
        // Z_BUF_ERROR only means no progress was possible, so it ends the loop only once all input
        // is consumed.
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && fed == inSize) break;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END || out.size() > maxInflated) return std::nullopt;
    out.push_back('\0');
    return out;
}

}  // namespace ZipEnvelope
