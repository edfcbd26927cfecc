#pragma once
// The plug-in object fixture (support/ProductPlugTest.h) for the rack product.

#include "rack/Plug.h"
#include "support/ProductPlugTest.h"

const platform::ResourceTable& tobraceResources();

namespace plugtest {

inline constexpr ProductTestTraits kRackTestProduct{
    "Tobrace", QorGlobalPreferences::kTobraceKeyPath, &tobraceResources, &tobrace::midiMap};

// The rack product's settings store.
inline QorGlobalPreferences& preferences() {
    return QorGlobalPreferences::instance(QorGlobalPreferences::kTobraceKeyPath);
}

class PlugTest : public ProductPlugTest<kRackTestProduct> {};

}  // namespace plugtest
