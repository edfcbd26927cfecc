// Packing and checksumming a dump body, and unpacking it again, for bodies from one System record
// to far more than any single dump (the factory dump file is 78360 bytes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "device/SysexCodec.h"

namespace {

// Fills the body from a linear congruential generator with a fixed seed, so each run packs the
// same bytes. The unsigned product wraps modulo 2^32, and the top byte is taken because the low
// bits of such a generator repeat after short periods. The first byte is 5.
std::vector<std::uint8_t> bodyOf(std::size_t size) {
    std::vector<std::uint8_t> body(size);
    std::uint32_t x = 12345;
    for (auto& b : body) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return body;
}

void BM_PackAndChecksum(benchmark::State& state) {
    const auto body = bodyOf(static_cast<std::size_t>(state.range(0)));
    SysexBytes packed;
    for (auto _ : state) {
        // Starts each pass with an empty buffer, so it holds one packed body and its checksum
        // rather than growing from pass to pass.
        packed.clear();
        const std::uint16_t sum = packSysexData(packed, body.data(), body.size());
        appendChecksum(packed, sum);
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PackAndChecksum)->Arg(28)->Arg(3126)->Arg(78360)->Arg(1 << 20);

void BM_UnpackAndChecksum(benchmark::State& state) {
    const auto body = bodyOf(static_cast<std::size_t>(state.range(0)));
    SysexBytes packed;
    // Packed once outside the timed loop and without a checksum appended: the unpacker gets the
    // data alone, plus the body size to expect.
    packSysexData(packed, body.data(), body.size());
    SysexBytes out;
    for (auto _ : state) {
        const UnpackResult r = unpackSysexData(packed.data(), packed.size(),
                                               static_cast<std::uint32_t>(body.size()), out);
        benchmark::DoNotOptimize(r.sum);
    }
    // Counts unpacked body bytes, as the packing benchmark does, so the two rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UnpackAndChecksum)->Arg(28)->Arg(78360)->Arg(1 << 20);

}  // namespace
