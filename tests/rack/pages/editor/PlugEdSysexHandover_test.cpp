// The hand-over of the SysEx parser between the thread that receives device SysEx and the
// editor, which feeds stored dumps to the parser itself: while the editor's busy mark is up and
// its wait has returned, no received message is parsed; once the mark is down, parsing goes on.
// Runs under ThreadSanitizer too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "RackEditorFixture.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"

namespace pagestest {
namespace {

using namespace tobrace;

// A performance dump whose part 1 volume is `volume` (plain), from a model of its own.
SysexBytes performanceDump(float volume) {
    DummyPlug source;
    source.setParameter(kPart1Vol, source.plainToNormalized(kPart1Vol, volume));
    SysexBytes dump;
    source.buildPerformanceDump(dump);
    return dump;
}

// Waits, without a fixed sleep, until the condition holds (a generous deadline).
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(RackEditorTest, NoReceivedDumpIsParsedWhileTheEditorHoldsTheParser) {
    std::vector<SysexBytes> dumps{performanceDump(10.0f), performanceDump(100.0f)};
    std::atomic<bool> stop{false};
    std::atomic<int> handled{0};
    // The receiving thread: the host hands it one dump after the other.
    std::thread receiver([&] {
        for (int i = 0; !stop.load(); ++i) {
            SysexBytes& dump = dumps[std::size_t(i % 2)];
            hostSysexEvent(*plug, dump);
            handled.fetch_add(1);
        }
    });

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        editor->bankEditBusy.testAndSet();
        editor->waitForSysexParserIdle();
        const float held = plug->getParameter(kPart1Vol);
        // Several messages arrive while the editor holds the parser: none changes the model.
        const int seen = handled.load();
        ASSERT_TRUE(waitFor([&] { return handled.load() >= seen + 4; }));
        EXPECT_EQ(plug->getParameter(kPart1Vol), held);
        editor->bankEditBusy.testAndClear();
        // Once it lets go, the receiver parses again: the volume moves between the two dumps.
        ASSERT_TRUE(waitFor([&] { return plug->getParameter(kPart1Vol) != held; }));
    }
    stop.store(true);
    receiver.join();
}

TEST_F(RackEditorTest, TheWaitForTheParserReturnsAtOnceWhenNothingIsBeingParsed) {
    editor->bankEditBusy.testAndSet();
    editor->waitForSysexParserIdle();
    EXPECT_FALSE(plug->isInsideParser());
    editor->bankEditBusy.testAndClear();
}

}  // namespace
}  // namespace pagestest
