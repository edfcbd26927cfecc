// The support the real-host checks stand on: a child that hangs is ended with everything it
// started, its output is kept, and state chunks decode in both forms.

#include "hosts/HostSupport.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/ZipEnvelope.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a check that searches it fails instead of
// throwing.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A stand-in bundle folder, so these tests need no built product.
struct FakeBundle {
    FakeBundle() : home(makeBundle()) {}
    static fs::path makeBundle() {
        // Static, so that the folder outlives each home linking to it; every call names the same
        // bundle and creates it only if needed.
        static const testsupport::TempDir dir;
        const fs::path bundle = fs::path(dir.path()) / "Fake.vst3";
        fs::create_directories(bundle / "Contents" / "x86_64-linux");
        return bundle;
    }
    hosts::HostHome home;
};

// Covers the whole path from the home's folders through the child's environment to the transcript,
// then the home's removal.
TEST(HostHome, ChildSeesPrivateHomeWithLinkedBundleAndJackMidi) {
    FakeBundle fixture;
    const hosts::HostHome& home = fixture.home;
    // The link itself is checked first, then a folder reached through it, since a dangling link
    // would pass the first check alone.
    ASSERT_TRUE(fs::is_symlink(home.vst3Dir() / "Fake.vst3"));
    EXPECT_TRUE(fs::is_directory(home.installedBundle() / "Contents" / "x86_64-linux"));

    const auto result = hosts::runChild(
        home,
        {"/bin/sh", "-c",
         "echo \"$HOME|$XDG_CONFIG_HOME|$XDG_CACHE_HOME|$QORVANE_MIDI_API|$PWD\"; echo oops >&2"},
        hosts::currentTestName());
    ASSERT_TRUE(result.succeeded()) << result.describe();
    const std::string h = home.home().string();
    // $PWD equals the home because no workDir was given.
    EXPECT_EQ(result.out, h + "|" + h + "/.config|" + h + "/.cache|jack|" + h + "\n");
    EXPECT_EQ(result.err, "oops\n");

    const std::string transcript = fileText(result.transcript);
    EXPECT_NE(transcript.find("status: exit 0"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("env: QORVANE_MIDI_API=jack"), std::string::npos);
    // Standard error must reach the transcript as well as result.err.
    EXPECT_NE(transcript.find("oops"), std::string::npos);

    // The home goes with its owner; the bundle it linked does not.
    fs::path root;
    {
        // The inner scope ends this home's life before the checks below, while the path is kept in
        // `root`.
        hosts::HostHome scoped(FakeBundle::makeBundle());
        root = scoped.root();
        ASSERT_TRUE(fs::exists(root));
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::exists(FakeBundle::makeBundle() / "Contents"));
}

TEST(HostHome, ExtraVariablesReplaceInheritedOnes) {
    FakeBundle fixture;
    // HOME is one of the variables the home sets itself, so this also shows that an extra beats
    // the built-in value.
    fixture.home.setEnv("HOME", "/elsewhere");
    fixture.home.setEnv("QV_EXTRA", "a b");
    const auto result = hosts::runChild(fixture.home, {"sh", "-c", "echo \"$HOME:$QV_EXTRA\"; env"},
                                        hosts::currentTestName());
    ASSERT_TRUE(result.succeeded()) << result.describe();
    // Only the first line comes from echo; the rest is env's listing, counted below.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')), "/elsewhere:a b");
    // Each name once: the inherited value is gone, not shadowed.
    std::size_t count = 0;
    // rfind at position 0 is a prefix test, so XDG_CONFIG_HOME= and its like are not counted. Each
    // match adds 1.
    for (const auto& line : hosts::splitLines(result.out)) count += line.rfind("HOME=", 0) == 0;
    EXPECT_EQ(count, 1u);
}

TEST(RunChild, ReportsExitCodeSignalInputAndStartFailure) {
    FakeBundle fixture;
    // Each run below adds its own suffix, as runs sharing a name would overwrite each other's
    // transcript.
    const std::string name = hosts::currentTestName();

    auto exit3 = hosts::runChild(fixture.home, {"sh", "-c", "exit 3"}, name + ".exit");
    EXPECT_TRUE(exit3.started);
    EXPECT_EQ(exit3.exitCode, 3);
    EXPECT_FALSE(exit3.succeeded());

    // The shell sends the signal to itself, so it is the direct child that dies by it and not a
    // program it started.
    auto segv = hosts::runChild(fixture.home, {"sh", "-c", "kill -SEGV $$"}, name + ".signal");
    EXPECT_EQ(segv.signal, SIGSEGV);
    EXPECT_EQ(segv.describe(), "killed by signal 11");

    hosts::ChildOptions withInput;
    withInput.input = "line one\nline two\n";
    auto cat = hosts::runChild(fixture.home, {"cat"}, name + ".input", withInput);
    // cat ends only when its input is closed, so this checks the closing as well as the bytes.
    EXPECT_EQ(cat.out, withInput.input);

    // No input given: the child reads end of file at once instead of waiting on ours.
    hosts::ChildOptions shortWait;
    // If the input were left open, cat would hang; this fails after 20 s instead of the default
    // 180.
    shortWait.timeout = std::chrono::seconds(20);
    auto noInput = hosts::runChild(fixture.home, {"cat"}, name + ".noinput", shortWait);
    EXPECT_TRUE(noInput.succeeded()) << noInput.describe();

    auto missing = hosts::runChild(fixture.home, {"/nonexistent/host"}, name + ".missing");
    // The failure to execute must be told apart from a program that ran and failed, and it must
    // still leave a transcript.
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.succeeded());
    EXPECT_NE(fileText(missing.transcript).find("not started"), std::string::npos);
}

