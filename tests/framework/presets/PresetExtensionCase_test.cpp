// Presets whose extension is not spelt as the product spells it ("Live set.qoredtestpreset" beside
// "Lead.QorEdTestPreset"): on Windows, whose file names ignore case, they are the product's
// presets, listed in the preset menu, loaded from it and naming the program; on Linux they are
// other files. Built for both systems (the Windows build runs under Wine).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "core/Alerts.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "platform/FileChooser.h"
#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "widgets/CPresetSubMenu.h"

namespace qoredtest {
namespace {

#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

constexpr const char* kExt = "QorEdTestPreset";

class PresetExtensionCase : public ::testing::Test {
protected:
    void SetUp() override {
        Alerts::instance().clear();
        platform::setFileChooserHost(&chooser);
        folder = product.home.dir().file("presets") + platform::pathSeparator();
        std::filesystem::create_directories(platform::fsPath(folder));
        product.plug->settings().writeRegistryString("PresetFolder", folder.c_str());
        QorEd::setPresetBrowseFolder(folder);
        writePreset("Lead.QorEdTestPreset", 0.1f);
        writePreset("Pad.qoredtestpreset", 0.2f);
        writePreset("Bass.QOREDTESTPRESET", 0.3f);
        writePreset("Keys.QorEdTestPresets", 0.4f);
        testsupport::writeFile(folder + "notes.txt", "not a preset");
        product.plug->setParameter(kLevel, 0.9f);
        product.plug->setProgramName("Init");
        ASSERT_TRUE(product.openWith([this](TestEditor& ed, CFrame& f) {
            menu = new CPresetSubMenu(CRect(10, 10, 200, 30), &ed, kGUIPresetMenu);
            f.addView(menu);
        }));
        product.idleCycle();
    }
    void TearDown() override {
        platform::setFileChooserHost(nullptr);
        Alerts::instance().clear();
    }

    void writePreset(const std::string& fileName, float level) {
        const float old = product.plug->getParameter(kLevel);
        product.plug->setParameter(kLevel, level);
        void* data = nullptr;
        const VstInt32 size = product.plug->getChunk(&data, false);
        testsupport::writeFile(folder + fileName, std::string(static_cast<const char*>(data),
                                                              static_cast<std::size_t>(size)));
        product.plug->setParameter(kLevel, old);
    }

    // The preset entries of the menu, before its separator.
    std::vector<std::string> presets() const {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
            CMenuItem* item = menu->getEntry(i);
            if (item->isSeparator()) break;
            out.push_back(item->getTitle());
        }
        return out;
    }
    std::string programName() const {
        char name[64] = {};
        product.plug->getProgramName(name, sizeof name);
        return name;
    }
    float level() const { return product.plug->getParameter(kLevel); }

    TestProduct product;
    platform::ScriptedFileChooser chooser;
    std::string folder;
    CPresetSubMenu* menu = nullptr;
};

TEST_F(PresetExtensionCase, TheMenuListsEverySpellingOnlyWhereFileNamesIgnoreCase) {
    const std::vector<std::string> expected = kNamesIgnoreCase
                                                  ? std::vector<std::string>{"Bass", "Lead", "Pad"}
                                                  : std::vector<std::string>{"Lead"};
    EXPECT_EQ(presets(), expected);

    if (!kNamesIgnoreCase) return;
    // An entry of another spelling loads its file and names the program after it.
    const auto pad = std::find(expected.begin(), expected.end(), "Pad") - expected.begin();
    menu->setValue(static_cast<float>(pad));
    product.editor->valueChanged(menu);
    EXPECT_FLOAT_EQ(level(), 0.2f);
    EXPECT_EQ(programName(), "Pad");
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);
}

TEST_F(PresetExtensionCase, AFileOfAnotherSpellingNamesTheProgramOnlyWhereNamesIgnoreCase) {
    struct Case {
        const char* fileName;
        bool names;  // whether the program takes the file's name
    };
    const Case cases[] = {
        {"Lead.QorEdTestPreset", true},
        {"Pad.qoredtestpreset", kNamesIgnoreCase},
        {"Bass.QOREDTESTPRESET", kNamesIgnoreCase},
        // Not the extension in any case.
        {"Keys.QorEdTestPresets", false},
        {"Pad.QorEdTest", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        product.plug->setProgramName("Before");
        QorEd::setProgramNameFromPath(product.plug.get(), (folder + c.fileName).c_str(), kExt);
        const std::string stem =
            std::string(c.fileName).substr(0, std::string(c.fileName).find('.'));
        EXPECT_EQ(programName(), c.names ? stem : std::string("Before"));
    }

    // Loaded through the dialog, a file of another spelling is applied on both systems and
    // names the program where it is the product's preset.
    chooser.answerPath(folder + "Bass.QOREDTESTPRESET");
    product.editor->loadPreset(kExt, "QorEdTest preset", false);
    EXPECT_FLOAT_EQ(level(), 0.3f);
    // Elsewhere the program keeps the name the state brings.
    EXPECT_EQ(programName() == "Bass", kNamesIgnoreCase) << programName();
}

TEST_F(PresetExtensionCase, ASavedPresetOfAnotherSpellingIsListedAndNamedWhereNamesIgnoreCase) {
    // The save dialog is asked for the product's own spelling first: the extension a chooser
    // adds to a name typed without one.
    chooser.answerPath(folder + "Live set.qoredtestpreset");
    product.plug->setProgramName("Edited");
    product.editor->savePreset(kExt, "QorEdTest preset", false);
    const auto requests = chooser.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(platform::defaultExtension(requests.back()), kExt);
    EXPECT_EQ(requests.back().initialPath, folder + "Edited.QorEdTestPreset");
    ASSERT_TRUE(std::filesystem::exists(platform::fsPath(folder + "Live set.qoredtestpreset")));

    product.idleCycle();
    const std::vector<std::string> listed = presets();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), "Live set") != listed.end(),
              kNamesIgnoreCase);
    EXPECT_EQ(programName(), kNamesIgnoreCase ? "Live set" : "Edited");
}

}  // namespace
}  // namespace qoredtest
