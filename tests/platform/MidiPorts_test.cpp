#include "platform/MidiPorts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/FakeMidiPorts.h"
#include "support/JackMidiPeer.h"
#include "support/MidiErrorLog.h"
#include "support/TestEnvironment.h"

namespace {

using platform::MidiErrorType;
using testsupport::JackMidiPeer;
using testsupport::MidiBytes;
using testsupport::testSysex;
using namespace std::chrono_literals;

using Error = std::pair<MidiErrorType, std::string>;

// What the process writes to its standard error while one lives (the file descriptor, so that
// what C libraries print is caught too).
class CapturedStderr {
public:
    CapturedStderr() : file_(std::tmpfile()), saved_(::dup(2)) {
        std::fflush(stderr);
        if (file_) ::dup2(::fileno(file_), 2);
    }
    ~CapturedStderr() {
        restore();
        if (file_) std::fclose(file_);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    // Everything written so far; standard error is the process's own again.
    std::string take() {
        restore();
        std::string text;
        if (!file_) return text;
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            text.append(buffer, n);
        return text;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_;
};

// Counts the places `word` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& word) {
    std::size_t count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

using ErrorLog = testsupport::MidiErrorLog;

std::vector<std::string> portNames(platform::MidiPort& port) {
    std::vector<std::string> names;
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port.getPortName(i));
    return names;
}

// Index of the named port in the port's list, -1 when it is not listed. A list that changed while
// it was read (an empty name) is read again.
int indexOf(platform::MidiPort& port, const std::string& name) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto names = portNames(port);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        if (std::find(names.begin(), names.end(), "") == names.end()) break;
    }
    return -1;
}

bool openByName(platform::MidiPort& port, const std::string& name, const std::string& ownName) {
    const int index = indexOf(port, name);
    return index >= 0 && port.openPort(static_cast<unsigned>(index), ownName, name);
}

// Polls the input until count messages arrived or the time is up.
std::vector<MidiBytes> receive(platform::MidiIn& in, std::size_t count,
                               std::chrono::milliseconds timeout = 5s) {
    std::vector<MidiBytes> messages;
    const auto end = std::chrono::steady_clock::now() + timeout;
    MidiBytes message;
    while (messages.size() < count && std::chrono::steady_clock::now() < end) {
        if (in.getMessage(message))
            messages.push_back(message);
        else
            std::this_thread::sleep_for(1ms);
    }
    return messages;
}

TEST(MidiBackend, ComesFromTheEnvironment) {
    const std::vector<std::pair<const char*, platform::MidiBackend>> cases = {
        {nullptr, platform::MidiBackend::Alsa}, {"jack", platform::MidiBackend::Jack},
        {"JACK", platform::MidiBackend::Jack},  {"alsa", platform::MidiBackend::Alsa},
        {"jackd", platform::MidiBackend::Alsa}, {"", platform::MidiBackend::Alsa},
    };
    for (const auto& [value, backend] : cases) {
        SCOPED_TRACE(value ? value : "(unset)");
        testsupport::ScopedEnv env;
        if (value)
            env.set("QORVANE_MIDI_API", value);
        else
            env.unset("QORVANE_MIDI_API");
        EXPECT_EQ(platform::midiBackendFromEnvironment(), backend);
    }
}

TEST(MidiErrorReporter, DeliversInOrderReportsAWarningOnceAndSurvivesAThrowingCallback) {
    platform::MidiErrorReporter reporter;
    reporter.raise(MidiErrorType::DriverError, "before any callback");
    reporter.deliver();  // dropped: nobody listens yet

    ErrorLog log;
    reporter.setCallback(&ErrorLog::record, &log);
    reporter.raise(MidiErrorType::Warning, "server not running");
    reporter.raise(MidiErrorType::DriverError, "refused");
    reporter.raise(MidiErrorType::Warning, "server not running");
    reporter.raise(MidiErrorType::DriverError, "refused");
    EXPECT_TRUE(log.take().empty()) << "raise() must not call out";
    reporter.deliver();
    EXPECT_EQ(log.take(), (std::vector<Error>{{MidiErrorType::Warning, "server not running"},
                                              {MidiErrorType::DriverError, "refused"},
                                              {MidiErrorType::DriverError, "refused"}}));
    reporter.forgetRepeats();
    reporter.raise(MidiErrorType::Warning, "server not running");
    reporter.deliver();
    EXPECT_EQ(log.take().size(), 1u);

    reporter.setCallback(
        [](MidiErrorType, const std::string&, void*) { throw std::runtime_error("x"); }, nullptr);
    reporter.raise(MidiErrorType::DriverError, "refused");
    EXPECT_NO_THROW(reporter.deliver());
}

