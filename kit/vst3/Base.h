#pragma once
// Minimal stand-in for the base types of the VST 3 ABI (fixed-size integers, result codes,
// interface identifiers, the root interface), enough for the GUI and host-side declarations to
// build on their own. The full base header replaces this one.

#include <cstdint>

#define PLUGIN_API

namespace Steinberg {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16_t;
using String128 = TChar[128];
using FIDString = const char8*;

// Result codes as non-Windows builds of the ABI define them.
using tresult = int32;
enum : tresult {
    kNoInterface = -1,
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = 2,
    kNotImplemented = 3,
    kInternalError = 4,
    kNotInitialized = 5,
    kOutOfMemory = 6,
};

// An interface identifier: 16 bytes. Outside Windows the four 32-bit words an identifier is
// written as are stored one after the other, each most significant byte first.
using TUID = char[16];

}  // namespace Steinberg

// Brace initialiser of a TUID from its four words, in the byte order above.
#define QV_VST3_TUID_BYTES(w)                                                     \
    static_cast<char>(((w) >> 24) & 0xFF), static_cast<char>(((w) >> 16) & 0xFF), \
        static_cast<char>(((w) >> 8) & 0xFF), static_cast<char>((w)&0xFF)
#define QV_VST3_TUID(l1, l2, l3, l4)                                            \
    {                                                                           \
        QV_VST3_TUID_BYTES(l1), QV_VST3_TUID_BYTES(l2), QV_VST3_TUID_BYTES(l3), \
            QV_VST3_TUID_BYTES(l4)                                              \
    }

namespace Steinberg {

// The root of every interface. Interfaces hold no data and have no virtual destructor: the
// vtable is exactly these three slots followed by the interface's own methods.
class FUnknown {
public:
    virtual tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) = 0;
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;
    static constexpr TUID iid = QV_VST3_TUID(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};

}  // namespace Steinberg
