// Each product's built bundle loaded as a host loads it: dlopen with local symbols, the three entry
// points, the factory, instances, and unloading with nothing of the module left running.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "kit/vst3/Component.h"
#include "kit/vst3/Factory.h"
#include "kit/vst3/Host.h"
#include "support/TestEnvironment.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A built bundle's module and what its factory says of its one class.
struct BundleUnderTest {
    std::string path;
    std::u16string name;
    std::array<unsigned char, 16> classId;  // as Linux hosts read it
};

const BundleUnderTest kBundles[] = {
    {QV_TOBRACE_BUNDLE,
     u"Tobrace",
     {0x56, 0x53, 0x45, 0x51, 0x54, 0x42, 0x58, 0x54, 0x6F, 0x62, 0x72, 0x61, 0x63, 0x65, 0x00,
      0x00}},
    {QV_PARLUNE_BUNDLE,
     u"Parlune",
     {0x56, 0x53, 0x45, 0x51, 0x50, 0x4C, 0x58, 0x50, 0x61, 0x72, 0x6C, 0x75, 0x6E, 0x65, 0x00,
      0x00}},
};

class Vst3Bundle : public ::testing::TestWithParam<BundleUnderTest> {};

std::string bundleName(const ::testing::TestParamInfo<BundleUnderTest>& info) {
    return std::string(info.param.name.begin(), info.param.name.end());
}

// The module as a host sees it: loaded with its symbols kept to itself, the entry points found
// by name. Unloaded on destruction unless already closed.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path) {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            error = dlerror();
            return;
        }
        getFactory = reinterpret_cast<IPluginFactory* (*)()>(dlsym(handle, "GetPluginFactory"));
        entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
        exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    }
    ~LoadedModule() { close(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const { return handle && getFactory && entry && exit; }
    int close() {
        const int result = handle ? dlclose(handle) : 0;
        handle = nullptr;
        return result;
    }

    void* handle = nullptr;
    std::string error;
    IPluginFactory* (*getFactory)() = nullptr;
    bool (*entry)(void*) = nullptr;
    bool (*exit)() = nullptr;
};

// A host application object that counts its references, so that a test sees them all given
// back.
class TestHostApplication : public IHostApplication {
public:
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IHostApplication::iid)) {
            addRef();
            *obj = static_cast<IHostApplication*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return static_cast<uint32>(++refs); }
    uint32 PLUGIN_API release() override { return static_cast<uint32>(--refs); }
    tresult PLUGIN_API getName(String128 name) override {
        const char16_t text[] = u"Module test host";
        std::copy(std::begin(text), std::end(text), name);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
        *obj = nullptr;
        return kResultFalse;
    }

    int refs = 1;
};

std::set<std::string> processThreads() {
    std::set<std::string> ids;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        ids.insert(task.path().filename().string());
    }
    return ids;
}

// Threads that run now and did not run before.
std::set<std::string> threadsBeyond(const std::set<std::string>& before) {
    std::set<std::string> extra;
    for (const std::string& id : processThreads()) {
        if (!before.count(id)) extra.insert(id);
    }
    return extra;
}

// A joined thread may stay listed for a moment after its join returned: wait (with a generous
// deadline) until none is left beyond the given set.
std::set<std::string> waitForThreadsBeyond(const std::set<std::string>& before) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::set<std::string> extra = threadsBeyond(before);
    while (!extra.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        extra = threadsBeyond(before);
    }
    return extra;
}

bool moduleMapped(const std::string& bundle) {
    const std::string path = std::filesystem::canonical(bundle).string();
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(path) != std::string::npos) return true;
    }
    return false;
}

// One instance as a host drives it: made, initialised with a host context, terminated, released.
// Answers an empty text or what went wrong.
std::string runOneInstance(IPluginFactory* factory) {
    PClassInfo info{};
    if (factory->getClassInfo(0, &info) != kResultOk) return "no class info";
    void* obj = nullptr;
    if (factory->createInstance(info.cid, IComponent::iid, &obj) != kResultOk || !obj) {
        return "no component";
    }
    auto* component = static_cast<IComponent*>(obj);
    TestHostApplication host;
    std::string failure;
    if (component->initialize(&host) != kResultOk) failure = "initialize failed";
    if (component->terminate() != kResultOk) failure = "terminate failed";
    if (component->release() != 0) failure = "references left on the component";
    if (host.refs != 1) failure = "host context references not given back";
    return failure;
}

}  // namespace

TEST_P(Vst3Bundle, ExportsExactlyTheThreeEntryPoints) {
    const std::string command = std::string(QV_NM) + " -D --defined-only '" + GetParam().path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    ASSERT_TRUE(pipe);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe.get())) {
        // "<address> <type> <name>"
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name) names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit"}));
}

