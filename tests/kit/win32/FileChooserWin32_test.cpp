// The system's Open and Save As dialogs behind the file-chooser seam: the type filter they get,
// and a dialog answered from outside with xdotool as a user would, under the caller's buffer
// rule.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/FileChooser.h"
#include "platform/Files.h"
#include "platform/win32/GuiText.h"
#include "support/TestEnvironment.h"
#include "support/WinDisplay.h"

namespace {

using platform::FileChooserMode;
using platform::FileChooserOutcome;
using platform::FileChooserType;

TEST(WindowsFilterString, NamesAndPatternsOfEachTypeZeroSeparated) {
    using namespace std::string_literals;
    const struct {
        std::vector<FileChooserType> types;
        std::wstring filter;
    } cases[] = {
        {{{"MIDI SysEx", {"syx"}}, {"All files", {}}},
         L"MIDI SysEx\0*.syx;*.SYX\0All files\0*.*\0\0"s},
        // Several extensions; one without letters has one spelling; empty ones are skipped.
        {{{"Banks", {"sbk", "", "b2"}}}, L"Banks\0*.sbk;*.SBK;*.b2;*.B2\0\0"s},
        {{{"Numbers", {"123"}}}, L"Numbers\0*.123\0\0"s},
        // A spelling of its own comes first: the dialog adds the first pattern's extension.
        {{{"Parlune preset", {"ParlunePreset"}}},
         L"Parlune preset\0*.ParlunePreset;*.parlunepreset;*.PARLUNEPRESET\0\0"s},
        // A zero inside a name would end the filter early.
        {{{std::string("Sys\0Ex", 6), {"syx"}}}, L"SysEx\0*.syx;*.SYX\0\0"s},
        // No name: the patterns stand for it; no types at all: every file.
        {{{"", {"syx"}}}, L"*.syx;*.SYX\0*.syx;*.SYX\0\0"s},
        {{}, L"*.*\0*.*\0\0"s},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(platform::windowsFilterString(c.types), c.filter);
    }
}

class FileDialogWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
    }

    // Shows the dialog; once its window is up, types the keys into it from another thread
    // (after `look` has seen the dialog, when given).
    platform::FileChooserResult answer(platform::FileChooserRequest request,
                                       std::vector<std::vector<std::string>> keys,
                                       const std::function<void(HWND)>& look = {}) {
        std::atomic<bool> typed{false};
        const std::wstring title = platform::win32::widen(request.title);
        std::thread user([&] {
            HWND dialog = nullptr;
            wintest::waitUntil(
                [&] {
                    dialog = FindWindowW(nullptr, title.c_str());
                    return dialog != nullptr && IsWindowVisible(dialog);
                },
                [] { Sleep(50); });
            // The dialog fills its lists after it shows: a moment for its focus to settle.
            Sleep(500);
            if (look) look(dialog);
            for (const auto& k : keys) wintest::xdotool(k);
            typed = true;
        });
        int drawn = 0;
        const platform::FileChooserResult result =
            platform::systemFileChooserHost().choose(request, [&] { ++drawn; });
        user.join();
        EXPECT_TRUE(typed.load());
        EXPECT_GT(drawn, 0) << "the caller's windows were not kept painted";
        return result;
    }

    testsupport::TempDir dir;
};

