#pragma once
// The record body of a dump message, for tests, benchmarks and fuzz targets that build a dump
// with the product's writers and need only what it carries.

#include "device/SysexCodec.h"

namespace testsupport {

// The body of a dump message; empty when the message does not parse (a dump that parses always
// carries at least one byte).
inline SysexBytes bodyOfDump(const SysexBytes& message) {
    DumpMessage parsed;
    if (parseDumpMessage(message.data(), message.size(), parsed) != DumpMessageError::None)
        return {};
    return parsed.body;
}

}  // namespace testsupport
