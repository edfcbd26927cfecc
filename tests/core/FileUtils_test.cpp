/*
 * Runs the file, path and text helpers against real files in temporary folders and checks both the
 * result and what is left on disk. The helpers that open files with an alert report failure
 * through the Alerts queue, so FileAlertTest empties that queue and installs a scripted message
 * box before each test. The replacing writer and the whole-file reader are judged by their return
 * values instead. The locale, the alert queue, the message box host and the resource table are
 * shared by the whole process, so a test that changes one has to set it back.
 */
#include "core/Alerts.h"
#include "core/FileUtils.h"

#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "support/TestEnvironment.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

bool exists(const std::string& p) {
    struct stat st {};
    // lstat looks at the link itself, so a dangling link counts as existing. With stat, a link
    // that was wrongly copied could pass for absent.
    return ::lstat(p.c_str(), &st) == 0;
}

TEST(ParseTypedNumber, TypedFormsWithAnyLocale) {
    struct Case {
        const char* text;
        double expected;
    };
    // A comma reads as a point, and a "k" stands in the place of the point and multiplies by 1000:
    // "2k5" is 2.5 * 1000 = 2500. Reading stops at the first character that does not fit, so
    // "12abc" gives 12.
    const Case cases[] = {
        {"1,5", 1.5},   {"2k5", 2500.0}, {"12abc", 12.0}, {"abc", 0.0},   {"", 0.0},
        {"-3.25", -3.25}, {" 7", 7.0},   {".5", 0.5},     {"1k", 1000.0}, {"\xc3\xa9", 0.0},
        {"0,25k", 250.0},  // both become points; the number ends at the second
    };
    // Both locales must give the same answers. Number parsing in the C library follows LC_NUMERIC,
    // and under the German locale it would stop at the point in "-3.25".
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // scripts/deps.sh generates the German locale, whose decimal separator is ",".
        ASSERT_NE(std::setlocale(LC_NUMERIC, locale), nullptr) << locale;
        for (const Case& c : cases) EXPECT_DOUBLE_EQ(parseTypedNumber(c.text), c.expected) << c.text;
        for (const char* phi : {"PHI", "phi", "Phix"})
            EXPECT_NEAR(parseTypedNumber(phi), 1.6180339887, 1e-9) << phi;
    }
    // The locale belongs to the process, so it goes back to "C" for the tests that follow.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(parseTypedNumber(nullptr), 0.0);
}

// Typed entry leaves a value alone when the text holds no number: that is told apart from 0.
TEST(ParseTypedNumber, NoNumberIsToldApartFromZero) {
    // Each text holds a digit, so it is a number whose value happens to be 0; a sign, a "k" or
    // trailing text does not change that.
    for (const char* text : {"0", "-0", "0k", ".0", "0,0 dB"}) {
        ASSERT_TRUE(readTypedNumber(text).has_value()) << text;
        EXPECT_EQ(*readTypedNumber(text), 0.0) << text;
    }
    // "1k7e308" becomes 1.7e308, which a double can hold, but the factor 1000 takes it past the
    // largest double, so it is refused like "1e999". "C3" has a digit, but not at the start.
    for (const char* text : {"", "abc", " ", "-", "+", ".", "k", ",", "inf", "-inf", "nan", "1e999",
                             "1k7e308", "\xc3\xa9", "C3"})
        EXPECT_FALSE(readTypedNumber(text).has_value()) << text;
    EXPECT_FALSE(readTypedNumber(nullptr).has_value());
    EXPECT_EQ(readTypedNumber("12abc"), 12.0);
    EXPECT_NEAR(readTypedNumber("phi").value_or(0.0), 1.6180339887, 1e-9);
}

TEST(ToUpperInPlace, OnlyAsciiLettersChange) {
    // Bytes above 0x7F, whether part of é or a lone 0xFF, must pass unchanged, since altering one
    // would damage multi-byte characters.
    char text[] = "abc Z \xc3\xa9\xff!";
    toUpperInPlace(text);
    EXPECT_STREQ(text, "ABC Z \xc3\xa9\xff!");
    toUpperInPlace(nullptr);
}