// Errors raised after a mark are taken back before they are delivered; earlier ones stay, and a
// warning taken back is reported again when it comes again.
TEST(MidiErrorReporter, WithdrawnErrorsAreNotDeliveredAndAWithdrawnWarningComesAgain) {
    platform::MidiErrorReporter errors;
    std::vector<std::string> seen;
    errors.setCallback(
        [](platform::MidiErrorType, const std::string& text, void* to) {
            static_cast<std::vector<std::string>*>(to)->push_back(text);
        },
        &seen);
    errors.raise(platform::MidiErrorType::DriverError, "kept");
    const std::uint64_t mark = errors.raisedCount();
    errors.raise(platform::MidiErrorType::Warning, "index gone");
    errors.raise(platform::MidiErrorType::DriverError, "also gone");
    errors.withdrawSince(mark);
    errors.deliver();
    EXPECT_EQ(seen, std::vector<std::string>{"kept"});
    // The same warning later is a warning of its own.
    errors.raise(platform::MidiErrorType::Warning, "index gone");
    errors.deliver();
    EXPECT_EQ(seen, (std::vector<std::string>{"kept", "index gone"}));
    // Withdrawing after delivery changes nothing.
    errors.withdrawSince(0);
    errors.deliver();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(MidiPorts, AFailedBackendGivesNoPortAndAReasonInsteadOfThrowing) {
    // Whether the ALSA sequencer exists depends on the machine; either way nothing throws.
    std::string why;
    std::unique_ptr<platform::MidiOut> out;
    EXPECT_NO_THROW(out = platform::createMidiOut(platform::MidiBackend::Alsa, "qvtest", &why));
    if (!out) {
        EXPECT_FALSE(why.empty());
    }
}

// Without an ALSA sequencer ALSA and RtMidi print a line for every client object that tries to
// open it; in a process that makes many (plug-in instances, every start of the ports) that is
// said once, and every later object, input or output, still fails with the same reason.
TEST(MidiPorts, AMissingSequencerIsReportedOncePerProcess) {
    CapturedStderr captured;
    std::vector<std::string> reasons;
    for (int i = 0; i < 3; ++i) {
        std::string inWhy, outWhy;
        if (platform::createMidiIn(platform::MidiBackend::Alsa, "qvtest", {}, &inWhy) ||
            platform::createMidiOut(platform::MidiBackend::Alsa, "qvtest", &outWhy))
            GTEST_SKIP() << "this machine has an ALSA sequencer";
        reasons.push_back(inWhy);
        reasons.push_back(outWhy);
    }
    const std::string printed = captured.take();
    // One reason for inputs and outputs alike, so a caller that says it once per text (the
    // standalone program's host) says it once.
    for (const std::string& reason : reasons) {
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(reason, reasons.front());
    }
    // RtMidi's line and ALSA's own, at most once each (the test before may have said them
    // already in this process).
    EXPECT_LE(occurrences(printed, "sequencer client"), 1u) << printed;
    EXPECT_LE(occurrences(printed, "/dev/snd/seq"), 1u) << printed;
}

// Real JACK MIDI ports against a peer client of the same server.
class JackMidiPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!JackMidiPeer::serverRunning(&why)) GTEST_SKIP() << why;
        peer_ = std::make_unique<JackMidiPeer>(JackMidiPeer::uniqueName("qvpeer"));
        ASSERT_TRUE(peer_->ok()) << peer_->error();
    }
    void TearDown() override {
        if (!peer_) return;
        for (const auto& [type, text] : errors_.takeAllButListWarnings())
            ADD_FAILURE() << "unexpected port-layer error " << static_cast<int>(type) << ": "
                          << text;
    }

    std::unique_ptr<platform::MidiIn> makeIn(const platform::MidiInputLimits& limits = {}) {
        std::string why;
        auto in = platform::createMidiIn(platform::MidiBackend::Jack,
                                         JackMidiPeer::uniqueName("qvin"), limits, &why);
        EXPECT_TRUE(in) << why;
        if (in) in->setErrorCallback(&ErrorLog::record, &errors_);
        return in;
    }
    std::unique_ptr<platform::MidiOut> makeOut() {
        std::string why;
        auto out = platform::createMidiOut(platform::MidiBackend::Jack,
                                           JackMidiPeer::uniqueName("qvout"), &why);
        EXPECT_TRUE(out) << why;
        if (out) out->setErrorCallback(&ErrorLog::record, &errors_);
        return out;
    }
    // Tests that wait for data skip under ThreadSanitizer; the rest of them (listing, opening,
    // errors, the callback's threads) still run.
    static bool deliveryIsTimely() { return JackMidiPeer::deliveryIsTimely(); }

    bool send(platform::MidiOut& out, const MidiBytes& bytes) {
        return out.sendMessage(bytes.data(), bytes.size());
    }

    ErrorLog errors_;
    std::unique_ptr<JackMidiPeer> peer_;
};

