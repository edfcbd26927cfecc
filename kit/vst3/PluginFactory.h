#pragma once
// The class factory a module hands its host: who made the module, the list of classes it can
// make and, for each, a function that makes one. Every class is described in both the 8-bit
// (UTF-8) and the UTF-16 forms of the class record, whichever form it was registered in.

#include <atomic>
#include <vector>

#include "kit/vst3/Factory.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
    // Makes a new object holding one reference, or null. The context is the one registered
    // with the class.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // Adds a class; false (and nothing added) when create is null or the class id is taken.
    bool registerClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);
    bool registerClass(const PClassInfoW& info, CreateFunction create, void* context = nullptr);
    bool isClassRegistered(const TUID cid) const;

    // The context the host gave setHostContext (one reference held), or null.
    FUnknown* getHostContext() const { return hostContext; }

    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString interfaceId, void** obj) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

protected:
    virtual ~CPluginFactory();

private:
    struct ClassEntry {
        PClassInfo2 info2;
        PClassInfoW infoW;
        CreateFunction create;
        void* context;
    };

    const ClassEntry* entryAt(int32 index) const;

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    FUnknown* hostContext = nullptr;
    std::atomic<uint32> refCount{1};
};

}  // namespace Steinberg