TEST(Utf16Conversion, RoundTripAndInvalidInput) {
    const char* text = "Vexa \xc3\xa9 \xf0\x9f\x8e\xb9";  // é and an emoji (a surrogate pair)
    // The length is in UTF-16 units and includes the terminating zero: five for "Vexa ", one for
    // é, one for the space, two for the emoji and one for the zero make 10.
    ASSERT_EQ(utf8ToWideLength(text), 10u);
    char16_t wide[10];
    ASSERT_TRUE(utf8ToWide(text, wide, 10));
    // One unit too few is a failure, not a reason to cut the text.
    EXPECT_FALSE(utf8ToWide(text, wide, 9));
    // In UTF-8 the same text takes 5 + 2 + 1 + 4 = 12 bytes, and the zero makes 13.
    ASSERT_EQ(wideToUtf8Length(wide), std::strlen(text) + 1);
    char back[32];
    ASSERT_TRUE(wideToUtf8(wide, back, sizeof back));
    EXPECT_STREQ(back, text);
    // Because the zero is counted, a length of 0 is free to mean invalid input: here a lead byte
    // without its second byte, below a high surrogate followed by "a".
    EXPECT_EQ(utf8ToWideLength("\xc3"), 0u);
    const char16_t lone[] = {0xD800, 'a', 0};
    EXPECT_EQ(wideToUtf8Length(lone), 0u);
}

class FileAlertTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    platform::ScriptedMessageBox boxes;
    void SetUp() override {
        Alerts::instance().clear();
        platform::setMessageBoxHost(&boxes);
    }
    void TearDown() override {
        // The host pointer must be dropped here, while boxes is still alive; the members are
        // destroyed after TearDown.
        platform::setMessageBoxHost(nullptr);
        Alerts::instance().clear();
    }
};

TEST_F(FileAlertTest, FailedOpensQueueOneAlertNamingPathAndDirection) {
    // The vendor name becomes the first part of the caption.
    setVendorNameText("Qorvane");
    const std::string missing = dir.file("missing.syx");
    EXPECT_EQ(fopenWithAlert(missing.c_str(), "rb"), nullptr);
    const std::string unwritable = dir.file("no/such/folder/out.syx");
    EXPECT_EQ(fopenWithAlert(unwritable.c_str(), "wb"), nullptr);
    // A failed open only queues its alert. The boxes appear when showPending runs, in the order of
    // the failures.
    EXPECT_EQ(Alerts::instance().pendingCount(), 2u);
    Alerts::instance().showPending();
    const auto shown = boxes.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, "Qorvane : File Access Error");
    // The mode picks the wording: "rb" gives "read from" and "loaded", "wb" gives "write to" and
    // "saved".
    EXPECT_EQ(shown[0].text, "Failed to read from file " + missing +
                                 "\nThis is often due to permissions settings\nYour data has not been loaded");
    EXPECT_EQ(shown[1].text, "Failed to write to file " + unwritable +
                                 "\nThis is often due to permissions settings\nYour data has not been saved");
}

TEST_F(FileAlertTest, BackslashPathsOpenTheSameFileAndLongPathsAreRefused) {
    testsupport::writeFile(dir.file("sub/a.txt"), "hello");
    std::string windowsStyle = dir.path() + "\\sub\\a.txt";
    FILE* f = fopenUtf8(windowsStyle.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // The buffer starts as zeros, so the five bytes read already form a terminated string.
    char buf[8] = {};
    EXPECT_EQ(std::fread(buf, 1, 5, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(buf, "hello");

    // A path over the limit is refused even though a cut version of it would exist.
    std::string longPath = dir.file("sub/a.txt") + std::string(5000, 'x');
    EXPECT_EQ(fopenWithAlert(longPath.c_str(), "rb"), nullptr);
    EXPECT_EQ(Alerts::instance().pendingCount(), 1u);
    // A mode of 64 characters is refused as well, although the file exists.
    EXPECT_EQ(fopenUtf8(dir.file("sub/a.txt").c_str(), std::string(64, 'r').c_str()), nullptr);
    EXPECT_EQ(fopenUtf8(nullptr, "rb"), nullptr);

    std::ifstream in;
    openIfstreamUtf8(in, windowsStyle.c_str());
    std::string word;
    in >> word;
    EXPECT_EQ(word, "hello");
    std::ifstream bad;
    openIfstreamUtf8(bad, longPath.c_str());
    // A refused path shows up as the fail state of the stream, just as a failed open would.
    EXPECT_TRUE(bad.fail());
}

TEST_F(FileAlertTest, CopyFolderSkipsDotNamesAndLinks) {
    const std::string src = dir.file("src") + "/";
    testsupport::writeFile(src + "a.txt", "A");
    testsupport::writeFile(src + ".hidden", "H");
    testsupport::writeFile(src + "sub/b.txt", "B");
    testsupport::writeFile(dir.file("outside/secret.txt"), "S");
    // Following this link or the next one would bring secret.txt, which lies outside the source,
    // into the copy.
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), (src + "linkdir").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("outside/secret.txt").c_str(), (src + "link.txt").c_str()), 0);
    // This link points back to the source folder, so a copy that followed it would keep descending
    // into itself.
    ASSERT_EQ(::symlink(src.c_str(), (src + "sub/loop").c_str()), 0);
    const std::string dst = dir.file("dst") + "/";
    ASSERT_EQ(::mkdir(dst.c_str(), 0755), 0);

    copyFolderRecursive(dst.c_str(), src.c_str());

    EXPECT_EQ(testsupport::readFile(dst + "a.txt"), "A");
    EXPECT_EQ(testsupport::readFile(dst + "sub/b.txt"), "B");
    // exists does not follow links, so a link that was copied as a link would be caught too.
    for (const char* absent : {".hidden", "linkdir", "link.txt", "sub/loop"})
        EXPECT_FALSE(exists(dst + absent)) << absent;
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);
}

