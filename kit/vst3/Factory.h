#pragma once
// The class factory a VST 3 module hands to its host, and the description records the host
// reads from it. Text fields are fixed-size and zero-terminated; the 8-bit ones are UTF-8.

#include "kit/vst3/Base.h"

namespace Steinberg {

// Who made the module.
struct PFactoryInfo {
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,  // the factory answers getClassInfoUnicode
    };
    enum { kURLSize = 256, kEmailSize = 128, kNameSize = 64 };

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

// One class the factory makes (first version of the record).
struct PClassInfo {
    enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
    enum { kCategorySize = 32, kNameSize = 64 };

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// Second version: adds flags, sub-categories ('|'-separated), vendor and versions.
struct PClassInfo2 {
    enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// As PClassInfo2 with name, vendor and versions in UTF-16.
struct PClassInfoW {
    enum {
        kVendorSize = PClassInfo2::kVendorSize,
        kVersionSize = PClassInfo2::kVersionSize,
        kSubCategoriesSize = PClassInfo2::kSubCategoriesSize,
    };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 PLUGIN_API countClasses() = 0;
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // cid and interfaceId each point at 16 id bytes.
    virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString interfaceId, void** obj) = 0;

    static constexpr const TUID& iid =
        InterfaceId<0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F>::value;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

    static constexpr const TUID& iid =
        InterfaceId<0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB>::value;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    // The host's context object (host application, run loop), before any instance is made.
    virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;

    static constexpr const TUID& iid =
        InterfaceId<0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931>::value;
};

}  // namespace Steinberg
