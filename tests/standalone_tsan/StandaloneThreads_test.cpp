// The standalone host's threads at work together: the clock thread synchronising ports that come
// and go and feeding the plug, a sender thread and the main thread sending, the main thread
// filling the dialog's lists and queueing requests. Run under ThreadSanitizer as well.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../standalone/StandaloneTestSupport.h"

namespace {

using namespace satest;
using standalone::PortListEntry;
using standalone::StandaloneMIDI;

constexpr auto kDeadline = std::chrono::seconds(60);

// Waits until `done` holds; false when the deadline passed first.
bool waitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> names(const std::vector<PortListEntry>& list) {
    std::vector<std::string> out;
    for (const auto& entry : list) out.push_back(entry.name);
    return out;
}

// Sends one note to every open output through the host callback, as the plug does.
void sendNote(std::uint8_t note) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(0x90);
    event.midiData[1] = static_cast<char>(note & 0x7F);
    event.midiData[2] = 0x40;
    event.reserved1 = -1;
    struct {
        VstEvents head;
    } block{};
    block.head.numEvents = 1;
    block.head.events[0] = reinterpret_cast<VstEvent*>(&event);
    StandaloneMIDI::standaloneHostCallback(nullptr, audioMasterProcessEvents, 0, 0, &block.head,
                                           0.0f);
}

class HostThreadsTest : public HostTest {};

TEST_F(HostThreadsTest, PortsComeAndGoWhileEveryThreadUsesThem) {
    midi.setSources({"A", "B", "C"});
    midi.setDestinations({"X", "Y", "Z"});
    setStoredDefaults(R"({"inputs":["A","B","C"],"outputs":["X","Y","Z"]})");
    record.echo = true;  // the plug sends from inside its process call on the clock thread
    start(true);

    std::atomic<bool> stop{false};
    std::thread sender([&] {
        // Paced, so the scripted system's record of what was sent stays small.
        for (std::uint8_t note = 0; !stop.load(); ++note) {
            sendNote(note);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });

    const std::vector<std::string> full{"A", "B", "C"}, shorter{"A", "C"};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const bool drop = round % 2 == 0;
        midi.setSources(drop ? shorter : full);
        midi.setDestinations(drop ? std::vector<std::string>{"X", "Z"}
                                  : std::vector<std::string>{"X", "Y", "Z"});
        // The dialog's fill and the main thread's own sends, until the clock thread caught up.
        ASSERT_TRUE(waitFor([&] {
            sendNote(0x7F);
            midi.deliver("A", {0xB0, 0x07, static_cast<std::uint8_t>(round)});
            host->takePortsChanged();
            return names(host->portList(true)) == (drop ? shorter : full) &&
                   host->portList(false).size() == (drop ? 2u : 3u);
        }));
        // Requests from the main thread, taken by the clock thread.
        ASSERT_TRUE(host->requestPort(true, 1, drop ? "C" : "B", round % 4 < 2));
        ASSERT_TRUE(waitFor([&] {
            const auto list = host->portList(true);
            return list.size() > 1 && list[1].open == (round % 4 < 2);
        }));
    }
    stop = true;
    sender.join();
    EXPECT_TRUE(host->shutdown());
    host->closePorts();

    // The plug heard port A all along, and its echo went out.
    std::lock_guard guard(record.lock);
    EXPECT_FALSE(record.events.empty());
    EXPECT_FALSE(midi.sent("X").empty());
}

}  // namespace