TEST_F(FileAlertTest, CopyKeepingFilesOnlyCreatesAndNeverWritesThroughALink) {
    const std::string src = dir.file("src") + "/";
    // Each name meets a different situation in the target: nothing there, a file of the user's
    // own, a dangling link, a missing folder, a file in the place of a folder, and a link to
    // another folder.
    for (const char* name :
         {"new.txt", "mine.txt", "dangling.txt", "sub/b.txt", "blocked/c.txt", "linked/d.txt"})
        testsupport::writeFile(src + name, std::string("factory ") + name);
    const std::string dst = dir.file("dst") + "/";
    testsupport::writeFile(dst + "mine.txt", "mine");
    testsupport::writeFile(dst + "blocked", "a file where the source has a folder");
    // A check that follows the link finds no file, and creating one through it would make
    // nowhere.txt outside the target. The copy has to treat the link itself as something already
    // present.
    ASSERT_EQ(::symlink(dir.file("nowhere.txt").c_str(), (dst + "dangling.txt").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), (dst + "linked").c_str()), 0);

    copyFolderRecursiveKeepingFiles(dst.c_str(), src.c_str());

    EXPECT_EQ(testsupport::readFile(dst + "new.txt"), "factory new.txt");
    EXPECT_EQ(testsupport::readFile(dst + "sub/b.txt"), "factory sub/b.txt");
    EXPECT_EQ(testsupport::readFile(dst + "mine.txt"), "mine");
    EXPECT_EQ(testsupport::readFile(dst + "blocked"), "a file where the source has a folder");
    EXPECT_FALSE(exists(dir.file("nowhere.txt")));
    EXPECT_FALSE(exists(dir.file("elsewhere/d.txt")));
    // Entries that are left alone do not count as failures.
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);

    // The plain copy replaces what is there.
    copyFolderRecursive(dst.c_str(), src.c_str());
    EXPECT_EQ(testsupport::readFile(dst + "mine.txt"), "factory mine.txt");
}

TEST_F(FileAlertTest, WriteFileReplacingSwapsTheWholeFile) {
    const std::string path = dir.file("out.syx");
    ASSERT_TRUE(writeFileReplacing(path.c_str(), "first", 5));
    EXPECT_EQ(testsupport::readFile(path), "first");
    // The second text is shorter than the first, so old bytes would show if the file were
    // overwritten without being cut.
    ASSERT_TRUE(writeFileReplacing(path.c_str(), "2nd", 3));
    EXPECT_EQ(testsupport::readFile(path), "2nd");
    // Null data is accepted with a size of 0 and empties the file; with a size of 1 it is refused
    // below.
    ASSERT_TRUE(writeFileReplacing(path.c_str(), nullptr, 0));
    EXPECT_EQ(testsupport::readFile(path), "");

    EXPECT_FALSE(writeFileReplacing(nullptr, "x", 1));
    EXPECT_FALSE(writeFileReplacing("", "x", 1));
    EXPECT_FALSE(writeFileReplacing(path.c_str(), nullptr, 1));
    EXPECT_FALSE(writeFileReplacing(dir.file("missing/out.syx").c_str(), "x", 1));
    // A failed rename leaves the old content and no temporary file.
    ASSERT_EQ(::mkdir(dir.file("taken").c_str(), 0755), 0);
    // A file cannot be renamed over a folder, so this write fails at its last step, when the
    // temporary file already exists.
    EXPECT_FALSE(writeFileReplacing(dir.file("taken").c_str(), "x", 1));
    EXPECT_EQ(testsupport::readFile(path), "");
    std::size_t entries = 0;
    // The loop counts until readdir returns null, then closes the folder. If opendir fails, the
    // body is not entered and the count of 0 fails the check below.
    for (DIR* d = ::opendir(dir.path().c_str()); d;) {
        if (!::readdir(d)) {
            ::closedir(d);
            break;
        }
        ++entries;
    }
    EXPECT_EQ(entries, 4u);  // ".", "..", out.syx, taken
    EXPECT_EQ(Alerts::instance().pendingCount(), 0u);
}

