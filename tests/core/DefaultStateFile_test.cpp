/*
 * Checks how a plug writes its default bank state to the path it names, and when it must leave the
 * disk alone. Each test works in its own temporary folder and sets the path before calling the
 * plug. The cases cover missing folders, a file that already exists, a folder that cannot be made
 * and no path at all.
 */
#include "core/Alerts.h"
#include "core/ZipEnvelope.h"
#include "StateTestPlug.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

// Lets a test choose the path; an empty string is reported as nullptr, meaning no default file.
// The returned pointer is valid only until path is changed.
class PathPlug : public statetest::StatePlug {
public:
    using StatePlug::StatePlug;
    std::string path;
    const char* getDefaultStatePath() override { return path.empty() ? nullptr : path.c_str(); }
};

class DefaultStateFileTest : public ::testing::Test {
protected:
    testsupport::FakeHost host;
    testsupport::TempDir dir;
    std::vector<ParamInfo> table = statetest::productTable();
    // Must stay declared after table, as members are initialised in declaration order and this one
    // is built from it.
    PathPlug plug{table};
    // The alert queue is shared by the whole process, so messages left by a failed write must not
    // reach the next test.
    void TearDown() override { Alerts::instance().clear(); }
};

TEST_F(DefaultStateFileTest, WritesTheBankStateOnceIntoNewFolders) {
    plug.path = dir.file("Presets/Default/Tobrace.preset");
    EXPECT_FALSE(plug.defaultStateFileExists());
    plug.setParameter(statetest::kLevel, 0.75f);
    plug.writeDefaultStateFileIfMissing();
    ASSERT_TRUE(plug.defaultStateFileExists());
    const std::string first = testsupport::readFile(plug.path);
    auto text = ZipEnvelope::unwrap(first.data(), first.size());
    ASSERT_TRUE(text);
    EXPECT_NE(std::string(text->data()).find("\"presets\""), std::string::npos);
    EXPECT_NE(std::string(text->data()).find("\"kSttLevel\""), std::string::npos);

    // An existing file is kept as it is.
    testsupport::writeFile(plug.path, "user's own");
    // The file now holds something that is no state at all, and it is still kept: existence alone
    // decides.
    plug.writeDefaultStateFileIfMissing();
    EXPECT_EQ(testsupport::readFile(plug.path), "user's own");
}

TEST_F(DefaultStateFileTest, FolderAnswersFollowTheirOwnConvention) {
    // false: the folder exists afterwards; true: no folder part, or it cannot be made.
    plug.path = dir.file("a/b/c.preset");
    EXPECT_FALSE(plug.ensureDefaultFileFolder());
    struct stat st {};
    EXPECT_EQ(::stat(dir.file("a/b").c_str(), &st), 0);
    plug.path = "nofolder.preset";
    EXPECT_TRUE(plug.ensureDefaultFileFolder());
    // A regular file stands where a folder is needed, so making "file/sub" fails whatever rights
    // the test runs with.
    testsupport::writeFile(dir.file("file"), "x");
    plug.path = dir.file("file/sub/c.preset");
    EXPECT_TRUE(plug.ensureDefaultFileFolder());
    plug.writeDefaultStateFileIfMissing();  // nothing written, nothing crashes
    EXPECT_FALSE(plug.defaultStateFileExists());
    plug.path.clear();
    EXPECT_FALSE(plug.defaultStateFileExists());
    EXPECT_TRUE(plug.ensureDefaultFileFolder());
}

}  // namespace
