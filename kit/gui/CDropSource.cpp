/*
 * Keeps private copies of dragged byte blocks with their kinds, and lets a container walk them
 * with a cursor built on the same indexed lookup.
 */
#include "kit/gui/CDropSource.h"

#include <cstring>

CDropSource::CDropSource(const void* buffer, std::int32_t bufferSize, std::int32_t kind) {
    add(buffer, bufferSize, kind);
}

bool CDropSource::add(const void* buffer, std::int32_t bufferSize, std::int32_t kind) {
    // Size 0 with a non-null buffer passes and is stored as an empty item.
    if (!buffer || bufferSize < 0) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    items_.push_back({std::vector<std::uint8_t>(bytes, bytes + bufferSize), kind});
    return true;
}

const void* CDropSource::getEntry(std::int32_t index, std::int32_t& size,
                                  std::int32_t& kind) const {
    if (index < 0 || index >= getCount()) {
        size = 0;
        kind = -1;
        return nullptr;
    }
    const Item& item = items_[std::size_t(index)];
    size = std::int32_t(item.bytes.size());
    kind = item.kind;
    // An empty item still answers a valid pointer, so that "no more items" stays distinct.
    static const std::uint8_t kEmpty = 0;
    // The pointer refers to the stored bytes, so it must not outlive the source.
    return item.bytes.empty() ? &kEmpty : item.bytes.data();
}

const void* CDragContainer::first(std::int32_t& size, std::int32_t& kind) {
    iterator_ = 0;
    return next(size, kind);
}

const void* CDragContainer::next(std::int32_t& size, std::int32_t& kind) {
    // The cursor advances even on a miss: with two items the third call passes 2, gets null and
    // leaves 3, so only first() restarts the walk.
    return source_.getEntry(iterator_++, size, kind);
}

std::int32_t CDragContainer::getType(std::int32_t index) const {
    std::int32_t size = 0, kind = -1;
    source_.getEntry(index, size, kind);
    return kind;
}
