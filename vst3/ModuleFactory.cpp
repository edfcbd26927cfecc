#include "vst3/ModuleFactory.h"

#include <cstring>
#include <string_view>

#include "kit/vst3/Component.h"
#include "vst3/VST3Wrap.h"

namespace Steinberg::Vst {

namespace {

// "VSE" in front of every id made from a VST 2 id.
constexpr uint32 kVsePrefix = 0x565345;
// How many bytes of the product name the id carries.
constexpr std::size_t kNameBytes = 9;

struct ClassIdWords {
    bool valid = false;
    uint32 w[4] = {};
};

// The 32 hexadecimal digits "%06X%08X" (prefix, VST 2 id) and nine "%02X" name bytes, read as
// four 32-bit words.
ClassIdWords classIdWords(const char* vst2Id, const char* productName) {
    ClassIdWords words;
    if (vst2Id == nullptr || productName == nullptr || std::strlen(vst2Id) != 4) return words;
    uint8 bytes[16] = {};
    bytes[0] = static_cast<uint8>(kVsePrefix >> 16);
    bytes[1] = static_cast<uint8>(kVsePrefix >> 8);
    bytes[2] = static_cast<uint8>(kVsePrefix);
    for (int i = 0; i < 4; ++i) bytes[3 + i] = static_cast<uint8>(vst2Id[i]);
    // Bytes unchanged (no case change); a shorter name leaves zeros.
    const std::size_t nameLength = strnlen(productName, kNameBytes);
    for (std::size_t i = 0; i < nameLength; ++i) bytes[7 + i] = static_cast<uint8>(productName[i]);
    for (int i = 0; i < 4; ++i) {
        words.w[i] = static_cast<uint32>(bytes[4 * i]) << 24 |
                     static_cast<uint32>(bytes[4 * i + 1]) << 16 |
                     static_cast<uint32>(bytes[4 * i + 2]) << 8 | bytes[4 * i + 3];
    }
    words.valid = true;
    return words;
}

class ProductFactory final : public CPluginFactory {
public:
    ProductFactory(const PFactoryInfo& info, void (*onDestroyed)())
        : CPluginFactory(info), onDestroyed(onDestroyed) {}

private:
    ~ProductFactory() override {
        if (onDestroyed != nullptr) onDestroyed();
    }

    void (*onDestroyed)();
};

template <std::size_t N>
void setText(char8 (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

}  // namespace

TuidBytes makeClassIdFromVst2Id(const char* vst2Id, const char* productName) {
    const ClassIdWords id = classIdWords(vst2Id, productName);
    if (!id.valid) return TuidBytes{};
    return makeTuid(id.w[0], id.w[1], id.w[2], id.w[3]);
}

TuidBytes makeComClassIdFromVst2Id(const char* vst2Id, const char* productName) {
    const ClassIdWords id = classIdWords(vst2Id, productName);
    if (!id.valid) return TuidBytes{};
    return makeComTuid(id.w[0], id.w[1], id.w[2], id.w[3]);
}

CPluginFactory* buildPluginFactory(const ProductDescription& product, void (*onDestroyed)()) {
    const ClassIdWords id = classIdWords(product.vst2Id, product.name);
    if (!id.valid || product.createPlug == nullptr) return nullptr;

    PFactoryInfo info{};
    setText(info.vendor, "Qorvane");
    // No web or mail address is published for the maker: both stay empty texts.
    setText(info.url, "");
    setText(info.email, "");
    info.flags = PFactoryInfo::kUnicode;

    PClassInfo2 entry{};
    const TuidBytes cid = makeSystemTuid(id.w[0], id.w[1], id.w[2], id.w[3]);
    std::memcpy(entry.cid, cid.data(), sizeof(TUID));
    entry.cardinality = PClassInfo::kManyInstances;
    setText(entry.category, kVstAudioEffectClass);
    setText(entry.name, product.name);
    entry.classFlags = 0;
    setText(entry.subCategories, "Instrument");
    // Empty: the factory's vendor applies.
    setText(entry.vendor, "");
    setText(entry.version, "1.02");
    setText(entry.sdkVersion, "VST 3.6.9");

    auto* factory = new ProductFactory(info, onDestroyed);
    factory->registerClass(entry, &VST3Wrap::createInstance,
                           const_cast<ProductDescription*>(&product));
    return factory;
}

}  // namespace Steinberg::Vst