TEST(RunChild, TimeOutEndsTheWholeProcessGroupAndKeepsOutputSoFar) {
    FakeBundle fixture;
    // Lies in the home's root, so it is removed together with the home.
    const fs::path pidFile = fixture.home.root() / "grandchild.pid";
    hosts::ChildOptions options;
    options.timeout = std::chrono::seconds(1);
    // The child ignores SIGTERM and leaves a grandchild behind holding the output pipe.
    const auto result =
        hosts::runChild(fixture.home,
                        {"sh", "-c",
                         "trap '' TERM; sleep 300 & echo $! > '" + pidFile.string() +
                             "'; echo started; while :; do sleep 1; done"},
                        hosts::currentTestName(), options);
    // The ignored SIGTERM forces the second step: the time-out comes at 1 s and SIGKILL about 2 s
    // later, so the run lasts about 3 s. The ignoring is inherited by the sleep, so that one also
    // needs SIGKILL.
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.signal, SIGKILL);
    // Text written before the time-out must survive the kill.
    EXPECT_EQ(result.out, "started\n");

    // The grandchild got SIGKILL with its group; it may linger a moment as a zombie until its
    // new parent reaps it, but it no longer runs.
    const pid_t grandchild = std::stoi(fileText(pidFile));
    // The first three fields of the stat file are the process id, the name in parentheses and the
    // state. Reading by words works because "(sleep)" has no space. When the process is gone the
    // file cannot be opened and the stream tests false.
    const auto running = [grandchild] {
        std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
        std::string pid, comm, state;
        stat >> pid >> comm >> state;
        return stat && state != "Z";
    };
    // Reaping is up to another process, so the test polls for up to 30 s and normally leaves the
    // loop much sooner.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(running()) << "grandchild " << grandchild;
}

