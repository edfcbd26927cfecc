// The component's threads meeting: process calls against the UI thread's parameter calls,
// SysEx sent from another thread while the audio thread drains, and handler reports raised off
// the UI thread and delivered by its run loop. Run under ThreadSanitizer as well.

#include <atomic>
#include <thread>

#include "vst3/WrapTestSupport.h"

namespace {

using namespace wraptest;

// Each test makes its own WrapHandle, starts worker threads against it and joins them before
// reading what they collected, so the plain vectors need no lock. Audio threads own their block,
// queues and output lists and pass them to process by pointer. Loops that depend on another
// thread's progress poll an atomic flag or waitFor instead of sleeping. Since the interleaving
// differs from run to run, the checks cover value ranges, totals and per-sender order.
constexpr int kRounds = 2000;

TEST(VST3WrapThreads, ProcessCallsRunAgainstUiThreadParameterCalls) {
    WrapHandle wrap;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    std::atomic<bool> uiDone{false};
    std::atomic<int> processed{0};

    std::thread audio([&] {
        AudioBlock block;
        ParameterChanges changes;
        changes.queues.emplace_back(kLevel, std::vector<std::pair<int32, double>>{{0, 0.3}});
        changes.queues.emplace_back(VST3Wrap::kControllerId + 1,
                                    std::vector<std::pair<int32, double>>{{0, 0.2}});
        // The block holds bare pointers to changes and out, so both must outlive the last process
        // call; all three live on this thread's stack.
        block.data.inputParameterChanges = &changes;
        EventList out;
        block.data.outputEvents = &out;
        int round = 0;
        // The second condition covers a UI loop that ends before this thread gets going: ten
        // rounds still run, which the final count check relies on.
        while (!uiDone.load() || round < 10) {
            // The periods 10 and 7 differ, so the pair of values keeps changing; neither reaches
            // 1.0 (at most 0.9 and 6/7). Writing here is race-free because process runs on this
            // same thread.
            changes.queues[0].points[0].second = (round % 10) / 10.0;
            changes.queues[1].points[0].second = (round % 7) / 7.0;
            wrap->process(block.data);
            out.events.clear();
            ++round;
            processed.store(round);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        wrap->setParamNormalized(kLevel, (i % 5) / 5.0);
        wrap->setParamNormalized(VST3Wrap::kControllerId + 1, (i % 3) / 3.0);
        wrap->setParamNormalized(VST3Wrap::kPitchBendId + 4, (i % 2) * 0.5);
        // Both threads set this parameter, so the exact value depends on timing and only its range
        // can be checked.
        const double level = wrap->getParamNormalized(kLevel);
        EXPECT_GE(level, 0.0);
        EXPECT_LE(level, 1.0);
        (void)wrap->getParamNormalized(VST3Wrap::kControllerId + 1);
    }
    uiDone.store(true);
    audio.join();
    EXPECT_GE(processed.load(), 10);
}

TEST(VST3WrapThreads, SysexFromASenderThreadReachesTheAudioThreadIntact) {
    WrapHandle wrap;
    constexpr int kMessages = 500;
    std::thread sender([&] {
        for (int i = 0; i < kMessages; ++i) {
            // The counter is split into two 7-bit data bytes, as SysEx data must keep its top bit
            // clear. For i = 300 they are 44 and 2, and the receiver rebuilds 44 | (2 << 7) = 300.
            std::vector<char> dump = {'\xF0', static_cast<char>(i & 0x7F),
                                      static_cast<char>((i >> 7) & 0x7F), '\xF7'};
            VstMidiSysexEvent s{};
            s.type = kVstSysExType;
            s.byteSize = sizeof(s);
            s.dumpBytes = static_cast<VstInt32>(dump.size());
            // dump and s die at the end of the iteration, so bytes that arrive intact later cannot
            // come from this memory.
            s.sysexDump = dump.data();
            wrap.plug->sendToHost({reinterpret_cast<VstEvent*>(&s)});
        }
    });
    std::vector<int> received;
    std::thread audio([&] {
        AudioBlock block;
        EventList out;
        block.data.outputEvents = &out;
        const bool done = waitFor([&] {
            wrap->process(block.data);
            for (const auto& bytes : out.sysexCopies) {
                if (bytes.size() != 4 || bytes[0] != 0xF0 || bytes[3] != 0xF7) {
                    // A damaged message still counts as received, so the test fails at its index
                    // in the order check and not by running out of time.
                    received.push_back(-1);
                    continue;
                }
                received.push_back(bytes[1] | (bytes[2] << 7));
            }
            out.events.clear();
            // Without this the same copies would be counted again on the next poll.
            out.sysexCopies.clear();
            return received.size() >= kMessages;
        });
        EXPECT_TRUE(done);
    });
    sender.join();
    audio.join();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kMessages));
    // One sender: its order is kept.
    for (int i = 0; i < kMessages; ++i) EXPECT_EQ(received[static_cast<std::size_t>(i)], i);
}

TEST(VST3WrapThreads, ReportsFromOtherThreadsAreDeliveredInOrderOnTheUiThread) {
    WrapHandle wrap;
    wrap.host.loop = &wrap.loop;
    ASSERT_EQ(wrap->initialize(&wrap.host), kResultOk);
    ASSERT_EQ(wrap->setComponentHandler(&wrap.handler), kResultOk);
    constexpr int kEdits = 300;
    // One run makes 300 begin, perform and end triples, 900 calls; the two threads together give
    // the 1800 awaited below.
    const auto edits = [&](VstInt32 index) {
        for (int i = 0; i < kEdits; ++i) {
            wrap.plug->host(audioMasterBeginEdit, index);
            wrap.plug->host(audioMasterAutomate, index, 0, nullptr, static_cast<float>(i) / kEdits);
            wrap.plug->host(audioMasterEndEdit, index);
        }
    };
    // The two threads edit different parameters, so their interleaved calls can be told apart by
    // id afterwards.
    std::thread sender([&] { edits(kLevel); });
    std::thread timer([&] { edits(kSwitch); });
    std::thread audio([&] {
        AudioBlock block;
        for (int i = 0; i < 200; ++i) wrap->process(block.data);
    });
    std::vector<RecordingHandler::Call> calls;
    const bool all = waitFor([&] {
        // Firing the loop from this thread is what makes the thread id comparison below
        // meaningful.
        wrap.loop.fire();  // the host's UI thread runs its timers
        for (auto& call : wrap.handler.take()) calls.push_back(call);
        return calls.size() >= 2u * 3u * kEdits;
    });
    sender.join();
    timer.join();
    audio.join();
    ASSERT_TRUE(all);
    ASSERT_EQ(calls.size(), 2u * 3u * kEdits);
    // next counts the calls seen per parameter: modulo 3 it gives the expected step, divided by 3
    // the edit. At 7 the call must be "perform" with value 2/300.
    int next[2] = {0, 0};
    for (const auto& call : calls) {
        EXPECT_EQ(call.thread, std::this_thread::get_id());
        const int who = call.id == static_cast<ParamID>(kLevel) ? 0 : 1;
        static const char* const kOrder[] = {"begin", "perform", "end"};
        EXPECT_EQ(call.what, kOrder[next[who] % 3]);
        if (call.what == "perform") {
            // The value was sent as a float, hence the tolerance.
            EXPECT_NEAR(call.value, static_cast<double>(next[who] / 3) / kEdits, 1e-6);
        }
        ++next[who];
    }
    wrap->terminate();
    // A timer left behind after terminate would show here.
    EXPECT_EQ(wrap.loop.timerCount(), 0u);
}

}  // namespace
