/*
 * Converts link flags to JSON text, wraps that text in a SysEx message, and does both steps in
 * reverse. Writing goes from the flags through the text into the packed block; receiving first
 * extracts the text from the bytes, then applies it to the flags in a separate call. Both
 * directions use the same layout to decide how many array elements exist and which ids they cover,
 * so the layout must match on both sides.
 */
#include "device/LinkSysexContainer.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "core/JsonText.h"

namespace {

constexpr int kFlagsPerElement = 32;
constexpr std::size_t kTagSize = 8;
// F0, tag, type, kind, X, Y, then the length word.
constexpr std::size_t kFixedSize = 1 + kTagSize + 4;

// Elements are counted from id 0, not from firstId, so a lastId of 111 gives 111 / 32 + 1 = 4 even
// when the first ids are not covered. A negative lastId gives no elements.
int elementCount(const LinkContainerLayout& layout) {
    return layout.lastId < 0 ? 0 : layout.lastId / kFlagsPerElement + 1;
}

bool covers(const LinkContainerLayout& layout, std::int32_t id) {
    return id >= layout.firstId && id <= layout.lastId;
}

// The member pointer selects which 16 flags to read; flag i becomes bit i, so flags 0 and 3 give
// 9.
std::uint32_t groupBits(bool (ObjectLinkFlags::*get)(int) const, const ObjectLinkFlags& links) {
    std::uint32_t bits = 0;
    for (int i = 0; i < kLinkGroupFlags; ++i)
        if ((links.*get)(i)) bits |= 1u << i;
    return bits;
}

// The 32 flags a JSON number holds. The writer stores them as a signed 32-bit integer; a reader
// also takes the unsigned form. Anything else (not a number, fractions aside, out of range)
// holds none.
std::optional<std::uint32_t> flagBits(const cJSON* item) {
    if (!cJSON_IsNumber(item)) return std::nullopt;
    const double v = item->valuedouble;
    // The range is tested before the cast because converting a double that doesn't fit the integer
    // type is undefined.
    if (!std::isfinite(v) || v < -2147483648.0 || v >= 4294967296.0) return std::nullopt;
    // Going through 64 bits lets both forms meet: -1 and 4294967295 each become 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(v));
}

void setGroupFlags(const cJSON* object, const char* key, void (ObjectLinkFlags::*set)(int, bool),
                   ObjectLinkFlags& links) {
    // A missing key or an unusable number returns before any setter runs, while a usable one also
    // clears the flags whose bits are 0.
    const auto bits = flagBits(jsonNumberMember(object, key));
    if (!bits) return;
    for (int i = 0; i < kLinkGroupFlags; ++i) (links.*set)(i, ((*bits >> i) & 1u) != 0);
}

}  // namespace

std::string linkContainerText(const LinkContainerLayout& layout, const ObjectLinkFlags& links) {
    JsonPtr root(cJSON_CreateObject());
    cJSON* array = cJSON_AddArrayToObject(root.get(), "linkArray");
    if (array == nullptr) return {};
    for (int e = 0; e < elementCount(layout); ++e) {
        std::uint32_t bits = 0;
        for (int b = 0; b < kFlagsPerElement; ++b) {
            const std::int32_t id = e * kFlagsPerElement + b;
            // Ids outside the layout keep a zero bit, so the remaining ids stay at their fixed
            // positions.
            if (covers(layout, id) && links.parameterLinked(id)) bits |= 1u << b;
        }
        // With bit 31 set the number turns negative: that bit alone is written as -2147483648.
        cJSON* number = cJSON_CreateNumber(static_cast<std::int32_t>(bits));
        if (number == nullptr) return {};
        cJSON_AddItemToArray(array, number);
    }
    if (layout.waveformLinks &&
        cJSON_AddNumberToObject(root.get(), "waveformLinks",
                                groupBits(&ObjectLinkFlags::waveformLinked, links)) == nullptr)
        return {};
    if (cJSON_AddNumberToObject(root.get(), "linkGroup",
                                groupBits(&ObjectLinkFlags::groupLinked, links)) == nullptr)
        return {};
    return printJson(root.get(), true);
}

