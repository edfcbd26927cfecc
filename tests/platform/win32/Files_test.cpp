// The file calls over the Windows API: UTF-8 paths (non-ASCII ones too), refusals of text that
// is not UTF-8, and the kinds of things a path can name.

#include "platform/Files.h"

// windows.h first: the shell's headers build on it.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/KnownFolders.h"
#include "support/TestEnvironment.h"

namespace {

using platform::FileKind;

// "Grüße, 日本, 🎹": two-byte, three-byte and four-byte (surrogate pair) characters.
const std::string kName =
    "Gr\xC3\xBC\xC3\x9F"
    "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB9";
// 0xC3 calls for a second byte from 0x80 to 0xBF, but '(' is 0x28.
const std::string kInvalid = "bad\xC3(name";  // a sequence cut short

// The test's own conversion, so that results are checked against Windows and not against the code
// under test. The first call only asks for the length, and as the size is passed explicitly, no
// terminator is counted. With flags 0, malformed bytes are not refused, so it suits valid text
// only.
std::wstring wide(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

// GoogleTest builds the fixture anew for each test, so every test has its own temporary folder and
// can compare a listing with an exact list of names.
class Win32Files : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    std::string path(const std::string& name) const { return dir.file(name); }
};

TEST_F(Win32Files, NonAsciiNamesRoundTripThroughEveryCall) {
    const std::string folder = path(kName);
    ASSERT_TRUE(platform::makeFolder(folder));
    EXPECT_TRUE(platform::makeFolder(folder));  // already there
    // The name Windows sees is the UTF-16 form of the UTF-8 one.
    EXPECT_NE(::GetFileAttributesW(wide(folder).c_str()), INVALID_FILE_ATTRIBUTES);

    // The non-ASCII name stands both in the folder part and in the file part, so the whole path
    // has to be converted.
    const std::string file = folder + "/" + kName + ".txt";
    std::FILE* f = platform::openFile(file, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    // Closing writes out the buffered text; before that the size checked below need not be 5 yet.
    std::fclose(f);
    EXPECT_EQ(platform::fileInfo(file).kind, FileKind::Regular);
    EXPECT_EQ(platform::fileInfo(file).size, 5u);
    EXPECT_EQ(platform::fileInfo(folder).kind, FileKind::Folder);

    std::vector<std::string> names;
    ASSERT_TRUE(platform::listFolder(folder, names));
    EXPECT_EQ(names, std::vector<std::string>{kName + ".txt"});
    // Cleared by hand, so the check holds whether listFolder appends to the list or replaces it.
    names.clear();
    ASSERT_TRUE(platform::listFolder(dir.path() + "\\", names));  // either separator
    EXPECT_EQ(names, std::vector<std::string>{kName});

    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(platform::readRegularFile(file, bytes, 100), platform::FileRead::Read);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    EXPECT_TRUE(platform::removeFile(file));
    EXPECT_EQ(platform::fileInfo(file).kind, FileKind::Missing);
}

TEST_F(Win32Files, TextThatIsNotUtf8IsRefusedEverywhere) {
    const std::string bad = path(kInvalid);
    // Set to 0 first, so that a value left by an earlier call cannot pass for one set by openFile.
    errno = 0;
    EXPECT_EQ(platform::openFile(bad, "wb"), nullptr);
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(platform::makeFolder(bad));
    // Here the malformed name is a middle part of the path, so the chain must fail before it
    // reaches "sub".
    EXPECT_FALSE(platform::createFolderChain(bad + "/sub"));
    EXPECT_EQ(platform::fileInfo(bad).kind, FileKind::Missing);
    std::vector<std::uint8_t> bytes;
    // Failed and not Missing, although fileInfo answers Missing for the same path: the reader
    // keeps a path it cannot use apart from a file that is not there.
    EXPECT_EQ(platform::readRegularFile(bad, bytes, 10), platform::FileRead::Failed);
    std::vector<std::string> names;
    EXPECT_FALSE(platform::listFolder(bad, names));
    EXPECT_FALSE(platform::folderWritable(bad));
    // Nothing was made under some altered name either.
    ASSERT_TRUE(platform::listFolder(dir.path(), names));
    // A call that replaced the malformed byte by some other character and went on would have left
    // an entry here.
    EXPECT_TRUE(names.empty());
}

TEST_F(Win32Files, ExclusiveCreationFailsWithEexistWhenAnythingHasTheName) {
    const std::string file = path("x.bin");
    std::FILE* f = platform::openFile(file, "wbx");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite("abc", 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_EQ(testsupport::readFile(file), "abc");

    // One name is taken by a file and the other by a folder, and both must give EEXIST. errno is
    // cleared in each round so that the first round's value cannot satisfy the second.
    for (const std::string& taken : {file, dir.path()}) {
        errno = 0;
        EXPECT_EQ(platform::openFile(taken, "wx"), nullptr) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(testsupport::readFile(file), "abc");  // not truncated

    // "x" with update: the new file reads back what was written.
    f = platform::openFile(path("y.bin"), "w+bx");
    ASSERT_NE(f, nullptr);
    std::fputs("xyz", f);
    // C requires a repositioning or a flush between writing and reading on one update stream; this
    // also goes back to the first byte.
    std::rewind(f);
    // Four zeroed chars for three bytes read: the last one stays 0 and ends the string for the
    // comparison below.
    char back[4] = {};
    EXPECT_EQ(std::fread(back, 1, 3, f), 3u);
    std::fclose(f);
    EXPECT_STREQ(back, "xyz");
}

TEST_F(Win32Files, ReadRegularFileTellsMissingFromFailedAndKeepsItsLimit) {
    // Filled beforehand, so that the check after the four failing calls can tell an untouched
    // buffer from a cleared one.
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(platform::readRegularFile(path("none"), bytes, 10), platform::FileRead::Missing);
    // A missing parent folder counts as Missing too, though Windows has a separate error for it.
    EXPECT_EQ(platform::readRegularFile(path("none/deeper"), bytes, 10),
              platform::FileRead::Missing);
    EXPECT_EQ(platform::readRegularFile(dir.path(), bytes, 10), platform::FileRead::Failed);
    testsupport::writeFile(path("big"), std::string(40000, 'a'));
    // The limit is inclusive: 40000 bytes are refused at 39999 and read at 40000.
    EXPECT_EQ(platform::readRegularFile(path("big"), bytes, 39999), platform::FileRead::Failed);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));  // untouched on failure
    EXPECT_EQ(platform::readRegularFile(path("big"), bytes, 40000), platform::FileRead::Read);
    EXPECT_EQ(bytes.size(), 40000u);
    testsupport::writeFile(path("empty"), "");
    // An empty file fits even a limit of 0, and its result replaces the 40000 bytes left from the
    // read before.
    EXPECT_EQ(platform::readRegularFile(path("empty"), bytes, 0), platform::FileRead::Read);
    EXPECT_TRUE(bytes.empty());
    // A device is refused, never read from.
    EXPECT_EQ(platform::readRegularFile("NUL", bytes, 10), platform::FileRead::Failed);
}

TEST_F(Win32Files, RemoveFileNeverRemovesAFolderAndListingAMissingFolderFails) {
    ASSERT_TRUE(platform::makeFolder(path("sub")));
    EXPECT_FALSE(platform::removeFile(path("sub")));
    EXPECT_EQ(platform::fileInfo(path("sub")).kind, FileKind::Folder);
    EXPECT_FALSE(platform::removeFile(path("missing")));
    std::vector<std::string> names;
    EXPECT_FALSE(platform::listFolder(path("missing"), names));
    EXPECT_TRUE(platform::listFolder(path("sub"), names));
    // The list was not cleared after the failed call, so neither call may have added anything,
    // including the "." and ".." entries that Windows reports when it searches an ordinary folder.
    EXPECT_TRUE(names.empty());
}

TEST_F(Win32Files, FolderWritableMakesNoLastingProbe) {
    EXPECT_TRUE(platform::folderWritable(dir.path()));
    EXPECT_TRUE(platform::folderWritable(dir.path() + "/"));
    EXPECT_FALSE(platform::folderWritable(path("missing")));
    testsupport::writeFile(path("file"), "x");
    // The path exists but names a file, so being there is not enough.
    EXPECT_FALSE(platform::folderWritable(path("file")));
    std::vector<std::string> names;
    ASSERT_TRUE(platform::listFolder(dir.path(), names));
    // Only the test's own file is left, so the calls that answered true have removed whatever they
    // used to try the folder.
    EXPECT_EQ(names, std::vector<std::string>{"file"});
}

TEST_F(Win32Files, ALinkIsReportedAsLinkOnlyWhenNotFollowed) {
    ASSERT_TRUE(platform::makeFolder(path("target")));
    // Windows resolves a link's target only when it is spelt with backslashes.
    std::wstring link = wide(path("link"));
    std::wstring target = wide(path("target"));
    std::replace(link.begin(), link.end(), L'/', L'\\');
    std::replace(target.begin(), target.end(), L'/', L'\\');
    // Windows keeps links to folders and links to files apart, hence the directory flag. Making a
    // link can need a privilege the user lacks, so a refusal skips the test and does not fail it.
    if (!::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                               SYMBOLIC_LINK_FLAG_DIRECTORY | 0x2 /* unprivileged */))
        GTEST_SKIP() << "symbolic links cannot be made here (error " << ::GetLastError() << ")";
    // GetFileAttributesW looks at the link itself and does not follow it, so this asks only
    // whether the link exists.
    if (::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "CreateSymbolicLinkW answered success but made no link (Wine 8)";
    EXPECT_EQ(platform::fileInfo(path("link"), false).kind, FileKind::Link);
    EXPECT_EQ(platform::fileInfo(path("link"), true).kind, FileKind::Folder);
}

TEST(Win32FileExtensions, AreTheSameInEitherCaseAsTheFileSystemComparesNames) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // The accented pair differs in its second byte, 0x84 against 0xA4, which folding only the
    // letters A to Z would leave unequal. The row ending in "Presets" guards against comparing
    // just the shorter length.
    const Case cases[] = {
        {"ParlunePreset", "ParlunePreset", true},
        {"ParlunePreset", "parlunepreset", true},
        {"ParlunePreset", "PARLUNEPRESET", true},
        {"\xC3\x84rger", "\xC3\xA4RGER", true},  // beyond ASCII too: "Ärger", "äRGER"
        {"ParlunePreset", "ParlunePresets", false},
        {"syx", "sbk", false},
        {"syx", "", false},
        {"syx", "\xFFsyx", false},  // not UTF-8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(platform::sameFileExtension(c.a, c.b), c.same);
        // Asked in both orders, since the answer must not depend on which side is empty, longer or
        // malformed.
        EXPECT_EQ(platform::sameFileExtension(c.b, c.a), c.same);
    }
}

TEST(Win32KnownFolders, DocumentsFolderIsTheShellsWithATrailingBackslash) {
    const std::string documents = platform::documentsFolder();
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(documents.back(), '\\');
    EXPECT_EQ(documents.find('/'), std::string::npos);
    PWSTR shell = nullptr;
    // KF_FLAG_DONT_VERIFY gives the path even if the folder does not exist, so the test does not
    // need one on the machine.
    ASSERT_EQ(::SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DONT_VERIFY, nullptr, &shell),
              S_OK);
    // Copied before the shell's buffer is freed; the caller owns that buffer and must release it
    // with CoTaskMemFree.
    const std::wstring expected = shell;
    ::CoTaskMemFree(shell);
    EXPECT_EQ(wide(documents), expected + L"\\");

