#pragma once
// The editor's own SysEx container for parameter links, shared by both products. The links of a
// sound or a performance are the editor's, not the device's; to keep them with the object in
// .syx files and bank slots they travel in a message of their own right after the object's dump:
//
//   F0, "Qorvanix", 64 (hex), kind (1 sound, 2 performance), X, Y, the text length (its
//   terminating zero included) as a packed word, the text and its zero packed like a dump body,
//   the two checksum bytes, F7.
//
// The text is a formatted JSON object: "linkArray" (the link flags of the covered parameters, id
// k in bit k mod 32 of element k div 32), "waveformLinks" (sounds) and "linkGroup" (16 flags each).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/SysexCodec.h"

constexpr std::string_view kLinkContainerTag = "Qorvanix";
constexpr std::uint8_t kLinkContainerType = 0x64;
constexpr int kLinkGroupFlags = 16;
// The largest link text a receiver reads: "linkArray" with one element per 32 covered ids, each
// at most 11 characters ("-2147483648") and its separator, plus the other two keys. 8 KB leaves
// room for any layout of the white space.
constexpr std::size_t kMaxLinkContainerText = 8192;

// The link flags of one object in the device model: the parameter links of its parts or layers,
// the link group of each part or layer, and for sounds the waveform link of each layer.
class ObjectLinkFlags {
public:
    virtual ~ObjectLinkFlags() = default;
    virtual bool parameterLinked(std::int32_t id) const = 0;
    virtual void setParameterLinked(std::int32_t id, bool linked) = 0;
    // Part or layer `index` (0-15).
    virtual bool groupLinked(int index) const = 0;
    virtual void setGroupLinked(int index, bool linked) = 0;
    // Objects without waveforms keep these.
    virtual bool waveformLinked(int /*layer*/) const { return false; }
    virtual void setWaveformLinked(int /*layer*/, bool /*linked*/) {}
};

// What a container of one kind carries: the covered parameter ids (inclusive) and whether the
// waveform links are part of it. "linkArray" has lastId / 32 + 1 elements.
struct LinkContainerLayout {
    std::uint8_t kind;  // kObjectSound or kObjectPerformance
    std::int32_t firstId;
    std::int32_t lastId;
    bool waveformLinks;
};

// The JSON text for the current flags (formatted; empty only when printing fails).
std::string linkContainerText(const LinkContainerLayout& layout, const ObjectLinkFlags& links);

// Appends the whole container for the current flags, addressed at `address` (its x and y; the
// kind comes from the layout). Appends nothing and returns false when the text cannot be printed.
bool appendLinkContainer(SysexBytes& destination, const LinkContainerLayout& layout,
                         SysexAddress address, const ObjectLinkFlags& links);

// Applies a received text: "linkArray" sets the flag of every covered id whose element is a
// number; "linkGroup" and "waveformLinks" (when the layout has them) set their 16 flags. Keys are
// matched without regard to case; a missing key leaves its flags alone. Nothing changes, and the
// result is false, when the text is not a JSON object.
bool readLinkText(std::string_view text, const LinkContainerLayout& layout, ObjectLinkFlags& links);

// ---- Receiving ----

// Whether the bytes start like a container: F0 and the tag.
bool isLinkContainer(const std::uint8_t* data, std::size_t size);

struct LinkContainerMessage {
    SysexAddress address;  // kind 1 or 2, X, Y
    std::string text;      // the text without its terminating zero
    std::size_t size = 0;  // bytes of the message, F0 to F7
};

// Reads one container starting at data[0]; bytes after its F7 are not looked at. False for
// anything but a whole, 7-bit, correctly summed container of kind 1 or 2 with a text of at least
// one byte.
bool parseLinkContainer(const std::uint8_t* data, std::size_t size, LinkContainerMessage& message);
