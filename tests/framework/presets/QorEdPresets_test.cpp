// Presets of the framework editor over the test product: the preset menu built from a folder
// (order, hidden names, symbolic links, long numbers), save and load through the scripted file
// chooser, refused files, the default-state file, and undo and redo of loads with the snapshot
// stacks kept in step with the plug-in object's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestProduct.h"
#include "core/Alerts.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "platform/FileChooser.h"
#include "widgets/CPresetSubMenu.h"

namespace qoredtest {
namespace {

namespace fs = std::filesystem;
constexpr const char* kExt = "QorEdTestPreset";

class PresetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Alerts::instance().clear();
        platform::setFileChooserHost(&chooser);
        folder = product.home.dir().file("presets/");
        fs::create_directories(folder + "Pads");
        product.plug->settings().writeRegistryString("PresetFolder", folder.c_str());
        QorEd::setPresetBrowseFolder(folder);
        // Files holding states that differ in the Level parameter.
        writePreset("10 Lead", 0.1f);
        writePreset("2 Bass", 0.2f);
        writePreset("123456789012345678901234567890 Big", 0.3f);
        writePreset("Pads/Soft", 0.4f);
        writePreset(".hidden", 0.5f);
        testsupport::writeFile(folder + "notes.txt", "not a preset");
        fs::create_directory_symlink(".", folder + "Loop");
        product.plug->setParameter(kLevel, 0.9f);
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

    void writePreset(const std::string& name, float level) {
        const float old = product.plug->getParameter(kLevel);
        product.plug->setParameter(kLevel, level);
        void* data = nullptr;
        const VstInt32 size = product.plug->getChunk(&data, false);
        std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(size));
        testsupport::writeFile(folder + name + "." + kExt, bytes);
        product.plug->setParameter(kLevel, old);
    }

    std::vector<std::string> titles(COptionMenu* m) const {
        std::vector<std::string> out;
        for (std::int32_t i = 0; i < m->getNbEntries(); ++i) {
            CMenuItem* item = m->getEntry(i);
            out.push_back(item->isSeparator() ? "-" : item->getTitle());
        }
        return out;
    }
    std::string programName() const {
        char name[64] = {};
        product.plug->getProgramName(name, sizeof name);
        return name;
    }
    float level() const { return product.plug->getParameter(kLevel); }
    std::size_t undoDepth() const { return product.plug->undoEntries().size(); }
    // A choice in the preset menu (or a submenu) as the menu control reports it.
    void choose(COptionMenu* m, std::int32_t index) {
        m->setValue(static_cast<float>(index));
        product.editor->valueChanged(m);
    }

    TestProduct product;
    platform::ScriptedFileChooser chooser;
    std::string folder;
    CPresetSubMenu* menu = nullptr;
};

TEST_F(PresetTest, MenuListsFilesByLeadingNumberThenFoldersThenTheFixedEntries) {
    ASSERT_EQ(product.editor->presetMenu, menu);
    // Hidden names, the text file and the link back to the folder itself stay out; the 30-digit
    // number sorts as a number, after 10.
    EXPECT_EQ(titles(menu),
              (std::vector<std::string>{"2 Bass", "10 Lead", "123456789012345678901234567890 Big",
                                        "Pads", "-", "Load Preset...", "Save Preset...",
                                        "Save as Default", "Reset to Default"}));
    auto* pads = dynamic_cast<CPresetSubMenu*>(menu->getEntry(3)->getSubmenu());
    ASSERT_NE(pads, nullptr);
    EXPECT_EQ(pads->getFolderPath(), folder + "Pads/");
    EXPECT_EQ(titles(pads), std::vector<std::string>{"Soft"});
    EXPECT_EQ(QorEd::findSubmenuByFolder(menu, folder + "Pads/"), pads);
    EXPECT_EQ(QorEd::findSubmenuByFolder(menu, folder + "Gone/"), nullptr);
}

TEST_F(PresetTest, AFolderThatCannotBeOpenedGivesOnlyTheFixedEntries) {
    fs::remove_all(folder);
    product.editor->presetMenuDirty = true;
    product.idleCycle();
    EXPECT_EQ(titles(menu), (std::vector<std::string>{"-", "Load Preset...", "Save Preset...",
                                                      "Save as Default", "Reset to Default"}));
}

