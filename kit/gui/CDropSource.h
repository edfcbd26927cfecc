#pragma once
// What a drag carries: items of bytes, each with its kind (DropKind), and the container a drop
// target reads them from.

#include <cstdint>
#include <vector>

class CDropSource {
public:
    CDropSource() = default;
    // One item; a null buffer or a negative size adds nothing.
    CDropSource(const void* buffer, std::int32_t bufferSize, std::int32_t kind);
    // Adds an item (copied); false for a null buffer or a negative size.
    bool add(const void* buffer, std::int32_t bufferSize, std::int32_t kind);
    std::int32_t getCount() const { return std::int32_t(items_.size()); }
    // The item's bytes and kind; null, 0 and -1 for a bad index.
    const void* getEntry(std::int32_t index, std::int32_t& size, std::int32_t& kind) const;

private:
    struct Item {
        std::vector<std::uint8_t> bytes;
        std::int32_t kind;
    };
    std::vector<Item> items_;
};

// A drop target's view of the dragged items.
class CDragContainer {
public:
    explicit CDragContainer(const CDropSource& source) : source_(source) {}
    // The first / next item with its size and kind; null at the end.
    const void* first(std::int32_t& size, std::int32_t& kind);
    const void* next(std::int32_t& size, std::int32_t& kind);
    std::int32_t getType(std::int32_t index) const;
    std::int32_t getCount() const { return source_.getCount(); }
    const CDropSource& getSource() const { return source_; }

private:
    const CDropSource& source_;
    std::int32_t iterator_ = 0;
};