TEST_F(JackMidiPortsTest, ListsThePeersPortsAndOpensThemByName) {
    auto in = makeIn();
    auto out = makeOut();
    ASSERT_TRUE(in && out);
    EXPECT_GE(indexOf(*in, peer_->outPort()), 0);
    EXPECT_EQ(indexOf(*in, peer_->inPort()), -1) << "an input lists only ports that send";
    EXPECT_GE(indexOf(*out, peer_->inPort()), 0);

    ASSERT_TRUE(openByName(*in, peer_->outPort(), "Sysex In"));
    ASSERT_TRUE(openByName(*out, peer_->inPort(), "Sysex Out"));
    EXPECT_TRUE(in->isPortOpen());
    EXPECT_TRUE(out->isPortOpen());
    EXPECT_EQ(peer_->waitForConnectionCount(peer_->outPort(), 1), 1);
    EXPECT_EQ(peer_->waitForConnectionCount(peer_->inPort(), 1), 1);

    in->closePort();
    out->closePort();
    EXPECT_FALSE(in->isPortOpen());
    EXPECT_FALSE(out->isPortOpen());
    EXPECT_EQ(peer_->waitForConnectionCount(peer_->outPort(), 0), 0);
    EXPECT_EQ(peer_->waitForConnectionCount(peer_->inPort(), 0), 0);
}

