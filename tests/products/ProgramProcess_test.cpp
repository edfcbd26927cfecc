// The built program as a process, where no display is needed: without an X display it says so
// on standard error and exits with 1, before it starts anything else.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/TestEnvironment.h"

extern char** environ;

namespace {

TEST(ProgramProcess, WithoutADisplayItSaysSoAndExitsWithOne) {
    testsupport::TempDir dir;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
            entry.rfind("XDG_CONFIG_HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + dir.path());
    env.push_back("XDG_CONFIG_HOME=" + dir.path() + "/config");
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string log = dir.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = QV_STANDALONE_PATH;
    char* argv[] = {program.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = testsupport::readFile(log);
    EXPECT_NE(said.find("no X display"), std::string::npos) << said;
    // Nothing was started: no settings were written.
    EXPECT_TRUE(testsupport::readFile(dir.path() + "/config/qorvane-settings/software/qorvane/"
                                                   "tobrace/values.json")
                    .empty());
}

}  // namespace
