#pragma once
// The class id and the factory of a product's VST 3 module. The module's entry points
// (vst3/Module.h) build the factory once; the tests build their own.

#include "kit/vst3/Base.h"
#include "kit/vst3/PluginFactory.h"
#include "vst3/Product.h"

namespace Steinberg::Vst {

// The class id a product announces, made from its four-character VST 2 id and its name: the
// letters "VSE", the VST 2 id and the first nine bytes of the name (zero where it is shorter),
// as four 32-bit words in the byte order hosts on Linux (and every non-Windows host) read.
// All zero when the VST 2 id is not exactly four characters or the name is null.
TuidBytes makeClassIdFromVst2Id(const char* vst2Id, const char* productName);
// The same four words in COM order: the id a Windows build of the product announces.
TuidBytes makeComClassIdFromVst2Id(const char* vst2Id, const char* productName);

// A new factory (one reference, the caller's) with the maker's record and the product's one
// class, whose create function makes a VST3Wrap of the product. The product description must
// outlive the factory. Null when the product's VST 2 id or name cannot make a class id.
// onDestroyed, when given, is called from the factory's destructor (after the host released its
// last reference), so whoever hands the factory out knows to build a new one next time.
CPluginFactory* buildPluginFactory(const ProductDescription& product,
                                   void (*onDestroyed)() = nullptr);

}  // namespace Steinberg::Vst