// The lists show this process's own ports too: they are told apart by the names the port objects
// gave them, also when the server renamed a second client of the same name ("name-01").
TEST_F(JackMidiPortsTest, ThisProcesssOwnOpenPortsAreToldApart) {
    const std::string client = JackMidiPeer::uniqueName("qvown");
    std::string why;
    auto first = platform::createMidiIn(platform::MidiBackend::Jack, client, {}, &why);
    auto second = platform::createMidiIn(platform::MidiBackend::Jack, client, {}, &why);
    auto out = makeOut();
    ASSERT_TRUE(first && second && out) << why;
    ASSERT_TRUE(openByName(*first, peer_->outPort(), "RtMidi"));
    ASSERT_TRUE(openByName(*second, peer_->outPort(), "RtMidi"));

    std::vector<std::string> own, others;
    for (unsigned i = 0; i < out->getPortCount(); ++i) {
        const std::string name = out->getPortName(i);
        (platform::isOwnMidiPort(platform::MidiBackend::Jack, name) ? own : others).push_back(name);
        // The port object of the lists answers the same for its own system.
        EXPECT_EQ(out->isOwnPort(name), platform::isOwnMidiPort(platform::MidiBackend::Jack, name))
            << name;
    }
    // The client's own name first, then the renamed one (longer).
    std::sort(own.begin(), own.end(),
              [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    ASSERT_EQ(own.size(), 2u) << testing::PrintToString(own);
    EXPECT_EQ(own[0], client + ":RtMidi");
    EXPECT_EQ(own[1].rfind(client + "-", 0), 0u) << own[1];
    EXPECT_NE(std::find(others.begin(), others.end(), peer_->inPort()), others.end());
    // Another backend's lists, or a port name this process did not give, are not its own.
    EXPECT_FALSE(platform::isOwnMidiPort(platform::MidiBackend::Alsa, own[0]));
    EXPECT_FALSE(platform::isOwnMidiPort(platform::MidiBackend::Jack, client + ":Other"));
    EXPECT_FALSE(platform::isOwnMidiPort(platform::MidiBackend::Jack, client + "-x1:RtMidi"));

    // Closed, a port is no longer this process's.
    first->closePort();
    second->closePort();
    EXPECT_FALSE(platform::isOwnMidiPort(platform::MidiBackend::Jack, own[0]));
    EXPECT_FALSE(platform::isOwnMidiPort(platform::MidiBackend::Jack, own[1]));
    EXPECT_FALSE(out->isOwnPort(own[0]));
}

TEST_F(JackMidiPortsTest, MessagesSentReachThePeerWholeAndInOrder) {
    if (!deliveryIsTimely()) GTEST_SKIP() << "JACK drops MIDI of cycles missed under TSan";
    auto out = makeOut();
    ASSERT_TRUE(out && openByName(*out, peer_->inPort(), "Sysex Out"));
    const std::vector<MidiBytes> messages = {{0x90, 0x3C, 0x64},
                                             testSysex(6000, 1),
                                             {0xB0, 0x07, 0x7F},
                                             testSysex(16000, 2),
                                             {0xC0, 0x05}};
    for (const auto& message : messages) EXPECT_TRUE(send(*out, message));
    EXPECT_EQ(peer_->waitForEvents(messages.size()), messages);
}

TEST_F(JackMidiPortsTest, MessagesFromThePeerArriveAndSysexPiecesAreJoined) {
    if (!deliveryIsTimely()) GTEST_SKIP() << "JACK drops MIDI of cycles missed under TSan";
    auto in = makeIn();
    ASSERT_TRUE(in && openByName(*in, peer_->outPort(), "Sysex In"));
    const MidiBytes split = testSysex(3000, 3);
    peer_->send({0x90, 0x3C, 0x64});
    peer_->send({0xF8});  // timing clock and active sensing are not wanted
    peer_->send({0xFE});
    peer_->send(testSysex(5000, 4));
    peer_->send(MidiBytes(split.begin(), split.begin() + 1000));
    peer_->send(MidiBytes(split.begin() + 1000, split.begin() + 2000));
    peer_->send(MidiBytes(split.begin() + 2000, split.end()));
    peer_->send({0x80, 0x3C, 0x00});
    ASSERT_TRUE(peer_->waitUntilSent());

    EXPECT_EQ(receive(*in, 4),
              (std::vector<MidiBytes>{
                  {0x90, 0x3C, 0x64}, testSysex(5000, 4), split, {0x80, 0x3C, 0x00}}));
    EXPECT_TRUE(receive(*in, 1, 50ms).empty());
    EXPECT_EQ(in->droppedMessages(), 0u);
}

TEST_F(JackMidiPortsTest, ASysexOverTheLimitIsDroppedAndWhatFollowsStillArrives) {
    if (!deliveryIsTimely()) GTEST_SKIP() << "JACK drops MIDI of cycles missed under TSan";
    platform::MidiInputLimits limits;
    limits.maxMessageBytes = 4096;
    auto in = makeIn(limits);
    ASSERT_TRUE(in && openByName(*in, peer_->outPort(), "Sysex In"));
    const MidiBytes big = testSysex(8000, 5);
    peer_->send(big);
    peer_->send(testSysex(100, 6));
    for (std::size_t at = 0; at < big.size(); at += 2000)
        peer_->send(MidiBytes(big.begin() + at, big.begin() + std::min(at + 2000, big.size())));
    peer_->send({0x90, 0x3C, 0x64});
    ASSERT_TRUE(peer_->waitUntilSent());

    EXPECT_EQ(receive(*in, 2), (std::vector<MidiBytes>{testSysex(100, 6), {0x90, 0x3C, 0x64}}));
    EXPECT_TRUE(receive(*in, 1, 50ms).empty());
    EXPECT_EQ(in->droppedMessages(), 2u);
}

TEST_F(JackMidiPortsTest, APortThatVanishesLeavesTheListAndComesBackUnderItsName) {
    auto in = makeIn();
    auto out = makeOut();
    ASSERT_TRUE(in && out);
    ASSERT_TRUE(openByName(*in, peer_->outPort(), "Sysex In"));

    peer_->disappear();
    EXPECT_EQ(indexOf(*in, peer_->outPort()), -1);
    EXPECT_EQ(indexOf(*out, peer_->inPort()), -1);
    // The backend does not notice; only the list tells.
    EXPECT_TRUE(in->isPortOpen());

    ASSERT_TRUE(peer_->reappear());
    EXPECT_GE(indexOf(*in, peer_->outPort()), 0);
    EXPECT_GE(indexOf(*out, peer_->inPort()), 0);
    EXPECT_EQ(peer_->connectionCount(peer_->outPort()), 0) << "nothing reconnects by itself";
}

// The whole list read while another client's ports come and go: it is read as it is (every name
// a name), and a port that goes while it is read is no error, not even RtMidi's warning about
// the index.
TEST_F(JackMidiPortsTest, TheNamesReadWhilePortsComeAndGoGiveNoError) {
    auto in = makeIn();
    ASSERT_TRUE(in);
    (void)errors_.take();
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int i = 0; i < 30 && !done; ++i) {
            JackMidiPeer passing(JackMidiPeer::uniqueName("qvpass"));
        }
        done = true;
    });
    int reads = 0;
    while (!done || reads == 0) {
        const std::vector<std::string> names = in->getPortNames();
        EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                                 [](const std::string& n) { return n.empty(); }));
        ++reads;
    }
    churn.join();
    EXPECT_EQ(errors_.take(), std::vector<ErrorLog::Error>{});
    // The peer of the fixture is listed.
    const std::vector<std::string> names = in->getPortNames();
    EXPECT_NE(std::find(names.begin(), names.end(), peer_->outPort()), names.end());
}