TEST_F(PresetTest, DeepFolderTreesAreCutOffAtADepthLimit) {
    // Twenty nested folders, a preset in every one.
    std::string path = folder + "Pads/";
    for (int i = 0; i < 20; ++i) {
        path += "D/";
        fs::create_directories(path);
        testsupport::writeFile(path + "P." + kExt, "{}");
    }
    product.editor->presetMenuDirty = true;
    product.idleCycle();
    int depth = 0;
    COptionMenu* level = menu->getEntry(3)->getSubmenu();  // Pads
    while (level) {
        COptionMenu* next = nullptr;
        for (std::int32_t i = 0; i < level->getNbEntries(); ++i)
            if (COptionMenu* sub = level->getEntry(i)->getSubmenu()) next = sub;
        if (!next) break;
        ++depth;
        level = next;
    }
    EXPECT_GT(depth, 2);
    EXPECT_LT(depth, 20);
}

TEST_F(PresetTest, SaveSuggestsASafeNameAndNamesTheProgramOnlyForItsOwnExtension) {
    struct Case {
        const char* program;
        const char* suggested;  // file name the dialog starts from
        const char* chosen;     // file name the user picks
        const char* nameAfter;
    };
    const Case cases[] = {
        {"Init", "Init.QorEdTestPreset", "Warm Pad.QorEdTestPreset", "Warm Pad"},
        {"Warm Pad", "Warm Pad.QorEdTestPreset", "Warm Pad.txt", "Warm Pad"},
        {"A/B\\C", "A_B_C.QorEdTestPreset", "Other.QorEdTestPreset", "Other"},
        {"..", "Untitled.QorEdTestPreset", "x.QorEdTestPreset", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        product.plug->setProgramName(c.program);
        chooser.answerPath(folder + c.chosen);
        product.editor->savePreset(kExt, "QorEdTest preset", false);
        const auto requests = chooser.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().initialPath, folder + c.suggested);
        EXPECT_EQ(requests.back().title, "Choose destination filename");
        EXPECT_EQ(programName(), c.nameAfter);
        // The file holds the state exactly as the plug-in object hands it out.
        void* data = nullptr;
        const VstInt32 size = product.plug->getChunk(&data, false);
        EXPECT_EQ(testsupport::readFile(folder + c.chosen),
                  std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
    }
    // No temporary file is left beside the saved ones, and the next idle lists the new files.
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    product.idleCycle();
    const auto list = titles(menu);
    EXPECT_NE(std::find(list.begin(), list.end(), "Warm Pad"), list.end());
    // A cancelled dialog writes nothing and keeps the name.
    product.plug->setProgramName("Kept");
    product.editor->savePreset(kExt, "QorEdTest preset", false);
    EXPECT_EQ(programName(), "Kept");
    EXPECT_FALSE(fs::exists(folder + "Kept.QorEdTestPreset"));
}

TEST_F(PresetTest, LoadUndoRedoThenAnEditEmptiesBothRedoStacks) {
    chooser.answerPath(folder + "2 Bass." + kExt);
    product.editor->loadPreset(kExt, "QorEdTest preset", false);
    EXPECT_FLOAT_EQ(level(), 0.2f);
    EXPECT_EQ(programName(), "2 Bass");
    EXPECT_EQ(product.editor->undoSnapshots.size(), 1u);
    EXPECT_FALSE(product.editor->applyingState.load());

    product.plug->undo();
    EXPECT_FLOAT_EQ(level(), 0.9f);
    EXPECT_EQ(product.editor->redoSnapshots.size(), 1u);
    product.plug->redo();
    EXPECT_FLOAT_EQ(level(), 0.2f);
    product.plug->undo();
    EXPECT_FLOAT_EQ(level(), 0.9f);

    product.plug->setParameterWithEdit(kLevel, 0.6f, false);
    product.idleCycle();
    EXPECT_FALSE(product.plug->canRedo());
    EXPECT_TRUE(product.editor->redoSnapshots.empty());
    EXPECT_TRUE(product.editor->undoSnapshots.empty());
}

TEST_F(PresetTest, FilesThatAreNoStateAreRefusedWithoutATrace) {
    testsupport::writeFile(folder + "Text." + kExt, "just some words");
    {
        std::FILE* big = std::fopen((folder + "Big." + kExt).c_str(), "wb");
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(std::fseek(big, static_cast<long>(PlugBaseJSON::kMaxStateBytes), SEEK_SET), 0);
        std::fputc('}', big);
        std::fclose(big);
    }
    for (const char* name : {"Text", "Big", "Missing"}) {
        SCOPED_TRACE(name);
        Alerts::instance().clear();
        product.plug->setProgramName("Before");
        chooser.answerPath(folder + name + "." + kExt);
        product.editor->loadPreset(kExt, "QorEdTest preset", false);
        EXPECT_EQ(programName(), "Before");
        EXPECT_FLOAT_EQ(level(), 0.9f);
        EXPECT_EQ(undoDepth(), 0u);
        EXPECT_TRUE(product.editor->undoSnapshots.empty());
        EXPECT_EQ(Alerts::instance().pendingCount(), 1u);
    }
}

TEST_F(PresetTest, MenuChoicesLoadFilesAndUndoBringsThePresetPositionBack) {
    choose(menu, 1);  // 10 Lead
    EXPECT_FLOAT_EQ(level(), 0.1f);
    EXPECT_EQ(programName(), "10 Lead");
    choose(menu, 0);  // 2 Bass
    EXPECT_FLOAT_EQ(level(), 0.2f);
    EXPECT_EQ(product.editor->currentPresetIndex, 0);

    product.plug->undo();
    EXPECT_FLOAT_EQ(level(), 0.1f);
    // The separator moves the position without loading; redo brings the position of the load
    // back (a file of the top folder, so the preset menu itself).
    choose(menu, 4);
    EXPECT_EQ(product.editor->currentPresetIndex, 4);
    product.plug->redo();
    EXPECT_FLOAT_EQ(level(), 0.2f);
    EXPECT_EQ(product.editor->currentPresetIndex, 0);
    EXPECT_EQ(product.editor->currentPresetMenu, menu);

    // A file of a submenu, chosen in that submenu.
    auto* pads = dynamic_cast<CPresetSubMenu*>(menu->getEntry(3)->getSubmenu());
    ASSERT_NE(pads, nullptr);
    choose(pads, 0);
    EXPECT_FLOAT_EQ(level(), 0.4f);
    EXPECT_EQ(programName(), "Soft");

    // The separator and the submenu entry load nothing.
    const std::size_t depth = undoDepth();
    choose(menu, 4);
    choose(menu, 3);
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_FLOAT_EQ(level(), 0.4f);
}

TEST_F(PresetTest, TheLoadAndSaveEntriesOpenTheirDialogs) {
    chooser.answerPath(folder + "10 Lead." + kExt);
    choose(menu, 5);  // Load Preset...
    EXPECT_FLOAT_EQ(level(), 0.1f);
    EXPECT_EQ(chooser.requests().back().title, "Select preset file");
    EXPECT_EQ(undoDepth(), 1u);
    chooser.answerPath(folder + "Copy." + kExt);
    choose(menu, 6);  // Save Preset...
    EXPECT_EQ(chooser.requests().back().title, "Choose destination filename");
    EXPECT_EQ(programName(), "Copy");
    EXPECT_TRUE(fs::exists(folder + "Copy." + kExt));
}

TEST_F(PresetTest, DefaultFileSaveAndReset) {
    const std::string path = product.plug->getDefaultStatePath();
    fs::remove(path);
    // Reset without a default file records nothing.
    choose(menu, 8);
    EXPECT_EQ(undoDepth(), 0u);
    EXPECT_TRUE(product.editor->undoSnapshots.empty());

    fs::create_directories(fs::path(path).parent_path());
    choose(menu, 7);  // Save as Default at Level 0.9
    ASSERT_TRUE(fs::exists(path));
    product.plug->setParameter(kLevel, 0.3f);
    choose(menu, 8);
    EXPECT_FLOAT_EQ(level(), 0.9f);
    EXPECT_EQ(programName(), "Default");
    EXPECT_EQ(product.editor->undoSnapshots.size(), 1u);
    product.plug->undo();
    EXPECT_FLOAT_EQ(level(), 0.3f);
}

TEST_F(PresetTest, ProgramNameFromPathNeedsTheExtensionAndAFolder) {
    struct Case {
        const char* path;
        const char* name;
    };
    // 63 bytes at most, never cut inside a character: 31 two-byte letters fit in 62 bytes.
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "\xC3\xA9";
    const std::string accentPath = "/p/" + accents + "." + kExt;
    const Case cases[] = {
        {"/p/Warm Pad.QorEdTestPreset", "Warm Pad"},
        {"C:\\P\\Warm Pad.QorEdTestPreset", "Warm Pad"},
        {"/p/Warm Pad.txt", "Start"},
        {"Warm Pad.QorEdTestPreset", "Start"},
        {"/p/Warm Pad.QorEdTestPresetX", "Start"},
        {"/p/NoDot", "Start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        product.plug->setProgramName("Start");
        QorEd::setProgramNameFromPath(product.plug.get(), c.path, kExt);
        EXPECT_EQ(programName(), c.name);
    }
    QorEd::setProgramNameFromPath(product.plug.get(), accentPath.c_str(), kExt);
    EXPECT_EQ(programName(), accents.substr(0, 62));
}

}  // namespace
}  // namespace qoredtest