// These bytes have no terminating zero, so the one the test relies on must come from
// loadResourceCopy.
const unsigned char kDefaults[] = {'{', '}'};
const platform::ResourceEntry kEntries[] = {{"DEFAULTS", "json", kDefaults, sizeof kDefaults}};
const platform::ResourceTable kTable{kEntries, 1};

TEST(LoadResourceCopy, CopiesWithATerminatingZeroAndAnswersTrueWhenMissing) {
    platform::setModuleResources(&kTable);
    // Both variables start with values that the call has to overwrite.
    char* data = reinterpret_cast<char*>(1);
    std::size_t size = 99;
    // False means success here. Name and type match without regard to case, and the size of 2
    // leaves out the added zero.
    EXPECT_FALSE(loadResourceCopy("defaults", "JSON", &data, &size));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_STREQ(data, "{}");
    // The caller owns the copy and releases it with delete[]. The pointer keeps its old address,
    // so the failed lookup that follows must set it to null itself.
    delete[] data;
    EXPECT_TRUE(loadResourceCopy("UI", "xml", &data, &size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    platform::setModuleResources(nullptr);
}

TEST(WholeFiles, ReadTellsAMissingFileFromOneThatCannotBeRead) {
    testsupport::TempDir dir;
    // The 7 is a marker that each failed read has to leave in place.
    std::vector<std::uint8_t> out{7};
    EXPECT_EQ(readWholeFile(dir.file("none").c_str(), out), WholeFileRead::Missing);
    EXPECT_EQ(readWholeFile(dir.path().c_str(), out), WholeFileRead::Failed);  // a folder
    // Opening a FIFO for reading normally blocks until a writer comes, so a reader that treated it
    // as a plain file would hang here.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_EQ(readWholeFile(dir.file("fifo").c_str(), out), WholeFileRead::Failed);  // no wait
    EXPECT_EQ(readWholeFile(nullptr, out), WholeFileRead::Failed);
    EXPECT_EQ(out, std::vector<std::uint8_t>{7});

    // The length is passed because a plain literal would end at its zero byte.
    testsupport::writeFile(dir.file("a.bin"), std::string("x\0y", 3));
    EXPECT_EQ(readWholeFile((dir.path() + "\\a.bin").c_str(), out), WholeFileRead::Read);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{'x', 0, 'y'}));

    // A limit refuses a file larger than it and keeps what out held; a file of exactly the
    // limit is read.
    EXPECT_EQ(readWholeFile(dir.file("a.bin").c_str(), out, 3), WholeFileRead::Read);
    out = {7};
    EXPECT_EQ(readWholeFile(dir.file("a.bin").c_str(), out, 2), WholeFileRead::Failed);
    EXPECT_EQ(out, std::vector<std::uint8_t>{7});
    testsupport::writeFile(dir.file("big.bin"), std::string(40000, 'z'));
    EXPECT_EQ(readWholeFile(dir.file("big.bin").c_str(), out, 39999), WholeFileRead::Failed);
    EXPECT_EQ(readWholeFile(dir.file("big.bin").c_str(), out, 40000), WholeFileRead::Read);
    EXPECT_EQ(out.size(), 40000u);
}

TEST(WholeFiles, ReplacingWritesAllOrNothing) {
    testsupport::TempDir dir;
    const std::string path = dir.file("target");
    testsupport::writeFile(path, std::string(5000, 'o'));
    EXPECT_TRUE(writeFileReplacing(path.c_str(), "new", 3));
    EXPECT_EQ(testsupport::readFile(path), "new");
    EXPECT_TRUE(writeFileReplacing(path.c_str(), nullptr, 0));
    EXPECT_EQ(testsupport::readFile(path), "");

    // A folder that does not exist, or a target that is a folder: false, nothing left behind.
    EXPECT_FALSE(writeFileReplacing(dir.file("no/such").c_str(), "x", 1));
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    // The file inside shows that a failed write neither empties nor removes the folder.
    testsupport::writeFile(dir.file("sub/keep"), "k");
    EXPECT_FALSE(writeFileReplacing(dir.file("sub").c_str(), "x", 1));
    EXPECT_EQ(testsupport::readFile(dir.file("sub/keep")), "k");
    EXPECT_FALSE(writeFileReplacing(path.c_str(), nullptr, 1));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"target", "sub"}));  // no temporary files
}

TEST(DocumentsFolder, IsWorkedOutOncePerProcess) {
    // The first call in the process fixes the answer, so the home must be redirected before it. An
    // earlier call in the same process would make the first check fail.
    testsupport::IsolatedHome home;
    const std::string first = getDocumentsFolder();
    EXPECT_EQ(first, home.home() + "/Documents/");
    testsupport::ScopedEnv env;
    env.set("HOME", "/elsewhere");
    EXPECT_EQ(getDocumentsFolder(), first);
}

}  // namespace