TEST_P(Vst3Bundle, FactoryIsBuiltOnceAndHandedOutWithOneMoreReference) {
    testsupport::IsolatedHome home;
    LoadedModule module(GetParam().path);
    ASSERT_TRUE(module.loaded()) << module.error;
    EXPECT_TRUE(module.entry(module.handle));
    // Repeating the entry call is harmless.
    EXPECT_TRUE(module.entry(module.handle));

    IPluginFactory* first = module.getFactory();
    ASSERT_NE(first, nullptr);
    IPluginFactory* second = module.getFactory();
    EXPECT_EQ(second, first);
    // Two references now: adding one more gives three.
    EXPECT_EQ(first->addRef(), 3u);
    EXPECT_EQ(first->release(), 2u);

    void* asked = nullptr;
    ASSERT_EQ(first->queryInterface(IPluginFactory3::iid, &asked), kResultOk);
    auto* factory3 = static_cast<IPluginFactory3*>(asked);
    PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(std::u16string(wide.name), GetParam().name);
    EXPECT_EQ(std::u16string(wide.version), u"1.02");
    EXPECT_EQ(std::u16string(wide.sdkVersion), u"VST 3.6.9");
    PClassInfo2 two{};
    ASSERT_EQ(factory3->getClassInfo2(0, &two), kResultOk);
    EXPECT_TRUE(tuidEqual(two.cid, reinterpret_cast<const char*>(GetParam().classId.data())));
    EXPECT_STREQ(two.subCategories, "Instrument");
    PFactoryInfo info{};
    ASSERT_EQ(first->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Qorvane");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    // The host context is kept (with a reference) and given back with the factory.
    TestHostApplication host;
    EXPECT_EQ(factory3->setHostContext(&host), kResultOk);
    EXPECT_EQ(host.refs, 2);
    factory3->release();

    EXPECT_EQ(first->release(), 1u);
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(host.refs, 1);

    // After the last reference went, the next call builds a new factory instead of handing out
    // the freed one.
    IPluginFactory* again = module.getFactory();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->addRef(), 2u);
    again->release();
    EXPECT_EQ(again->countClasses(), 1);
    EXPECT_EQ(again->release(), 0u);
    EXPECT_TRUE(module.exit());
}

TEST_P(Vst3Bundle, InstanceOffersTheComponentProcessorAndControllerInterfaces) {
    testsupport::IsolatedHome home;
    LoadedModule module(GetParam().path);
    ASSERT_TRUE(module.loaded()) << module.error;
    // No ModuleEntry: a host that never calls it still gets a working factory.
    IPluginFactory* factory = module.getFactory();
    ASSERT_NE(factory, nullptr);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    for (const char* iid : {IComponent::iid, IAudioProcessor::iid, IEditController::iid}) {
        void* obj = nullptr;
        ASSERT_EQ(factory->createInstance(info.cid, iid, &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        auto* made = static_cast<FUnknown*>(obj);
        for (const char* other : {IComponent::iid, IAudioProcessor::iid, IEditController::iid}) {
            void* found = nullptr;
            EXPECT_EQ(made->queryInterface(other, &found), kResultOk);
            if (found) static_cast<FUnknown*>(found)->release();
        }
        EXPECT_EQ(made->release(), 0u);
    }
    // A class id the factory does not know makes nothing.
    char unknown[16] = {};
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_NE(factory->createInstance(unknown, IComponent::iid, &obj), kResultOk);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_TRUE(module.exit());
}

TEST_P(Vst3Bundle, UnloadLeavesNoThreadAndTheModuleLoadsAgain) {
    testsupport::IsolatedHome home;
    const std::set<std::string> before = processThreads();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("load " + std::to_string(round + 1));
        LoadedModule module(GetParam().path);
        ASSERT_TRUE(module.loaded()) << module.error;
        ASSERT_TRUE(module.entry(module.handle));
        IPluginFactory* factory = module.getFactory();
        ASSERT_NE(factory, nullptr);
        EXPECT_EQ(runOneInstance(factory), "");
        EXPECT_EQ(runOneInstance(factory), "");
        EXPECT_EQ(factory->release(), 0u);
        EXPECT_TRUE(module.exit());
        EXPECT_EQ(module.close(), 0);
        EXPECT_EQ(waitForThreadsBeyond(before), std::set<std::string>{});
        // Really unloaded: nothing of it stays mapped (and, under the leak checker, nothing it
        // allocated stays behind), so the next load starts afresh.
        EXPECT_FALSE(moduleMapped(GetParam().path));
    }
}

TEST_P(Vst3Bundle, ExitBeforeTheLastInstanceWentAndUseAfterExitStillWork) {
    testsupport::IsolatedHome home;
    LoadedModule module(GetParam().path);
    ASSERT_TRUE(module.loaded()) << module.error;
    ASSERT_TRUE(module.entry(module.handle));
    IPluginFactory* factory = module.getFactory();
    ASSERT_NE(factory, nullptr);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &obj), kResultOk);
    auto* component = static_cast<IComponent*>(obj);

    // A host that calls the exit too early: what the live instance uses stays.
    EXPECT_TRUE(module.exit());
    TestHostApplication host;
    EXPECT_EQ(component->initialize(&host), kResultOk);
    EXPECT_EQ(component->setActive(true), kResultOk);
    {
        // Starting to process reads the instance's settings store again.
        FUnknownPtr<IAudioProcessor> processor(component);
        ASSERT_TRUE(processor);
        EXPECT_EQ(processor->setProcessing(false), kResultOk);
        EXPECT_EQ(processor->setProcessing(true), kResultOk);
    }
    EXPECT_EQ(component->setActive(false), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(component->release(), 0u);

    // A host that keeps the module loaded after its exit and uses it again.
    EXPECT_TRUE(module.exit());
    EXPECT_EQ(runOneInstance(factory), "");
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_TRUE(module.exit());
}

INSTANTIATE_TEST_SUITE_P(Products, Vst3Bundle, ::testing::ValuesIn(kBundles), bundleName);
