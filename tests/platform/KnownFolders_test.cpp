/*
 * Checks folder lookup and path helpers on Linux: where the documents folder is, how the user-dirs
 * text is parsed, how chains of folders are made and how separators are treated. The lookup
 * depends on environment variables and the home folder, so those tests first set up an isolated
 * home or configuration folder and only then ask for the path. The parser gets its text and home
 * as arguments and needs neither.
 */
#include "platform/KnownFolders.h"
#include "platform/linux/XdgFolders.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

bool isDir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(DocumentsFolder, DefaultsToDocumentsInHome) {
    testsupport::IsolatedHome home;
    EXPECT_EQ(platform::documentsFolder(), home.home() + "/Documents/");
}

TEST(DocumentsFolder, FollowsUserDirsFile) {
    testsupport::IsolatedHome home;
    testsupport::writeFile(home.home() + "/.config/user-dirs.dirs",
                           "# written by xdg-user-dirs-update\n"
                           "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                           "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(platform::documentsFolder(), home.home() + "/Dokumente/");
}

TEST(DocumentsFolder, UserDirsFileIsReadAsDataOnly) {
    const std::string home = "/home/u";
    struct Case {
        const char* text;
        const char* expected;
    };
    // An empty result means that no line gave a usable path. $HOME counts only as a whole variable
    // name, so $HOMEX is refused, and of two valid lines the last wins, even without a newline at
    // its end. The parser adds no trailing slash; documentsFolder() returns one.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/data/docs"},
        {"  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", "/home/u/My \"Docs\""},
        // Commands and other variables are never expanded: such lines are ignored.
        {"XDG_DOCUMENTS_DIR=\"$(rm -rf ~)\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"${HOME}/x\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOMEX/x\"\n", ""},
        {"XDG_DOCUMENTS_DIR=relative\n", ""},
        {"XDG_DOCUMENTS_DIR_OLD=\"/old\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"", "/second"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::parseDocumentsDir(c.text, home), c.expected) << c.text;
}

TEST(DocumentsFolder, UsesPasswordHomeWhenHomeIsUnset) {
    testsupport::ScopedEnv env;
    env.unset("HOME");
    testsupport::TempDir cfg;
    // Nothing is written into this folder, so no user-dirs.dirs of the account running the test
    // can choose another name than Documents.
    env.set("XDG_CONFIG_HOME", cfg.path());
    const std::string docs = platform::documentsFolder();
    ASSERT_FALSE(docs.empty());
    EXPECT_EQ(docs.front(), '/');
    EXPECT_EQ(docs.substr(docs.size() - 11), "/Documents/");
}

TEST(FolderChain, CreatesMissingParentsAndAcceptsExisting) {
    testsupport::TempDir dir;
    const std::string deep = dir.file("a/b/c/d");
    EXPECT_TRUE(platform::createFolderChain(deep));
    EXPECT_TRUE(isDir(deep));
    EXPECT_TRUE(platform::createFolderChain(deep + "/"));
    // A regular file now stands where the next call needs a parent folder, so that chain cannot be
    // made.
    testsupport::writeFile(dir.file("file"), "x");
    EXPECT_FALSE(platform::createFolderChain(dir.file("file/sub")));
    EXPECT_FALSE(platform::createFolderChain(std::string(platform::kMaxPathBytes + 1, 'a')));
}

TEST(NativePath, BackslashesBecomeSlashes) {
    EXPECT_EQ(platform::toNativePath("Data\\Devices\\001\\"), "Data/Devices/001/");
    EXPECT_EQ(platform::toNativePath("plain/path"), "plain/path");
    EXPECT_EQ(platform::pathSeparator(), '/');
    EXPECT_FALSE(platform::isPathSeparator('\\'));  // a character of a name on Linux
    EXPECT_EQ(platform::withTrailingSeparator("/a"), "/a/");
    EXPECT_EQ(platform::withTrailingSeparator("/a/"), "/a/");
    EXPECT_EQ(platform::withTrailingSeparator(""), "");
}

TEST(InstallFolder, LinuxProductsLiveBelowOptWithOrWithoutAKey) {
    EXPECT_EQ(platform::defaultInstallFolder("Qorvane"), "/opt/Qorvane/");
    EXPECT_EQ(platform::installFolderWithoutKey("Qorvane"), "/opt/Qorvane/");
}

}  // namespace