TEST_F(JackMidiPortsTest, TheExpectedNameIsFollowedWhenTheListMovedAfterItWasRead) {
    auto in = makeIn();
    ASSERT_TRUE(in);
    JackMidiPeer later(JackMidiPeer::uniqueName("qvpeer"));  // listed after the fixture's peer
    ASSERT_TRUE(later.ok()) << later.error();
    const int seen = indexOf(*in, later.outPort());
    ASSERT_GE(seen, 0);

    peer_->disappear();  // every port after the vanished one moves up by one
    ASSERT_NE(in->getPortName(static_cast<unsigned>(seen)), later.outPort());
    EXPECT_TRUE(in->openPort(static_cast<unsigned>(seen), "Sysex In", later.outPort()));
    EXPECT_EQ(later.waitForConnectionCount(later.outPort(), 1), 1);

    later.disappear();
    EXPECT_FALSE(in->openPort(0, "Sysex In", later.outPort()));
    EXPECT_FALSE(in->isPortOpen());
    EXPECT_EQ(errors_.takeAllButListWarnings(),
              (std::vector<Error>{
                  {MidiErrorType::InvalidDevice,
                   "Error: the MIDI port " + later.outPort() + " is not there any more."}}));
}

TEST_F(JackMidiPortsTest, OpeningAnOutputThatIsInUseGivesTheInUseError) {
    auto first = makeOut();
    auto second = makeOut();
    auto in1 = makeIn();
    auto in2 = makeIn();
    ASSERT_TRUE(first && second && in1 && in2);
    ASSERT_TRUE(openByName(*first, peer_->inPort(), "Sysex Out"));

    EXPECT_FALSE(openByName(*second, peer_->inPort(), "Sysex Out"));
    EXPECT_FALSE(second->isPortOpen());
    EXPECT_EQ(errors_.takeAllButListWarnings(),
              (std::vector<Error>{{MidiErrorType::DriverError,
                                   "Error: cannot open MIDI port as it is already "
                                   "in use.\n."}}));
    EXPECT_EQ(peer_->waitForConnectionCount(peer_->inPort(), 1), 1);

    // Reopening the same port on the holder, and inputs sharing a source, are fine.
    EXPECT_TRUE(openByName(*first, peer_->inPort(), "Sysex Out"));
    EXPECT_TRUE(openByName(*in1, peer_->outPort(), "Sysex In"));
    EXPECT_TRUE(openByName(*in2, peer_->outPort(), "Sysex In"));

    // Closing or destroying the holder frees the port.
    first->closePort();
    EXPECT_TRUE(openByName(*second, peer_->inPort(), "Sysex Out"));
    second.reset();
    EXPECT_TRUE(openByName(*first, peer_->inPort(), "Sysex Out"));
}

