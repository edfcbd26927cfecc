// The main of the test programs that talk to the JACK server.
//
// The server runs in synchronous mode with a generous client time-out (scripts/services.sh), so a
// late client delays the cycle instead of losing its MIDI. What is left is a client later than
// even that: the server goes on without it and reports the late cycle as an xrun (as it does
// every cycle that ended late), and a message lost there is the server's doing. So a test that
// failed while the server reported an xrun is run again, in a fresh process of this
// program, up to kAttempts times in all, and each repeat says so in the test's output. A test
// that fails with no xrun during it fails as before.
//
// QV_TEST_WATCHDOG_SECONDS (set for the JACK tests by their ctest registration) limits each test:
// one still running after it is named and the process ends, instead of waiting for ctest's own
// time-out. The libjack calls of the peers carry their own, shorter watchdog.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/JackMidiPeer.h"
#include "tools/synthsim/JackGuards.h"

extern char** environ;

namespace {

constexpr int kAttempts = 3;
constexpr const char* kAttemptVariable = "QV_JACK_TEST_ATTEMPT";

struct SpoiledTest {
    std::string name;
    std::uint64_t xruns;
};

class XrunWatch : public testing::EmptyTestEventListener {
public:
    explicit XrunWatch(std::chrono::seconds limit) : limit_(limit) {}

    void OnTestStart(const testing::TestInfo& test) override {
        xrunsAtStart_ = testsupport::JackMidiPeer::xrunsSeen();
        if (limit_.count() > 0) guard_.emplace("test " + fullName(test), limit_);
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        guard_.reset();
        if (!test.result()->Failed()) return;
        // The notification of an xrun comes on a socket of its own, a little after the cycle.
        std::uint64_t xruns = 0;
        for (int i = 0; i < 20 && xruns == 0; ++i) {
            xruns = testsupport::JackMidiPeer::xrunsSeen() - xrunsAtStart_;
            if (xruns == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (xruns == 0)
            plainFailure_ = true;
        else
            spoiled_.push_back({fullName(test), xruns});
    }

    bool plainFailure() const { return plainFailure_; }
    const std::vector<SpoiledTest>& spoiled() const { return spoiled_; }

private:
    static std::string fullName(const testing::TestInfo& test) {
        return std::string(test.test_suite_name()) + "." + test.name();
    }

    std::chrono::seconds limit_;
    std::optional<synthsim::JackCallGuard> guard_;
    std::uint64_t xrunsAtStart_ = 0;
    bool plainFailure_ = false;
    std::vector<SpoiledTest> spoiled_;
};

int attemptOfThisProcess() {
    const char* value = std::getenv(kAttemptVariable);
    const int attempt = value != nullptr ? std::atoi(value) : 1;
    return attempt >= 1 ? attempt : 1;
}

std::chrono::seconds watchdogLimit() {
    const char* value = std::getenv("QV_TEST_WATCHDOG_SECONDS");
    return std::chrono::seconds(value != nullptr ? std::atoi(value) : 0);
}

// Runs this program again on the one test, as attempt `attempt`; its exit status.
int runAgain(const std::vector<std::string>& arguments, const std::string& test, int attempt) {
    std::vector<std::string> args;
    for (const std::string& argument : arguments)
        if (argument.rfind("--gtest_filter", 0) != 0) args.push_back(argument);
    args.push_back("--gtest_filter=" + test);
    std::vector<char*> argv;
    for (std::string& argument : args) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string attemptSetting = std::string(kAttemptVariable) + "=" + std::to_string(attempt);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp(*variable, kAttemptVariable, std::strlen(kAttemptVariable)) != 0 ||
            (*variable)[std::strlen(kAttemptVariable)] != '=')
            envp.push_back(*variable);
    envp.push_back(attemptSetting.data());
    envp.push_back(nullptr);

    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot run %s again: %s\n", test.c_str(), std::strerror(errno));
        return 1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    testing::InitGoogleTest(&argc, argv);
    auto* watch = new XrunWatch(watchdogLimit());  // the listener list owns it
    testing::UnitTest::GetInstance()->listeners().Append(watch);
    const int status = RUN_ALL_TESTS();
    testsupport::JackMidiPeer::closeXrunCounter();
    if (status == 0) return 0;
    if (watch->plainFailure() || watch->spoiled().empty()) return status;

    const int attempt = attemptOfThisProcess();
    if (attempt >= kAttempts) return status;
    int result = 0;
    for (const SpoiledTest& test : watch->spoiled()) {
        std::printf("repeated %s after %llu xrun%s (attempt %d of %d)\n", test.name.c_str(),
                    static_cast<unsigned long long>(test.xruns), test.xruns == 1 ? "" : "s",
                    attempt + 1, kAttempts);
        if (runAgain(arguments, test.name, attempt + 1) != 0) result = 1;
    }
    return result;
}
