// MIDI ports over the multimedia API with no ports (Wine has none here), the system's warning
// box, and the ending signals a Windows program does not get.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/EndingSignals.h"
#include "platform/MessageBox.h"
#include "platform/MidiPorts.h"

namespace {

// Collects the error texts a port reports. The port takes a plain function and a pointer, so
// record is static and finds its object again through self.
struct Errors {
    std::vector<std::string> texts;
    static void record(platform::MidiErrorType, const std::string& text, void* self) {
        static_cast<Errors*>(self)->texts.push_back(text);
    }
};

TEST(Win32MidiPorts, PortObjectsAreMadeAndAnIndexPastTheListIsRefused) {
    // Both names belong to sound systems of other platforms, yet here each must still give port
    // objects.
    for (const auto backend : {platform::MidiBackend::Alsa, platform::MidiBackend::Jack}) {
        std::string why;
        auto in = platform::createMidiIn(backend, "Tobrace", {}, &why);
        ASSERT_NE(in, nullptr) << why;
        auto out = platform::createMidiOut(backend, "Tobrace", &why);
        ASSERT_NE(out, nullptr) << why;
        // The two objects have different types, so both are cast to the base they share, and the
        // same checks run on each.
        for (platform::MidiPort* port : {static_cast<platform::MidiPort*>(in.get()),
                                         static_cast<platform::MidiPort*>(out.get())}) {
            Errors errors;
            port->setErrorCallback(&Errors::record, &errors);
            const unsigned count = port->getPortCount();
            for (unsigned i = 0; i < count; ++i) EXPECT_FALSE(port->getPortName(i).empty());
            // Valid indices end at count - 1, so count is the first one refused; with no ports
            // that is 0.
            EXPECT_FALSE(port->openPort(count, "Tobrace In"));
            EXPECT_FALSE(port->isPortOpen());
            EXPECT_FALSE(errors.texts.empty());
            port->closePort();  // harmless when nothing is open
        }
        // A complete note-on message, so it is the closed port that makes sending fail and not the
        // bytes.
        const std::uint8_t note[] = {0x90, 60, 100};
        EXPECT_FALSE(out->sendMessage(note, sizeof note));
        std::vector<std::uint8_t> message;
        EXPECT_FALSE(in->getMessage(message));
    }
}

TEST(Win32MessageBox, TheSystemBoxTakesTextThatIsNotUtf8ToStandardErrorWithoutBlocking) {
    platform::MessageBoxHost* box = platform::systemMessageBox();
    ASSERT_NE(box, nullptr);
    ::testing::internal::CaptureStderr();
    // Called on another thread, so that the wait below can tell a call that returned from a box
    // waiting for a click.
    auto shown = std::async(std::launch::async, [box] { box->showWarning("Tobrace", "bad\xC3("); });
    ASSERT_EQ(shown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Tobrace: bad\xC3(\n");
}

TEST(Win32EndingSignals, AWindowsProgramGetsNone) {
    platform::EndingSignals signals;
    // This is the value that the event loop's watchFd refuses, so there is nothing to watch.
    EXPECT_EQ(signals.handle(), platform::kNoWaitHandle);
    EXPECT_FALSE(signals.take());
}

}  // namespace
