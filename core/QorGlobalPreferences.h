#pragma once
// The product's process-wide settings store. Each product key has one store per process, so the
// two products can live side by side in one test program; a module (plug-in or program) names
// its product's key once, and code that does not know the product asks for that module's store.

#include <cstdint>

#include "core/GlobalPreferences.h"

class QorGlobalPreferences : public GlobalPreferences {
public:
    static constexpr const char* kTobraceKeyPath = "SOFTWARE\\Qorvane\\Tobrace";
    static constexpr const char* kParluneKeyPath = "SOFTWARE\\Qorvane\\Parlune";
    static constexpr std::int32_t kBufferSize = 0x8000;
    static constexpr std::int32_t kTagBase = 50000;

    // A store of its own over the key (tests make theirs this way); creates the key under the
    // user hive when it is missing, then loads "globals".
    explicit QorGlobalPreferences(const char* keyPath, std::int32_t bufferSize = kBufferSize);

    // The store of the product key, created on first use (thread-safe) and kept until the
    // process exits. Keys are compared without regard to ASCII case, as settings keys are.
    static QorGlobalPreferences& instance(const char* keyPath);
    // The store of the module's product key. The first call of setModuleKeyPath decides the key;
    // before any call this is a store over no key, whose reads fail and whose writes go nowhere.
    static QorGlobalPreferences& instance();
    static void setModuleKeyPath(const char* keyPath);

    // Only text settings answer their list of choices.
    std::int32_t getNumValues(std::int32_t n) const override;
    const char* getValueText(std::int32_t n, std::int32_t m) const override;

    // Control tag of setting 0; setting n is shown by controls of tag tagBase + n.
    const std::int32_t tagBase = kTagBase;
};