TEST(DecodeStateChunk, AcceptsTextAndEnvelopeRefusesTheRest) {
    // Written without any white space, so that it can be compared with the compact print of the
    // decoded document.
    const std::string text = R"({"programs":[{"name":"A"}],"version":1})";
    std::string withZero = text;
    withZero.push_back('\0');
    // The terminating zero is wrapped along with the text, so the envelope case also covers
    // dropping it after inflating.
    const auto wrapped = ZipEnvelope::wrap(withZero.data(), withZero.size(), 6);
    ASSERT_FALSE(wrapped.empty());
    auto truncated = wrapped;
    // Half of the envelope keeps its beginning, so the refusal has to come from the inflating and
    // not from a missing magic.
    truncated.resize(truncated.size() / 2);

    struct Case {
        const char* what;
        std::string bytes;
        bool decodes;
    };
    // The case with a zero inside passes its length, 7 + 1 + 2 = 10, because a string built from
    // the literal alone would stop at the zero.
    const Case cases[] = {
        {"plain text", text, true},
        {"text with its terminating zero", withZero, true},
        {"envelope", std::string(wrapped.begin(), wrapped.end()), true},
        {"truncated envelope", std::string(truncated.begin(), truncated.end()), false},
        {"magic alone", "ZIP ", false},
        {"empty", "", false},
        {"zero inside", std::string("{\"a\":1}\0{}", 10), false},
        {"no JSON", "not a state", false},
        {"JSON but no object", "[1,2]", false},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a reason left from an earlier refusal cannot satisfy the check
        // below.
        std::string error;
        const JsonPtr doc = hosts::decodeStateChunk(c.bytes.data(), c.bytes.size(), &error);
        EXPECT_EQ(doc != nullptr, c.decodes) << c.what << ": " << error;
        if (c.decodes && doc) {
            EXPECT_EQ(printJson(doc.get(), false), text) << c.what;
        } else {
            EXPECT_FALSE(error.empty()) << c.what;
        }
    }
}

TEST(ByteTexts, HexAndBase64DecodeOrRefuse) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* text;
        // No value means the text must be refused; an empty vector means it is accepted and holds
        // no bytes.
        std::optional<Bytes> bytes;
    };
    // "F 0" has an even number of digits and is refused only because white space splits the byte;
    // "F07" fails for its odd count.
    const Case hexCases[] = {
        {"", Bytes{}},           {"F0 7e\n00 F7", Bytes{0xF0, 0x7E, 0x00, 0xF7}},
        {"F07", std::nullopt},   {"F 0", std::nullopt},
        {"F0 G7", std::nullopt},
    };
    for (const auto& c : hexCases) EXPECT_EQ(hosts::fromHex(c.text), c.bytes) << c.text;
    // "TQ" and "TWF" check that padding may be left out, "TQ=x" that nothing follows it, and "T"
    // that a lone character is refused. The "-" of the URL-safe alphabet is not accepted.
    const Case base64Cases[] = {
        {"", Bytes{}},
        {"TWFu", Bytes{'M', 'a', 'n'}},
        {"TW\nFu", Bytes{'M', 'a', 'n'}},
        {"TWE=", Bytes{'M', 'a'}},
        {"TQ==", Bytes{'M'}},
        {"TQ", Bytes{'M'}},
        {"TQ=x", std::nullopt},
        {"T===", std::nullopt},
        {"TWF", Bytes{'M', 'a'}},
        {"T", std::nullopt},
        {"TW-u", std::nullopt},
    };
    for (const auto& c : base64Cases) EXPECT_EQ(hosts::fromBase64(c.text), c.bytes) << c.text;
    // Includes a zero byte and values from 0x80 up, which would go wrong if bytes were treated as
    // text or as signed.
    const Bytes all = {0x00, 0x7F, 0xF0, 0xFF};
    EXPECT_EQ(hosts::toHex(all.data(), all.size(), true), "00 7F F0 FF");
    EXPECT_EQ(hosts::fromHex(hosts::toHex(all.data(), all.size())), all);
}

TEST(ByteTexts, LinesAndTabs) {
    // The blank line in the middle stays as an empty entry, and both kinds of line end may be
    // mixed in one text.
    EXPECT_EQ(hosts::splitLines("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(hosts::splitLines("a\n"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(hosts::splitTabs("1\t\tx"), (std::vector<std::string>{"1", "", "x"}));
}

}  // namespace
