#pragma once
// Fixture for tests that build a product's plug-in objects: private settings and home folders,
// the product's embedded resources, an installation folder with factory presets, and a host.
// Each product's tests name their product through a ProductTestTraits (see
// tests/rack/PlugTestSupport.h for the rack, tests/keyboard/ParluneTestSupport.h for the
// keyboard).
//
// The documents folder is worked out once per process. So that every test still starts with an
// empty one, the test program pins it to a temporary folder of its own before the first test
// runs (a global test environment), and each fixture empties that folder.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Alerts.h"
#include "core/FileUtils.h"
#include "core/QorGlobalPreferences.h"
#include "device/DataFolders.h"
#include "device/DeviceMidiPorts.h"
#include "device/MIDIMap.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "support/FakeHost.h"
#include "support/FakeMidiPorts.h"
#include "support/SystemTestSupport.h"
#include "support/TestEnvironment.h"

namespace plugtest {

// What the fixture needs to know of a product.
struct ProductTestTraits {
    const char* product;  // "Tobrace": the folder below the vendor's, in documents and install
    const char* keyPath;  // the product's settings key
    const platform::ResourceTable& (*resources)();  // the product's embedded resources
    MIDIMap& (*midiMap)();                          // the product's MIDI controller map
};

// The documents folder below the test's home: "Документы/José 音" (Cyrillic, Latin with an
// accent, CJK).
inline constexpr const char* kUnicodeDocuments =
    "home/\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B/"
    "Jos\xC3\xA9 \xE9\x9F\xB3";

class PinnedDocumentsFolder : public ::testing::Environment {
public:
    void SetUp() override {
        root_ = std::make_unique<testsupport::TempDir>();
        env_ = std::make_unique<testsupport::ScopedEnv>();
        env_->set("HOME", root_->file("home"));
        env_->set("XDG_CONFIG_HOME", root_->file("home/.config"));
        std::filesystem::create_directories(root_->file("home"));
        // Windows asks the shell, which knows no HOME: the folder is pinned for the process.
        // Its name has letters of several scripts, outside any one code page: every file of the
        // products below it must be opened through its UTF-8 (on Windows UTF-16) name.
        platform::setDocumentsFolderForTesting(root_->file(kUnicodeDocuments));
        documents() = getDocumentsFolder();
    }
    void TearDown() override {
        platform::setDocumentsFolderForTesting("");
        env_.reset();
        root_.reset();
    }
    // The process's documents folder, inside a temporary folder of the test program.
    static std::string& documents() {
        static std::string folder;
        return folder;
    }

private:
    std::unique_ptr<testsupport::TempDir> root_;
    std::unique_ptr<testsupport::ScopedEnv> env_;
};

inline ::testing::Environment* const kPinnedDocumentsFolder =
    ::testing::AddGlobalTestEnvironment(new PinnedDocumentsFolder);

// Writes a value of the machine-wide (read-only) settings hive the isolated home points at.
inline void writeMachineValue(const std::string& keyPath, const std::string& name,
                              const std::string& value) {
    ASSERT_TRUE(testsupport::writeMachineSetting(keyPath, name, value));
}

// Plug-in objects of the tests get their ports from a scripted MIDI system, never from the
// computer's. It counts the port objects it was asked for.
class FakeMidiPortFactory : public MidiPortFactory {
public:
    explicit FakeMidiPortFactory(testsupport::FakeMidiSystem& system) : system_(system) {}
    std::unique_ptr<platform::MidiIn> createIn(const std::string&) override {
        ++made_[0];
        return system_.createIn();
    }
    std::unique_ptr<platform::MidiOut> createOut(const std::string&) override {
        ++made_[1];
        return system_.createOut();
    }
    // How many input (or output) port objects were asked for so far.
    int made(bool input) const { return made_[input ? 0 : 1].load(); }

private:
    testsupport::FakeMidiSystem& system_;
    std::atomic<int> made_[2] = {0, 0};
};

template <const ProductTestTraits& Product>
class ProductPlugTest : public ::testing::Test {
protected:
    // The product's settings store.
    static QorGlobalPreferences& productPreferences() {
        return QorGlobalPreferences::instance(Product.keyPath);
    }

    void SetUp() override {
        documents = PinnedDocumentsFolder::documents();
        ASSERT_FALSE(documents.empty());
        ASSERT_EQ(getDocumentsFolder(), documents);
        std::filesystem::remove_all(platform::fsPath(documents));
        std::filesystem::create_directories(platform::fsPath(documents));
        // In the system's spelling, as the products write them.
        userData = platform::toNativePath(documents + "Qorvane/" + Product.product + "/");
        install = platform::toNativePath(home.dir().file("install") + "/");
        factoryPresets = platform::toNativePath(install + Product.product + "/Factory Presets/");
        std::filesystem::create_directories(platform::fsPath(factoryPresets));
        writeMachineValue(kInstallationKeyPath, "Path", install);
        platform::setModuleResources(&Product.resources());
        // The product's store and MIDI map outlive a test; they start again from this test's
        // empty settings.
        productPreferences().load();
        Product.midiMap().load();
        setMidiPortFactoryForTesting(&midiPorts);
    }
    void TearDown() override {
        setMidiPortFactoryForTesting(nullptr);
        platform::setModuleResources(nullptr);
        std::filesystem::remove_all(platform::fsPath(documents));
    }

    testsupport::IsolatedHome home;
    testsupport::FakeHost host;
    testsupport::FakeMidiSystem midi;  // declared before the objects whose ports it makes
    FakeMidiPortFactory midiPorts{midi};
    // In the system's spelling (ending in "\\" on Windows, where "/" is taken too).
    std::string documents;       // ends in a separator
    std::string userData;        // the product's user data folder, ends in a separator
    std::string install;         // the installation folder, ends in a separator
    std::string factoryPresets;  // the product's factory presets in it, ends in a separator
};

// An alert as the user sees it: (caption, text).
using Alert = std::pair<std::string, std::string>;

// Every alert queued so far, in order; the queue is empty after.
inline std::vector<Alert> takeAlerts() {
    platform::ScriptedMessageBox boxes;
    platform::setMessageBoxHost(&boxes);
    Alerts::instance().showPending();
    platform::setMessageBoxHost(nullptr);
    std::vector<Alert> alerts;
    for (const auto& shown : boxes.shown()) alerts.emplace_back(shown.caption, shown.text);
    return alerts;
}

}  // namespace plugtest
