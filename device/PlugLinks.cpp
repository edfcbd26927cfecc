// The rack model's parameter links: one flag per device parameter, the part and layer link
// groups and the layer waveform links; their bit form for the state document, and the view the
// dump and link-container code has of them.

#include <algorithm>
#include <atomic>

#include "core/ValueCurve.h"
#include "device/Plug.h"

namespace tobrace {
namespace {

constexpr std::int32_t kFlagsPerWord = 32;

bool isGroupIndex(std::int32_t index) {
    return index >= 0 && index < kLinkGroupFlags;
}

}  // namespace

bool Plug::loadLinkFlag(const std::uint8_t& flag) {
    return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(flag))
               .load(std::memory_order_relaxed) != 0;
}

void Plug::storeLinkFlag(std::uint8_t& flag, bool linked) {
    std::atomic_ref<std::uint8_t>(flag).store(linked ? 1 : 0, std::memory_order_relaxed);
}

bool Plug::isParamLinked(std::int32_t id) const {
    if (validParam(id)) return loadLinkFlag(parameterLinks[static_cast<std::size_t>(id)]);
    if (isWaveformTag(id))
        return loadLinkFlag(layerWaveformLinks[static_cast<std::size_t>(id - kLayer1Waveform)]);
    return false;
}

void Plug::setParamLinked(std::int32_t id, bool linked) {
    if (validParam(id))
        storeLinkFlag(parameterLinks[static_cast<std::size_t>(id)], linked);
    else if (isWaveformTag(id))
        storeLinkFlag(layerWaveformLinks[static_cast<std::size_t>(id - kLayer1Waveform)], linked);
}

bool Plug::getPartLinkGroup(std::int32_t part) const {
    return isGroupIndex(part) && loadLinkFlag(partLinkGroup[static_cast<std::size_t>(part)]);
}

bool Plug::getLayerLinkGroup(std::int32_t layer) const {
    return isGroupIndex(layer) && layer < truncToInt32(storedPlain(kSoundNumLayers)) &&
           loadLinkFlag(layerLinkGroup[static_cast<std::size_t>(layer)]);
}

void Plug::clearAllLinks() {
    for (std::uint8_t& flag : parameterLinks) storeLinkFlag(flag, false);
    for (auto* group : {&partLinkGroup, &layerLinkGroup, &layerWaveformLinks})
        for (std::uint8_t& flag : *group) storeLinkFlag(flag, false);
}

std::vector<std::uint32_t> Plug::getLinkFlagBits(std::int32_t first, std::int32_t last) const {
    first = std::max(first, 0);
    last = std::min<std::int32_t>(last, kNumParams);
    if (last <= first) return {};
    std::vector<std::uint32_t> words(static_cast<std::size_t>((last - 1) / kFlagsPerWord + 1), 0);
    for (std::int32_t id = first; id < last; ++id)
        if (loadLinkFlag(parameterLinks[static_cast<std::size_t>(id)]))
            words[static_cast<std::size_t>(id / kFlagsPerWord)] |= 1u << (id % kFlagsPerWord);
    return words;
}

void Plug::setLinkFlagsFromBits(std::span<const std::uint32_t> words, std::int32_t first,
                                std::int32_t last) {
    first = std::max(first, 0);
    last = std::min<std::int32_t>(last, kNumParams);
    for (std::int32_t id = first; id < last; ++id) {
        const auto word = static_cast<std::size_t>(id / kFlagsPerWord);
        if (word >= words.size()) break;  // ids only grow, and so do their words
        storeLinkFlag(parameterLinks[static_cast<std::size_t>(id)],
                      ((words[word] >> (id % kFlagsPerWord)) & 1u) != 0);
    }
}

// ---- The view of the dump and link-container code ----------------------------------------------
// It reads and writes the flags as they are: the layer groups here are all 16, whatever the
// sound's layer count, so that a container carries what the model holds.

bool Plug::ObjectLinks::parameterLinked(std::int32_t id) const {
    return plug_.validParam(id) && plug_.isParamLinked(id);
}

void Plug::ObjectLinks::setParameterLinked(std::int32_t id, bool linked) {
    if (plug_.validParam(id)) plug_.setParamLinked(id, linked);
}

bool Plug::ObjectLinks::groupLinked(int index) const {
    if (!isGroupIndex(index)) return false;
    const auto& group = layers_ ? plug_.layerLinkGroup : plug_.partLinkGroup;
    return loadLinkFlag(group[static_cast<std::size_t>(index)]);
}

void Plug::ObjectLinks::setGroupLinked(int index, bool linked) {
    if (!isGroupIndex(index)) return;
    auto& group = layers_ ? plug_.layerLinkGroup : plug_.partLinkGroup;
    storeLinkFlag(group[static_cast<std::size_t>(index)], linked);
}

bool Plug::ObjectLinks::waveformLinked(int layer) const {
    return layers_ && isGroupIndex(layer) &&
           loadLinkFlag(plug_.layerWaveformLinks[static_cast<std::size_t>(layer)]);
}

void Plug::ObjectLinks::setWaveformLinked(int layer, bool linked) {
    if (layers_ && isGroupIndex(layer))
        storeLinkFlag(plug_.layerWaveformLinks[static_cast<std::size_t>(layer)], linked);
}

}  // namespace tobrace