TEST_F(FileDialogWin32, SaveAnswersTheTypedNameInTheStartFolderWhenItFits) {
    platform::FileChooserRequest request;
    request.mode = FileChooserMode::Save;
    request.title = "Save Sysex Qv";
    request.initialPath = dir.path() + "/";
    request.types = {{"MIDI SysEx", {"syx"}}};
    request.answerCapacity = 4096;
    const auto chosen =
        answer(request, {{"type", "--delay", "30", "patch.syx"}, {"key", "Return"}});
    ASSERT_EQ(chosen.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(platform::fsPath(chosen.path).lexically_normal(),
              platform::fsPath(dir.file("patch.syx")).lexically_normal());

    // The same answer in a buffer too small for it is refused like a cancel.
    request.answerCapacity = chosen.path.size();  // no room for the terminating zero
    const auto refused =
        answer(request, {{"type", "--delay", "30", "patch.syx"}, {"key", "Return"}});
    EXPECT_EQ(refused.outcome, FileChooserOutcome::Cancelled);
    EXPECT_TRUE(refused.path.empty());
}

// The names the dialog's file list shows (the list view of its shell view).
std::vector<std::wstring> listedNames(HWND dialog) {
    struct Found {
        HWND list = nullptr;
    } found;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(child, name, int(std::size(name)));
            if (std::wstring(name) != WC_LISTVIEWW) return TRUE;
            reinterpret_cast<Found*>(data)->list = child;
            return FALSE;
        },
        LPARAM(&found));
    std::vector<std::wstring> names;
    if (!found.list) return names;
    const int count = int(SendMessageW(found.list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[MAX_PATH] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(found.list, LVM_GETITEMTEXTW, WPARAM(i), LPARAM(&item));
        names.emplace_back(text);
    }
    return names;
}

TEST_F(FileDialogWin32, ANameSavedWithoutExtensionGetsTheTypesOneAndTheImportListsIt) {
    platform::FileChooserRequest save;
    save.mode = FileChooserMode::Save;
    save.title = "Save Sound Qv";
    save.initialPath = dir.path() + "/";
    save.types = {{"MIDI SysEx", {"syx"}}, {"All files", {}}};
    save.answerCapacity = 4096;
    const auto saved =
        answer(save, {{"type", "--delay", "30", "My Wine Sound"}, {"key", "Return"}});
    ASSERT_EQ(saved.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(platform::fsPath(saved.path).lexically_normal(),
              platform::fsPath(dir.file("My Wine Sound.syx")).lexically_normal());
    testsupport::writeFile(saved.path, "sound");
    testsupport::writeFile(dir.file("notes.txt"), "text");

    // The import dialog, filtered to the type, offers it (and nothing else), and takes it.
    platform::FileChooserRequest load = save;
    load.mode = FileChooserMode::Load;
    load.title = "Import Sound Qv";
    std::vector<std::wstring> listed;
    const auto loaded = answer(
        load, {{"type", "--delay", "30", "My Wine Sound.syx"}, {"key", "Return"}},
        [&](HWND dialog) {
            wintest::waitUntil([&] { return !(listed = listedNames(dialog)).empty(); },
                               [] { Sleep(50); });
        });
    EXPECT_EQ(listed, std::vector<std::wstring>{L"My Wine Sound.syx"});
    ASSERT_EQ(loaded.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(platform::fsPath(loaded.path).lexically_normal(),
              platform::fsPath(saved.path).lexically_normal());

    // A name the user gives an extension keeps it.
    const auto own = answer(save, {{"type", "--delay", "30", "Other.txt"}, {"key", "Return"}});
    ASSERT_EQ(own.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(platform::fsPath(own.path).filename(), platform::fsPath("Other.txt"));
}

TEST_F(FileDialogWin32, ANameSavedWithoutExtensionGetsTheTypesOwnSpelling) {
    platform::FileChooserRequest save;
    save.mode = FileChooserMode::Save;
    save.title = "Save Preset Qv";
    save.initialPath = dir.path() + "/";
    save.types = {{"Parlune preset", {"ParlunePreset"}}, {"All files", {}}};
    save.answerCapacity = 4096;
    const auto saved = answer(save, {{"type", "--delay", "30", "Live set"}, {"key", "Return"}});
    ASSERT_EQ(saved.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(platform::fsPath(saved.path).filename().wstring(), L"Live set.ParlunePreset");
}

TEST_F(FileDialogWin32, EscapeCancels) {
    platform::FileChooserRequest request;
    request.mode = FileChooserMode::Load;
    request.title = "Load Sysex Qv";
    request.initialPath = dir.path() + "/";
    request.types = {{"MIDI SysEx", {"syx"}}};
    request.answerCapacity = 4096;
    const auto result = answer(request, {{"key", "Escape"}});
    EXPECT_EQ(result.outcome, FileChooserOutcome::Cancelled);
}

}  // namespace