bool appendLinkContainer(SysexBytes& destination, const LinkContainerLayout& layout,
                         SysexAddress address, const ObjectLinkFlags& links) {
    // The text is built before the first byte is appended, so a failure leaves the destination as
    // it was.
    const std::string text = linkContainerText(layout, links);
    if (text.empty()) return false;
    destination.push_back(kSysexStart);
    destination.insert(destination.end(), kLinkContainerTag.begin(), kLinkContainerTag.end());
    // Masking keeps these bytes below 0x80, as SysEx data must be; a value of 130 would go out as
    // 2.
    destination.insert(
        destination.end(),
        {kLinkContainerType, static_cast<std::uint8_t>(layout.kind & 0x7F),
         static_cast<std::uint8_t>(address.x & 0x7F), static_cast<std::uint8_t>(address.y & 0x7F)});
    // The terminating zero travels with the text.
    appendPackedBlock(destination, reinterpret_cast<const std::uint8_t*>(text.c_str()),
                      text.size() + 1);
    return true;
}

bool readLinkText(std::string_view text, const LinkContainerLayout& layout,
                  ObjectLinkFlags& links) {
    const JsonPtr root = parseJson(text);
    if (!cJSON_IsObject(root.get())) return false;

    if (const cJSON* array = jsonArrayMember(root.get(), "linkArray")) {
        int e = 0;
        // Surplus elements are ignored, and a short array leaves the ids of its absent elements
        // unchanged.
        for (const cJSON* element = array->child; element != nullptr && e < elementCount(layout);
             element = element->next, ++e) {
            const auto bits = flagBits(element);
            // Skipping still advances e, so later elements keep their own ids.
            if (!bits) continue;
            for (int b = 0; b < kFlagsPerElement; ++b) {
                const std::int32_t id = e * kFlagsPerElement + b;
                if (covers(layout, id)) links.setParameterLinked(id, ((*bits >> b) & 1u) != 0);
            }
        }
    }
    if (layout.waveformLinks)
        setGroupFlags(root.get(), "waveformLinks", &ObjectLinkFlags::setWaveformLinked, links);
    setGroupFlags(root.get(), "linkGroup", &ObjectLinkFlags::setGroupLinked, links);
    return true;
}

bool isLinkContainer(const std::uint8_t* data, std::size_t size) {
    return data != nullptr && size >= 1 + kTagSize && data[0] == kSysexStart &&
           std::memcmp(data + 1, kLinkContainerTag.data(), kTagSize) == 0;
}

bool parseLinkContainer(const std::uint8_t* data, std::size_t size, LinkContainerMessage& message) {
    // Cleared first, so a rejected message leaves no result from an earlier call.
    message = LinkContainerMessage{};
    // This size covers the 13 fixed bytes and the length word, which makes the reads from head
    // below stay in bounds.
    if (!isLinkContainer(data, size) || size < kFixedSize + kPackedWordSize) return false;
    const std::uint8_t* head = data + 1 + kTagSize;
    if (head[0] != kLinkContainerType || !allSevenBit(head + 1, 3) ||
        (head[1] != kObjectSound && head[1] != kObjectPerformance))
        return false;
    SysexBytes text;
    std::size_t block = 0;
    if (readPackedBlock(data + kFixedSize, size - kFixedSize, text, block) !=
        DumpMessageError::None)
        return false;

    std::size_t textLength = text.size();
    // Drops one terminating zero at most; a text sent without it is kept whole.
    if (text[textLength - 1] == 0) --textLength;
    message.address = {head[1], head[2], head[3]};
    message.text.assign(reinterpret_cast<const char*>(text.data()), textLength);
    // Adds the bytes the packed block took up, so a caller can step to whatever follows this
    // message.
    message.size = kFixedSize + block;
    return true;
}
