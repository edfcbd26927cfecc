// The rack editor's construction, opening and closing, its dialog folders and file types.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "RackEditorFixture.h"
#include "kit/gui/CFrame.h"

namespace pagestest {
namespace {

using tobrace::PlugEd;

TEST_F(RackEditorTest, TheModelsEditorIsTheRackEditorAndTheEffectsEditor) {
    // The cast converts to the base class before comparing, since a base part may lie at another
    // address than the whole object.
    EXPECT_EQ(plug->getEditor(), static_cast<AEffEditor*>(editor));
    EXPECT_EQ(editor->getRackPlug(), plug.get());
    // Start values of the pages and selections.
    EXPECT_EQ(editor->perfPage.load(), 0);
    EXPECT_EQ(editor->selectedPart.load(), 0);
    // An index of -1 means that nothing is selected; 0 would already be the first entry.
    EXPECT_EQ(editor->selectedBankIndex, -1);
    EXPECT_EQ(editor->focusPartParam, -1);
    EXPECT_EQ(editor->focusLayerParam, -1);
    EXPECT_TRUE(editor->autoSelectFocusParam);
    EXPECT_EQ(editor->copiedDrumKey, -1.0f);
}

TEST_F(RackEditorTest, TheDialogsFileTypesAreSysexAndSoundBank) {
    const VstFileType& syx = ::editorFileTypes[0];
    const VstFileType& sbk = ::editorFileTypes[1];
    EXPECT_STREQ(syx.name, "MIDI SysEx");
    EXPECT_STREQ(sbk.name, "Vexa Sound Bank");
    for (const char* field : {syx.macType, syx.dosType, syx.mimeType1, syx.mimeType2})
        EXPECT_STREQ(field, "syx");
    for (const char* field : {sbk.macType, sbk.dosType, sbk.mimeType1, sbk.mimeType2})
        EXPECT_STREQ(field, "sbk");
    EXPECT_STREQ(syx.unixType, "");
}

TEST_F(RackEditorTest, AFolderStartsInThePresetFolderKeepsAStoredPathAndStartsAgainWhenEmptied) {
    const std::string presetFolder = editor->getPresetFolder();
    struct Case {
        // Each function returns a reference to its stored path, so the test can change the path
        // through the call itself.
        std::string& (*folder)();
        const char* subFolder;
    };
    const Case cases[] = {{&::lastSystemFolder, "System"},
                          {&::lastSoundFolder, "Sounds"},
                          {&::lastPerformanceFolder, "Performances"},
                          {&::lastFxPresetFolder, "FX Presets"},
                          {&::lastBankFolder, "Banks"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subFolder);
        c.folder().clear();  // another test may have stored a path
        // The preset folder's path must bring its own trailing separator, as none is added before
        // the subfolder's name.
        const std::string start = presetFolder + c.subFolder + "/";
        EXPECT_EQ(c.folder(), start);
        c.folder() = "/home/user/patches/x.syx";
        EXPECT_EQ(c.folder(), "/home/user/patches/x.syx");
        // An empty path counts as not set, so the next call fills in the start folder again.
        c.folder().clear();
        EXPECT_EQ(c.folder(), start);
    }
}

TEST_F(RackEditorTest, CloseBeforeAnyOpenChangesNothing) {
    // There is no frame yet, so closing must cope with a null one, and a second close must do so
    // too.
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->perfPage.load(), 0);
    editor->close();
}

TEST_F(RackEditorTest, OpenBuildsTheLayoutWithTheFilesDropOnAndAnOpenEditorOpensAgain) {
    ASSERT_TRUE(open());
    CFrame* first = editor->getFrame();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isDropActive());
    // Opens again without a close in between. The pointer in first is not used after this, because
    // the frame may have been replaced.
    ASSERT_TRUE(open());
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_TRUE(editor->getFrame()->isDropActive());
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
}

TEST_F(RackEditorTest, TwoInstancesBuiltOnTwoThreadsEachHaveTheirOwnEditor) {
    std::unique_ptr<tobrace::Plug> other;
    std::thread maker(
        [&] { other = std::make_unique<tobrace::Plug>(testsupport::FakeHost::callback); });
    // Joining before other is read makes the new instance visible to this thread without a race.
    maker.join();
    auto* otherEditor = dynamic_cast<PlugEd*>(other->getPlugEd());
    ASSERT_NE(otherEditor, nullptr);
    EXPECT_NE(otherEditor, editor);
    // The file type table is global, so building a second instance must leave its entries intact.
    EXPECT_STREQ(::editorFileTypes[0].name, "MIDI SysEx");
    // The instance is destroyed on a different thread from the one that built it. The join is
    // required, because destroying a joinable std::thread ends the program.
    std::thread destroyer([&] { other.reset(); });
    destroyer.join();
}

}  // namespace
}  // namespace pagestest