    // A pinned folder is spelt the same way, whatever it was given with.
    platform::setDocumentsFolderForTesting("C:/pinned");
    EXPECT_EQ(platform::documentsFolder(), "C:\\pinned\\");
    platform::setDocumentsFolderForTesting("");
    // The pin is off again, and the folder is the one found at the start.
    EXPECT_EQ(platform::documentsFolder(), documents);
}

TEST(Win32KnownFolders, CreateFolderChainTakesEitherSeparatorAndStopsAtAFile) {
    testsupport::TempDir dir;
    // None of the three levels exists yet, and the separators between them are mixed, so each kind
    // must be split on.
    const std::string deep = dir.path() + "\\a/" + kName + "\\c";
    EXPECT_TRUE(platform::createFolderChain(deep));
    EXPECT_EQ(platform::fileInfo(dir.file("a/" + kName + "/c")).kind, FileKind::Folder);
    EXPECT_TRUE(platform::createFolderChain(deep + "/"));  // exists already
    testsupport::writeFile(dir.file("file"), "x");
    EXPECT_FALSE(platform::createFolderChain(dir.file("file/sub")));
    EXPECT_FALSE(platform::createFolderChain(""));
    // One byte above the longest path accepted, which is refused.
    EXPECT_FALSE(platform::createFolderChain(std::string(platform::kMaxPathBytes + 1, 'a')));
}

TEST(Win32KnownFolders, PathsAreSpeltWithBackslashesAndTheInstallFolderIsProgramFiles) {
    // Both kinds of separator may be mixed in the input; only the slashes change.
    EXPECT_EQ(platform::toNativePath("C:/Users/Jo/Qorvane/Tobrace\\x.syx"),
              "C:\\Users\\Jo\\Qorvane\\Tobrace\\x.syx");
    EXPECT_EQ(platform::pathSeparator(), '\\');
    EXPECT_TRUE(platform::isPathSeparator('/'));
    EXPECT_TRUE(platform::isPathSeparator('\\'));
    EXPECT_EQ(platform::withTrailingSeparator("C:\\a"), "C:\\a\\");
    EXPECT_EQ(platform::withTrailingSeparator("C:/a/"), "C:/a/");  // either ends a folder
    // An empty path stays empty: a lone backslash would name the root of the current drive.
    EXPECT_EQ(platform::withTrailingSeparator(""), "");
    EXPECT_EQ(platform::defaultInstallFolder("Qorvane"), "C:\\Program Files\\Qorvane\\");
    // The installer writes the installation key: without it there is no folder to copy from.
    EXPECT_EQ(platform::installFolderWithoutKey("Qorvane"), "");
}

}  // namespace
