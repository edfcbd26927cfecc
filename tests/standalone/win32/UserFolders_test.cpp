// Both programs (the 32-bit deliverables, or their 64-bit builds where no 32-bit program runs)
// with a Documents folder whose name has letters of several scripts ("Документы\José 音",
// outside any one code page), as a user whose profile is named so has it: the folders and files
// of the user data folder are made there and named in the settings with Windows' backslashes,
// the state written at the end is read back at the next start (the page it was left on comes
// back), and the default SysEx files written at the first start are read at the next one. The
// Documents folder is the shell's user folder of the test's Wine prefix, pointed at a temporary
// folder for the test and put back afterwards.

#include <windows.h>
#include <gtest/gtest.h>
#include <cstdlib>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/KnownFolders.h"
#include "platform/ReplaceFile.h"
#include "platform/SettingsStore.h"
#include "platform/win32/WideText.h"
#include "support/TestEnvironment.h"
#include "support/WinDisplay.h"

namespace {

const wchar_t kShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// "Документы\José 音" in UTF-8.
const std::string kUnicodeName =
    "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B\\Jos\xC3\xA9 "
    "\xE9\x9F\xB3";

struct Product {
    const char* title;
    const wchar_t* windowClass;
    const wchar_t* program;
    int soundPageX;  // the SOUND page's button in the header, 16 pixels down
    std::vector<std::string> defaultFiles;
};

const Product kProducts[] = {
    {"Tobrace", L"TOBRACE", L"Tobrace-StandaloneMIDI.exe", 487,
     {"DefaultPerformance.syx", "DefaultSound.syx"}},
    {"Parlune", L"PARLUNE", L"Parlune-StandaloneMIDI.exe", 488,
     {"DefaultDrumKit.syx", "DefaultSound.syx"}},
};

std::wstring wide(const std::string& utf8) {
    std::wstring out;
    EXPECT_TRUE(platform::win32::toWide(utf8, out)) << utf8;
    return out;
}

// The user's Documents folder of the prefix pointed elsewhere while it lives.
class RedirectedDocuments {
public:
    explicit RedirectedDocuments(const std::wstring& folder) {
        RegCreateKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key_, nullptr);
        std::vector<wchar_t> old(32768);
        DWORD bytes = DWORD(old.size() * sizeof(wchar_t));
        had_ = RegQueryValueExW(key_, L"Personal", nullptr, &type_,
                                reinterpret_cast<BYTE*>(old.data()), &bytes) == ERROR_SUCCESS;
        if (had_) old_.assign(old.data(), bytes / sizeof(wchar_t));
        set(REG_EXPAND_SZ, folder + L'\0');
    }
    ~RedirectedDocuments() {
        if (had_)
            set(type_, old_);
        else
            RegDeleteValueW(key_, L"Personal");
        RegCloseKey(key_);
    }

private:
    void set(DWORD type, const std::wstring& data) {
        RegSetValueExW(key_, L"Personal", 0, type, reinterpret_cast<const BYTE*>(data.data()),
                       DWORD(data.size() * sizeof(wchar_t)));
    }
    HKEY key_ = nullptr;
    bool had_ = false;
    DWORD type_ = REG_EXPAND_SZ;
    std::wstring old_;
};

class UserFoldersWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = wintest::skipReason(); !why.empty()) GTEST_SKIP() << why;
        if (const std::string why = wintest::programsSkipReason(); !why.empty()) GTEST_SKIP() << why;
        home = std::make_unique<testsupport::IsolatedHome>();
        documents = platform::toNativePath(home->dir().path()) + "\\" + kUnicodeName + "\\";
        ASSERT_TRUE(platform::createFolderChain(documents));
        redirect = std::make_unique<RedirectedDocuments>(wide(documents));
        ASSERT_EQ(platform::systemDocumentsFolder(), documents)
            << "the shell does not answer the redirected Documents folder";
    }
    void TearDown() override {
        child.reset();
        redirect.reset();
        home.reset();
    }

    std::string userData(const Product& p) const {
        return documents + "Qorvane\\" + p.title + "\\";
    }
    std::string storedPath(const Product& p) const {
        std::string value;
        platform::SettingsStore::fromEnvironment().readString(
            platform::Hive::CurrentUser, std::string("SOFTWARE\\Qorvane\\") + p.title, "Path",
            value);
        return value;
    }

    // Starts the program and waits until its editor has drawn.
    void start(const Product& p) {
        const std::wstring path =
            wintest::programsUnderTest(QV_WIN32_PRODUCTS_DIR) + L"\\" + p.program;
        child = std::make_unique<wintest::ChildProgram>();
        ASSERT_TRUE(child->start(L"\"" + path + L"\"")) << "cannot start the program";
        ASSERT_TRUE(wintest::waitUntil(
            [&] {
                main = FindWindowW(p.windowClass, nullptr);
                return main && IsWindowVisible(main) && GetWindow(main, GW_CHILD) != nullptr &&
                       drawn();
            },
            idle))
            << "no main window with a drawn editor";
        wintest::pumpMessages(500);
    }
    wintest::ScreenPicture picture() const {
        RECT client{};
        GetClientRect(main, &client);
        POINT origin{0, 0};
        ClientToScreen(main, &origin);
        return wintest::readScreen(origin.x, origin.y, client.right, client.bottom);
    }
    bool drawn() const {
        const wintest::ScreenPicture p = picture();
        if (p.width < 100 || p.height < 100) return false;
        int differing = 0;
        for (int y = 4; y < p.height; y += p.height / 12)
            for (int x = 4; x < p.width; x += p.width / 12)
                if (p.at(x, y) != p.at(p.width / 2, p.height / 2)) ++differing;
        return differing > 10;
    }
    void close() {
        PostMessageW(main, WM_CLOSE, 0, 0);
        ASSERT_TRUE(wintest::waitUntil([&] { return !child->running(); }, idle))
            << "the program did not end";
        main = nullptr;
    }
    static int differingPixels(const wintest::ScreenPicture& a, const wintest::ScreenPicture& b) {
        if (a.width != b.width || a.height != b.height) return int(a.pixels.size());
        int differing = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            if ((a.pixels[i] & 0xffffff) != (b.pixels[i] & 0xffffff)) ++differing;
        return differing;
    }

    std::unique_ptr<testsupport::IsolatedHome> home;
    std::unique_ptr<RedirectedDocuments> redirect;
    std::unique_ptr<wintest::ChildProgram> child;
    std::string documents;  // ends in "\"
    HWND main = nullptr;
    std::function<void()> idle = [] { wintest::pumpMessages(20); };
};

TEST_F(UserFoldersWin32, FilesBelowADocumentsFolderNamedInSeveralScriptsAreWrittenAndReadBack) {
    for (const Product& p : kProducts) {
        SCOPED_TRACE(p.title);
        const std::string folder = userData(p);
        const std::string state = folder + "StandaloneState." + p.title + "Preset";

        // First start: the folders, the settings' "Path" with backslashes, the default files.
        start(p);
        EXPECT_EQ(storedPath(p), folder);
        for (const char* sub : {"Banks", "Data\\Devices", "Sounds", "System"})
            EXPECT_EQ(platform::fileInfo(folder + sub).kind, platform::FileKind::Folder) << sub;
        for (const std::string& name : p.defaultFiles)
            EXPECT_EQ(platform::fileInfo(folder + name).kind, platform::FileKind::Regular) << name;

        // The SOUND page, then the close button: the state is written.
        RECT editor{};
        GetWindowRect(GetWindow(main, GW_CHILD), &editor);
        const wintest::ScreenPicture before = picture();
        ASSERT_TRUE(wintest::xdotool({"mousemove", std::to_string(editor.left + p.soundPageX),
                                      std::to_string(editor.top + 16), "click", "1"}));
        wintest::ScreenPicture changed;
        ASSERT_TRUE(wintest::waitUntil(
            [&] { return differingPixels(changed = picture(), before) > 0; }, idle))
            << "the page did not change";
        wintest::pumpMessages(500);
        changed = picture();
        close();
        ASSERT_EQ(platform::fileInfo(state).kind, platform::FileKind::Regular)
            << "no state file in " << folder;

        // A default file that is there is read at the next start and left as it is (one that
        // cannot be read would be written anew); a missing one is written again.
        const std::string kept = folder + p.defaultFiles[0];
        const std::string missing = folder + p.defaultFiles[1];
        const std::uint8_t marker[] = {0xF0, 0xF7};
        ASSERT_TRUE(platform::writeFileReplacing(kept, marker, sizeof marker, 0644));
        ASSERT_TRUE(platform::removeFile(missing));

        // The next start shows the page it was left on, read from the state file.
        start(p);
        int differing = 0;
        wintest::waitUntil(
            [&] {
                differing = differingPixels(picture(), changed);
                return differing < int(changed.pixels.size() / 100);
            },
            idle);
        EXPECT_LT(differing, int(changed.pixels.size() / 100))
            << "the state written below " << documents << " was not read back";
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(platform::readRegularFile(kept, bytes, 1 << 20), platform::FileRead::Read);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(std::begin(marker), std::end(marker)))
            << p.defaultFiles[0] << " was not read";
        EXPECT_EQ(platform::fileInfo(missing).kind, platform::FileKind::Regular)
            << p.defaultFiles[1] << " was not written again";
        close();
    }
}

}  // namespace