TEST_F(JackMidiPortsTest, ErrorsGoToTheCallbackInsteadOfThrowing) {
    auto out = makeOut();
    ASSERT_TRUE(out);
    const unsigned beyond = out->getPortCount() + 10;

    bool opened = true;
    EXPECT_NO_THROW(opened = out->openPort(beyond, "Sysex Out"));
    EXPECT_FALSE(opened);
    auto reported = errors_.take();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, MidiErrorType::InvalidParameter);

    std::string name = "x";
    EXPECT_NO_THROW(name = out->getPortName(beyond));
    EXPECT_EQ(name, "");
    reported = errors_.take();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, MidiErrorType::Warning);

    EXPECT_FALSE(send(*out, {0x90, 0x3C, 0x64})) << "not open";
    EXPECT_TRUE(errors_.take().empty());

    // A message longer than the JACK backend can carry is refused, not silently lost.
    ASSERT_TRUE(openByName(*out, peer_->inPort(), "Sysex Out"));
    EXPECT_FALSE(send(*out, testSysex(20000)));
    reported = errors_.takeAllButListWarnings();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].first, MidiErrorType::InvalidParameter);
    EXPECT_TRUE(send(*out, {0x90, 0x3C, 0x64})) << "the port still works";

    // Without a callback the same failures are quiet, and still do not throw.
    out->setErrorCallback(nullptr, nullptr);
    EXPECT_NO_THROW(out->openPort(beyond, "Sysex Out"));
    EXPECT_NO_THROW(out->getPortName(beyond));
}

// The callback may use the port again, from any thread, without a deadlock: nothing of the
// port is held while it runs.
struct Reentrant {
    platform::MidiOut* port = nullptr;
    std::atomic<int> calls{0};
    static void onError(MidiErrorType, const std::string&, void* self) {
        auto* me = static_cast<Reentrant*>(self);
        ++me->calls;
        me->port->getPortCount();
        me->port->closePort();
    }
};

TEST_F(JackMidiPortsTest, TheCallbackMayCallThePortAgainFromAnyThread) {
    auto out = makeOut();
    ASSERT_TRUE(out);
    Reentrant reentrant;
    reentrant.port = out.get();
    out->setErrorCallback(&Reentrant::onError, &reentrant);
    const unsigned beyond = out->getPortCount() + 10;

    auto failFrom = [&] {
        return std::async(std::launch::async, [&] {
            for (int i = 0; i < 20; ++i) out->openPort(beyond, "Sysex Out");
        });
    };
    auto a = failFrom();
    auto b = failFrom();
    ASSERT_EQ(a.wait_for(30s), std::future_status::ready) << "deadlock";
    ASSERT_EQ(b.wait_for(30s), std::future_status::ready) << "deadlock";
    EXPECT_EQ(reentrant.calls.load(), 40);
}

TEST(FakeMidiSystem, BehavesLikeTheRealPorts) {
    testsupport::FakeMidiSystem midi;
    midi.setSources({"synth:out", "keys:out"});
    midi.setDestinations({"synth:in"});
    ErrorLog log;
    auto in = midi.createIn();
    auto out = midi.createOut();
    auto other = midi.createOut();
    in->setErrorCallback(&ErrorLog::record, &log);
    out->setErrorCallback(&ErrorLog::record, &log);
    other->setErrorCallback(&ErrorLog::record, &log);

    EXPECT_EQ(portNames(*in), (std::vector<std::string>{"synth:out", "keys:out"}));
    ASSERT_TRUE(openByName(*in, "synth:out", "Sysex In"));
    ASSERT_TRUE(openByName(*out, "synth:in", "Sysex Out"));
    EXPECT_FALSE(other->openPort(0, "Sysex Out"));
    EXPECT_EQ(log.take(),
              (std::vector<Error>{{MidiErrorType::DriverError, platform::kMidiPortInUseText}}));

    ASSERT_TRUE(out->sendMessage(testSysex(10).data(), 10));
    EXPECT_EQ(midi.sent("synth:in"), (std::vector<MidiBytes>{testSysex(10)}));
    EXPECT_TRUE(midi.deliver("synth:out", {0xF0, 1}));
    EXPECT_TRUE(midi.deliver("synth:out", {2, 0xF7}));
    EXPECT_FALSE(midi.deliver("keys:out", {0x90, 1, 2}));
    EXPECT_EQ(receive(*in, 1), (std::vector<MidiBytes>{{0xF0, 1, 2, 0xF7}}));

    midi.setSources({"keys:out"});  // the synthesizer was unplugged
    EXPECT_EQ(indexOf(*in, "synth:out"), -1);
    EXPECT_TRUE(in->isPortOpen());

    midi.failNextCall(MidiErrorType::DriverError, "gone");
    EXPECT_FALSE(out->sendMessage(testSysex(10).data(), 10));
    EXPECT_EQ(log.take(), (std::vector<Error>{{MidiErrorType::DriverError, "gone"}}));
    out->closePort();
    midi.holdDestination("synth:in");
    EXPECT_FALSE(other->openPort(0, "Sysex Out"));
    EXPECT_EQ(log.take().size(), 1u);
}

}  // namespace
