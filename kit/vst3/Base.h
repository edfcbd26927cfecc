#pragma once
// Base types of the VST 3 binary interface as 64-bit hosts on Linux and Windows expect them:
// fixed-width integers, result codes, 16-byte identifiers and the reference-counted root
// interface. Every record here and in the neighbouring headers uses natural alignment (what hosts
// built for x86-64 use: on Windows their 8-byte packing gives the same layout, since no record
// holds a member aligned to more); the layout tests pin each size and offset. Windows hosts speak
// COM's dialect: HRESULT result codes and ids in GUID byte order (platform::kComAbi).
//
// Interfaces hold no data and declare no virtual destructor: a destructor would take vtable
// slots and shift every method the host calls by index.

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/SystemAbi.h"

// Calling convention of interface methods: the system's default one (x86-64 has one convention).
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

using TBool = uint8;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using CString = const char8*;
// A class or interface id passed as text: points at the 16 bytes of a TUID.
using FIDString = const char8*;
using String128 = TChar[128];

// Result of most interface methods: small numbers on Linux, COM's HRESULT numbers on Windows
// (E_NOINTERFACE, S_OK, S_FALSE, E_INVALIDARG, E_NOTIMPL, E_FAIL, E_UNEXPECTED, E_OUTOFMEMORY).
using tresult = int32;
namespace result {
constexpr tresult pick(tresult plain, std::uint32_t com) {
    return platform::kComAbi ? static_cast<tresult>(com) : plain;
}
}  // namespace result
enum : tresult {
    kNoInterface = result::pick(-1, 0x80004002u),
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kInvalidArgument = result::pick(2, 0x80070057u),
    kNotImplemented = result::pick(3, 0x80004001u),
    kInternalError = result::pick(4, 0x80004005u),
    kNotInitialized = result::pick(5, 0x8000FFFFu),
    kOutOfMemory = result::pick(6, 0x8007000Eu),
};

// 16-byte interface or class id.
using TUID = char[16];
using TuidBytes = std::array<char, 16>;

namespace uid {

constexpr char byteOf(uint32 word, int shift) {
    return static_cast<char>(static_cast<uint8>((word >> shift) & 0xFFu));
}

// Byte i of the id made of four 32-bit words in the order non-Windows builds use: each word
// most significant byte first.
constexpr char plainByte(uint32 l1, uint32 l2, uint32 l3, uint32 l4, int i) {
    const uint32 words[4] = {l1, l2, l3, l4};
    return byteOf(words[i / 4], 24 - 8 * (i % 4));
}

// Byte i in COM (GUID) order, as Windows builds lay it out: the first word least significant
// byte first, then each 16-bit half of the second word least significant byte first (upper half
// before lower half), then the last two words most significant byte first.
constexpr char comByte(uint32 l1, uint32 l2, uint32 l3, uint32 l4, int i) {
    constexpr int shifts[8] = {0, 8, 16, 24, 16, 24, 0, 8};
    if (i < 4) return byteOf(l1, shifts[i]);
    if (i < 8) return byteOf(l2, shifts[i]);
    return plainByte(l1, l2, l3, l4, i);
}

}  // namespace uid

// The id of four words in the order hosts on Linux read it.
constexpr TuidBytes makeTuid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    TuidBytes bytes{};
    for (int i = 0; i < 16; ++i) bytes[i] = uid::plainByte(l1, l2, l3, l4, i);
    return bytes;
}

// The same four words in COM order (the id Windows builds of a plug-in announce).
constexpr TuidBytes makeComTuid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    TuidBytes bytes{};
    for (int i = 0; i < 16; ++i) bytes[i] = uid::comByte(l1, l2, l3, l4, i);
    return bytes;
}

// The same four words in the order the system's hosts read an id (COM order on Windows).
constexpr TuidBytes makeSystemTuid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    return platform::kComAbi ? makeComTuid(l1, l2, l3, l4) : makeTuid(l1, l2, l3, l4);
}

namespace uid {
// Byte i of an interface id in the system's order.
constexpr char systemByte(uint32 l1, uint32 l2, uint32 l3, uint32 l4, int i) {
    return platform::kComAbi ? comByte(l1, l2, l3, l4, i) : plainByte(l1, l2, l3, l4, i);
}
}  // namespace uid

// Storage of an interface id, one per set of words, in the system's byte order. Interfaces refer
// to it through their static member `iid`, which then passes wherever a `const TUID` is taken.
template <uint32 l1, uint32 l2, uint32 l3, uint32 l4>
struct InterfaceId {
    static constexpr TUID value = {
        uid::systemByte(l1, l2, l3, l4, 0),  uid::systemByte(l1, l2, l3, l4, 1),
        uid::systemByte(l1, l2, l3, l4, 2),  uid::systemByte(l1, l2, l3, l4, 3),
        uid::systemByte(l1, l2, l3, l4, 4),  uid::systemByte(l1, l2, l3, l4, 5),
        uid::systemByte(l1, l2, l3, l4, 6),  uid::systemByte(l1, l2, l3, l4, 7),
        uid::systemByte(l1, l2, l3, l4, 8),  uid::systemByte(l1, l2, l3, l4, 9),
        uid::systemByte(l1, l2, l3, l4, 10), uid::systemByte(l1, l2, l3, l4, 11),
        uid::systemByte(l1, l2, l3, l4, 12), uid::systemByte(l1, l2, l3, l4, 13),
        uid::systemByte(l1, l2, l3, l4, 14), uid::systemByte(l1, l2, l3, l4, 15),
    };
};

// True when both point at the same 16 bytes. A null id equals nothing.
inline bool tuidEqual(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::memcmp(a, b, sizeof(TUID)) == 0;
}

// Root of every interface: reference counting and asking for another interface of the same
// object. queryInterface adds a reference to what it hands out.
class FUnknown {
public:
    virtual tresult PLUGIN_API queryInterface(const TUID id, void** obj) = 0;
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;

    static constexpr const TUID& iid =
        InterfaceId<0x00000000, 0x00000000, 0xC0000000, 0x00000046>::value;
};

// Holds one reference to interface I of an object, asked for with queryInterface, and gives it
// back on destruction. Empty when the object does not offer I.
template <class I>
class FUnknownPtr {
public:
    FUnknownPtr() = default;
    explicit FUnknownPtr(FUnknown* object) {
        void* found = nullptr;
        if (object != nullptr && object->queryInterface(I::iid, &found) == kResultOk) {
            ptr = static_cast<I*>(found);
        }
    }
    FUnknownPtr(const FUnknownPtr& other) : ptr(other.ptr) {
        if (ptr != nullptr) ptr->addRef();
    }
    FUnknownPtr(FUnknownPtr&& other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
    FUnknownPtr& operator=(FUnknownPtr other) noexcept {
        std::swap(ptr, other.ptr);
        return *this;
    }
    ~FUnknownPtr() {
        if (ptr != nullptr) ptr->release();
    }

    I* get() const { return ptr; }
    I* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }

private:
    I* ptr = nullptr;
};

}  // namespace Steinberg
