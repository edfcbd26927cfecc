// The programs' Save As dialogs under Wine, answered as a user would with xdotool: a name typed
// without an extension is saved with the product's own spelling of the file's extension (the
// rack's performance as ".syx", the keyboard's preset as ".ParlunePreset"), and the keyboard
// editor's PRESET menu lists the new preset (its pop-up is one entry taller, and is left as a
// picture in $QV_LOG_DIR). Each test points the program's settings at a registry key of its own,
// with the preset folder in a temporary folder.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "support/WinDisplay.h"

namespace {

struct SaveCase {
    const char* title;
    const wchar_t* wideTitle;
    const wchar_t* windowClass;
    const wchar_t* program;
    const char* settingsKey;
    // The editor's save button (x, y in the editor's window) and the extension the saved file
    // must carry, spelt as the product spells it.
    int saveX, saveY;
    const wchar_t* extension;
    // The PRESET menu's button (0: the product has none).
    int presetMenuX, presetMenuY;
};

// The rack editor's PERFORMANCE save button; the keyboard editor's preset save button and menu.
const SaveCase kTobrace{"Tobrace",
                        L"Tobrace",
                        L"TOBRACE",
                        L"Tobrace-StandaloneMIDI.exe",
                        "SOFTWARE\\Qorvane\\Tobrace",
                        236,
                        507,
                        L".syx",
                        0,
                        0};
const SaveCase kParlune{"Parlune",
                        L"Parlune",
                        L"PARLUNE",
                        L"Parlune-StandaloneMIDI.exe",
                        "SOFTWARE\\Qorvane\\Parlune",
                        865,
                        16,
                        L".ParlunePreset",
                        786,
                        16};

std::string picturePath(const std::string& name) {
    const char* dir = std::getenv("QV_LOG_DIR");
    std::string folder = dir && *dir ? dir : ".";
    if (folder[0] == '/') folder = "Z:" + folder;
    return folder + "/" + name;
}

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string withBackslashes(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The names in a folder, as the file system spells them.
std::vector<std::wstring> namesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The visible pop-up windows (the kit's menus) of a process.
std::vector<HWND> popupsOf(DWORD process) {
    struct Search {
        DWORD process;
        std::vector<HWND> found;
    } search{process, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->process && IsWindowVisible(window) &&
                (GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP))
                s->found.push_back(window);
            return TRUE;
        },
        LPARAM(&search));
    return search.found;
}

class ProgramSaveDialog : public ::testing::TestWithParam<SaveCase> {
protected:
    void SetUp() override {
        if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        if (const std::string why = wintest::programsSkipReason(); !why.empty())
            GTEST_SKIP() << why;
        home = std::make_unique<testsupport::IsolatedHome>();
        folder = withBackslashes(home->dir().file("presets"));
        ASSERT_TRUE(CreateDirectoryW(wide(folder).c_str(), nullptr));
        // The program's preset folder, below which its file dialogs start.
        ASSERT_TRUE(platform::SettingsStore::fromEnvironment().writeString(
            GetParam().settingsKey, "PresetFolder", folder + "\\"));
        // The program starts from no state of its own: the state an earlier test left in the
        // documents folder may show another page, where the save button is not.
        DeleteFileW(wide(wintest::programStatePath(GetParam().title)).c_str());
    }

    void TearDown() override {
        if (HasFailure() && main && IsWindow(main))
            wintest::writePicture(wintest::readWindow(main),
                                  picturePath("win-failed-save-dialog.png"));
        child.reset();
        home.reset();
    }

    void start() {
        const SaveCase& p = GetParam();
        const std::wstring path =
            wintest::programsUnderTest(QV_WIN32_PRODUCTS_DIR) + L"\\" + p.program;
        child = std::make_unique<wintest::ChildProgram>();
        ASSERT_TRUE(child->start(L"\"" + path + L"\"")) << "cannot start the program";
        ASSERT_TRUE(wintest::waitUntil(
            [&] {
                main = FindWindowW(p.windowClass, p.wideTitle);
                return main && IsWindowVisible(main) && GetWindow(main, GW_CHILD);
            },
            idle))
            << "no main window with the editor";
        GetWindowThreadProcessId(main, &process);
        // The editor has drawn once its window's picture is not one colour.
        ASSERT_TRUE(wintest::waitUntil(
            [&] {
                const wintest::ScreenPicture picture = wintest::readWindow(editor());
                if (picture.width < 100) return false;
                int differing = 0;
                for (int x = 4; x < picture.width; x += picture.width / 24)
                    if (picture.at(x, 16) != picture.at(4, 16)) ++differing;
                return differing > 4;
            },
            idle))
            << "the editor never drew";
    }

