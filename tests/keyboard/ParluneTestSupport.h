#pragma once
// The plug-in object fixture (support/ProductPlugTest.h) for the keyboard product, and small
// helpers of the keyboard's model tests.

#include <memory>
#include <set>

#include "keyboard/ParlunePlug.h"
#include "support/ProductPlugTest.h"

const platform::ResourceTable& parluneResources();

namespace plugtest {

inline constexpr ProductTestTraits kKeyboardTestProduct{
    "Parlune", QorGlobalPreferences::kParluneKeyPath, &parluneResources, &parlune::midiMap};

class ParlunePlugTest : public ProductPlugTest<kKeyboardTestProduct> {
protected:
    void SetUp() override {
        ProductPlugTest::SetUp();
        // The user data folder as the folder setup names it: the bank store of the process
        // (made by the first instance) keeps its device files below it.
        GlobalPreferences::writeRegistryStringAt(QorGlobalPreferences::kParluneKeyPath, "Path",
                                                 userData.c_str());
        devices = platform::toNativePath(userData + "Data/Devices/");
        std::filesystem::create_directories(platform::fsPath(devices));
    }

    std::string devices;  // the keyboard's device data folder, ends in a separator

    std::unique_ptr<parlune::Plug> makePlug() {
        return std::make_unique<parlune::Plug>(testsupport::FakeHost::callback);
    }
    // Every device parameter marked for sending, taken as the pump takes them.
    static std::set<std::int32_t> takeDirty(parlune::Plug& plug) {
        std::set<std::int32_t> ids;
        // The insert-effect algorithms are taken ahead of the scan, which passes over them.
        for (const std::int32_t algorithm : {parlune::kKFXInsertFXAlgo, parlune::kSFXInsertFXAlgo})
            if (plug.takeDirtyParam(algorithm)) ids.insert(algorithm);
        for (std::int32_t id = plug.takeNextDirtyParam(0); id >= 0;
             id = plug.takeNextDirtyParam(id + 1))
            ids.insert(id);
        return ids;
    }
    static void setPlain(parlune::Plug& plug, std::int32_t id, float plain) {
        plug.setParameter(id, plug.plainToNormalized(id, plain));
    }
};

}  // namespace plugtest
