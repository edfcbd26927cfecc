#pragma once
// Record bodies to feed the simulated synthesizer, laid out as the device keeps them: chunks of
// a big-endian length (counting the whole chunk) and a four-letter tag. Only the parts the
// device looks at are filled in; the rest carries a pattern so that any lost or moved byte
// shows.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "device/SysexCodec.h"

namespace synthtest {

inline std::uint32_t big32(const SysexBytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes.at(at)} << 24) | (std::uint32_t{bytes.at(at + 1)} << 16) |
           (std::uint32_t{bytes.at(at + 2)} << 8) | std::uint32_t{bytes.at(at + 3)};
}

inline void putBig32(SysexBytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

inline void putChunk(SysexBytes& bytes, std::size_t at, std::uint32_t length,
                     std::string_view tag) {
    putBig32(bytes, at, length);
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + 4 + i) = static_cast<std::uint8_t>(tag[i]);
}

// Bytes that differ from their neighbours, starting at seed.
inline void fillPattern(SysexBytes& bytes, std::size_t from, std::size_t to, std::uint8_t seed) {
    for (std::size_t i = from; i < to; ++i) bytes.at(i) = static_cast<std::uint8_t>(seed + 3 * i);
}

inline SysexBytes systemBody(std::uint8_t seed) {
    SysexBytes body(28);
    fillPattern(body, 8, body.size(), seed);
    putChunk(body, 0, 28, "GBL1");
    return body;
}

// A sound of `layers` layer records (1-16) and no insert effect: the first offset table (insert
// effect at 16, common record at 20, layer table at 24), the common record at 32, the layer
// table at 68 and the layer records from 140 on.
inline SysexBytes soundBody(std::size_t layers, std::uint8_t seed) {
    const std::size_t size = 140 + 180 * layers;
    SysexBytes body(size);
    fillPattern(body, 0, size, seed);
    putChunk(body, 0, static_cast<std::uint32_t>(size), "PRG1");
    putChunk(body, 8, 24, "OFST");
    putBig32(body, 16, 0);
    putBig32(body, 20, 32);
    putBig32(body, 24, 68);
    putChunk(body, 32, 36, "PGP1");
    putChunk(body, 68, 72, "OFST");
    for (std::size_t i = 0; i < 16; ++i)
        putBig32(body, 76 + 4 * i, i < layers ? static_cast<std::uint32_t>(140 + 180 * i) : 0);
    for (std::size_t i = 0; i < layers; ++i) putChunk(body, 140 + 180 * i, 180, "LYR1");
    return body;
}

inline SysexBytes performanceBody(std::uint8_t seed) {
    SysexBytes body(1398);
    fillPattern(body, 8, body.size(), seed);
    putChunk(body, 0, 1398, "PRF1");
    putChunk(body, 986, 412, "DRM1");
    return body;
}

// A drum kit, followed by an insert effect chunk of `effectSize` bytes when that is not 0; the
// kit's length counts the effect.
inline SysexBytes drumKitBody(std::size_t effectSize, std::uint8_t seed) {
    SysexBytes body(412 + effectSize);
    fillPattern(body, 8, body.size(), seed);
    putChunk(body, 0, static_cast<std::uint32_t>(body.size()), "DRM1");
    body[25] = 35;
    body[26] = 64;
    body[27] = 6;
    if (effectSize != 0) putChunk(body, 412, static_cast<std::uint32_t>(effectSize), "IFX1");
    return body;
}

// Messages under a header of any model; those that take only a device id are the rack's
// (model byte 0).
inline SysexBytes dumpMessage(SysexHeader header, SysexAddress address, const SysexBytes& body) {
    SysexBytes message;
    appendDumpMessage(message, header, address, body.data(), body.size());
    return message;
}

inline SysexBytes dumpMessage(std::uint8_t deviceId, SysexAddress address, const SysexBytes& body) {
    return dumpMessage(SysexHeader{0, deviceId}, address, body);
}

inline SysexBytes requestMessage(SysexHeader header, SysexAddress address) {
    SysexBytes message;
    appendDumpRequest(message, header, kSysexRequest, address);
    return message;
}

inline SysexBytes requestMessage(std::uint8_t deviceId, SysexAddress address) {
    return requestMessage(SysexHeader{0, deviceId}, address);
}

// A reply without body: header, then these bytes, then F7.
inline SysexBytes shortReply(SysexHeader header, std::initializer_list<std::uint8_t> bytes) {
    SysexBytes message;
    appendSysexHeader(message, header);
    for (std::uint8_t byte : bytes) message.push_back(byte);
    message.push_back(kSysexEnd);
    return message;
}

inline SysexBytes shortReply(std::uint8_t deviceId, std::initializer_list<std::uint8_t> bytes) {
    return shortReply(SysexHeader{0, deviceId}, bytes);
}

}  // namespace synthtest