    HWND editor() const { return GetWindow(main, GW_CHILD); }

    bool clickEditor(int x, int y) {
        POINT at{x, y};
        ClientToScreen(editor(), &at);
        return wintest::xdotool(
            {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
    }

    // Opens the PRESET menu and answers its pop-up window (null when none came up).
    HWND openPresetMenu() {
        const SaveCase& p = GetParam();
        if (!clickEditor(p.presetMenuX, p.presetMenuY)) return nullptr;
        std::vector<HWND> popups;
        wintest::waitUntil(
            [&] {
                popups = popupsOf(process);
                return !popups.empty();
            },
            idle);
        if (popups.empty()) return nullptr;
        // Its entries are drawn once it shows.
        wintest::pumpMessages(300);
        return popups.back();
    }

    void closePresetMenu() {
        wintest::xdotool({"key", "Escape"});
        EXPECT_TRUE(wintest::waitUntil([&] { return popupsOf(process).empty(); }, idle))
            << "Escape left the PRESET menu open";
    }

    static int heightOf(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return r.bottom - r.top;
    }

    std::unique_ptr<testsupport::IsolatedHome> home;
    std::unique_ptr<wintest::ChildProgram> child;
    std::string folder;
    HWND main = nullptr;
    DWORD process = 0;
    std::function<void()> idle = [] { wintest::pumpMessages(20); };
};

TEST_P(ProgramSaveDialog, ANameTypedWithoutExtensionIsSavedInTheProductsSpelling) {
    const SaveCase& p = GetParam();
    start();
    int emptyMenuHeight = 0;
    if (p.presetMenuX) {
        HWND menu = openPresetMenu();
        ASSERT_NE(menu, nullptr) << "a click on PRESET opened no menu";
        emptyMenuHeight = heightOf(menu);
        closePresetMenu();
    }

    // The save button's dialog; the whole path typed over the suggested name, no extension.
    ASSERT_TRUE(clickEditor(p.saveX, p.saveY));
    HWND dialog = nullptr;
    ASSERT_TRUE(wintest::waitUntil(
        [&] {
            dialog = FindWindowW(nullptr, L"Choose destination filename");
            return dialog && IsWindowVisible(dialog);
        },
        idle))
        << "the save button opened no Save As dialog";
    // The dialog fills its lists after it shows: a moment for its focus to settle.
    wintest::pumpMessages(500);
    ASSERT_TRUE(wintest::xdotool({"key", "ctrl+a"}));
    ASSERT_TRUE(wintest::xdotool({"type", "--delay", "30", folder + "\\Live set"}));
    ASSERT_TRUE(wintest::xdotool({"key", "Return"}));
    ASSERT_TRUE(
        wintest::waitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, idle))
        << "Return did not close the dialog";

    const std::wstring expected = std::wstring(L"Live set") + p.extension;
    std::vector<std::wstring> names;
    // The file is written whole under a temporary name beside it, then renamed: the folder is
    // looked at once that name is gone.
    const auto writing = [](const std::wstring& name) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0;
    };
    EXPECT_TRUE(wintest::waitUntil(
        [&] {
            names = namesIn(wide(folder));
            return !names.empty() && std::none_of(names.begin(), names.end(), writing);
        },
        idle))
        << "nothing was saved";
    EXPECT_EQ(names, std::vector<std::wstring>{expected});

    if (p.presetMenuX) {
        // The menu lists the new preset: one entry more than before.
        HWND menu = openPresetMenu();
        ASSERT_NE(menu, nullptr) << "a click on PRESET opened no menu";
        // The picture: the PRESET button and the menu below it.
        RECT r{};
        GetWindowRect(menu, &r);
        POINT button{p.presetMenuX, 0};
        ClientToScreen(editor(), &button);
        const int left = std::min<int>(r.left, button.x - 100);
        const int top = std::min<int>(r.top, button.y);
        EXPECT_TRUE(wintest::writePicture(
            wintest::readScreen(left, top, r.right - left + 8, r.bottom - top + 8),
            picturePath("win-parlune-preset-menu-saved.png")));
        EXPECT_GT(heightOf(menu), emptyMenuHeight) << "the PRESET menu does not list the preset";
        closePresetMenu();
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(wintest::waitUntil([&] { return !child->running(); }, idle));
    main = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Products, ProgramSaveDialog, ::testing::Values(kTobrace, kParlune),
                         [](const ::testing::TestParamInfo<SaveCase>& info) {
                             return std::string(info.param.title);
                         });

}  // namespace
