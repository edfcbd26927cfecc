#pragma once
// Fixture pieces for tests of the standalone host without a display: a plug-in object that
// records what the host hands it, a port factory over the scripted MIDI system (with inputs whose
// reads the test scripts piece by piece), a private settings store and the alerts as shown.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Alerts.h"
#include "kit/vst2/AudioEffect.h"
#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"
#include "standalone/StandaloneMIDI.h"
#include "support/FakeMidiPorts.h"
#include "support/TestEnvironment.h"

namespace satest {

using testsupport::MidiBytes;

// An event as the plug received it.
struct ReceivedEvent {
    VstInt32 type = 0;
    MidiBytes bytes;        // SysEx bytes, or the four MIDI data bytes
    std::int64_t port = 0;  // reserved1 / resvd1
    VstInt32 flags = 0;
    int noteOffVelocity = 0;
};

// What the recording plug saw; one per test, reached from the plug through a global because the
// host makes the plug through a plain function pointer.
struct PlugRecord {
    std::mutex lock;  // the clock thread records while the test reads
    std::string vendor = "Qorvane";
    std::string product = "Tobrace";
    std::string chunkToSave = "{\"state\":1}";
    std::vector<std::string> restored;  // every set-chunk, bytes as given
    std::vector<VstInt32> steps;        // sample counts of processDoubleReplacing
    std::uint64_t samples = 0;
    int processEventsCalls = 0;
    std::vector<ReceivedEvent> events;
    int opened = 0, closed = 0, getChunkCalls = 0;
    bool failCreate = false;
    // The plug sends every event it receives straight back to the host (from inside its
    // process call, as the rack's MIDI thru does).
    std::atomic<bool> echo{false};
};
inline PlugRecord*& plugRecord() {
    static PlugRecord* current = nullptr;
    return current;
}

class RecordingPlug : public AudioEffectX {
public:
    explicit RecordingPlug(audioMasterCallback host) : AudioEffectX(host, 1, 0) {}
    void open() override;
    void close() override;
    bool getVendorString(char* text, std::size_t size) override;
    bool getProductString(char* text, std::size_t size) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    VstInt32 processEvents(VstEvents* events) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) override;

private:
    std::string chunk_;
};
inline AudioEffectX* makeRecordingPlug(audioMasterCallback host) {
    if (plugRecord() && plugRecord()->failCreate) return nullptr;
    return new RecordingPlug(host);
}

// An input whose reads the test can script piece by piece (the port layer joins the pieces of
// real ports before anyone reads them); without scripted pieces it reads the scripted system.
class PieceInput final : public platform::MidiIn {
public:
    explicit PieceInput(std::unique_ptr<platform::MidiIn> inner) : inner_(std::move(inner)) {}
    void addRead(MidiBytes bytes) {
        std::lock_guard guard(lock_);
        reads_.push_back(std::move(bytes));
    }
    unsigned getPortCount() override { return inner_->getPortCount(); }
    std::string getPortName(unsigned index) override { return inner_->getPortName(index); }
    std::vector<std::string> getPortNames() override { return inner_->getPortNames(); }
    bool openPort(unsigned index, const std::string& portName,
                  const std::string& expected) override {
        return inner_->openPort(index, portName, expected);
    }
    void closePort() override { inner_->closePort(); }
    bool isPortOpen() const override { return inner_->isPortOpen(); }
    void setErrorCallback(platform::MidiErrorCallback callback, void* userData) override {
        inner_->setErrorCallback(callback, userData);
    }
    bool getMessage(std::vector<std::uint8_t>& message) override {
        {
            std::lock_guard guard(lock_);
            if (!reads_.empty()) {
                message = std::move(reads_.front());
                reads_.pop_front();
                return true;
            }
        }
        return inner_->getMessage(message);
    }
    std::uint64_t droppedMessages() const override { return inner_->droppedMessages(); }

private:
    std::unique_ptr<platform::MidiIn> inner_;
    std::mutex lock_;
    std::deque<MidiBytes> reads_;
};

// Port objects over the scripted system. Inputs are PieceInputs, kept in creation order (which is
// port order for the ports present at start); the factory must outlive the host's ports.
class FakePortFactory final : public standalone::MidiPortFactory {
public:
    explicit FakePortFactory(testsupport::FakeMidiSystem& system) : system_(system) {}
    std::unique_ptr<platform::MidiIn> createIn(const std::string& clientName,
                                               std::string* errorText) override;
    std::unique_ptr<platform::MidiOut> createOut(const std::string& clientName,
                                                 std::string* errorText) override;
    bool isOwnPort(const std::string& systemName) const override {
        std::lock_guard guard(state->lock);
        return state->ownNames.count(systemName) > 0;
    }

    // Shared state: the factory object itself moves into the host.
    struct State {
        std::mutex lock;
        std::vector<PieceInput*> inputs;  // never dereferenced after the host closed its ports
        std::vector<std::string> clientNames;
        bool noSystem = false;    // every creation fails, as without an ALSA sequencer
        int failInputsFrom = -1;  // creations of inputs from this count on fail (-1: none)
        int inputsCreated = 0;
        std::set<std::string> ownNames;  // system names that are the program's own ports
    };
    std::shared_ptr<State> state = std::make_shared<State>();

private:
    testsupport::FakeMidiSystem& system_;
};

// The texts of the alerts queued so far, as (caption, text); the queue is empty after.
inline std::vector<std::pair<std::string, std::string>> takeAlerts() {
    platform::ScriptedMessageBox boxes;
    platform::setMessageBoxHost(&boxes);
    Alerts::instance().showPending();
    platform::setMessageBoxHost(nullptr);
    std::vector<std::pair<std::string, std::string>> alerts;
    for (const auto& shown : boxes.shown()) alerts.emplace_back(shown.caption, shown.text);
    return alerts;
}

// The rack product's description with the recording plug.
inline standalone::ProductDescription recordingProduct() {
    standalone::ProductDescription product = standalone::tobraceProduct();
    product.createPlug = &makeRecordingPlug;
    return product;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A host over the scripted system, the clock driven by the test unless asked otherwise.
    std::unique_ptr<standalone::StandaloneMIDI> makeHost(bool startClock = false);
    // makeHost and init, which must succeed.
    void start(bool startClock = false);
    // Writes the product's user data folder ("Path") into the settings store.
    void setDataFolder(const std::string& folder);
    std::string storedDefaults() const;
    void setStoredDefaults(const std::string& text);
    // Ticks the host on by `ms` milliseconds of its clock.
    void advance(std::uint64_t ms);
    // Ticks the host on until it has looked at the system's port lists (once, at least).
    void advancePastPortPoll() { advance(standalone::StandaloneMIDI::kPortPollMs); }

    testsupport::IsolatedHome home;
    testsupport::FakeMidiSystem midi;
    PlugRecord record;
    standalone::ProductDescription product = recordingProduct();
    std::shared_ptr<FakePortFactory::State> ports;
    std::unique_ptr<standalone::StandaloneMIDI> host;
    std::uint64_t elapsed = 0;
    static constexpr const char* kKey = "SOFTWARE\\Qorvane\\Tobrace";
};

// ---- Definitions ---------------------------------------------------------------------------

inline void RecordingPlug::open() {
    std::lock_guard guard(plugRecord()->lock);
    ++plugRecord()->opened;
}
inline void RecordingPlug::close() {
    std::lock_guard guard(plugRecord()->lock);
    ++plugRecord()->closed;
}
inline bool RecordingPlug::getVendorString(char* text, std::size_t size) {
    std::snprintf(text, size, "%s", plugRecord()->vendor.c_str());
    return true;
}
inline bool RecordingPlug::getProductString(char* text, std::size_t size) {
    std::snprintf(text, size, "%s", plugRecord()->product.c_str());
    return true;
}
inline VstInt32 RecordingPlug::getChunk(void** data, bool) {
    std::lock_guard guard(plugRecord()->lock);
    ++plugRecord()->getChunkCalls;
    chunk_ = plugRecord()->chunkToSave;
    *data = chunk_.data();
    return static_cast<VstInt32>(chunk_.size());
}
inline VstInt32 RecordingPlug::setChunk(void* data, VstInt32 byteSize, bool) {
    std::lock_guard guard(plugRecord()->lock);
    plugRecord()->restored.emplace_back(static_cast<const char*>(data),
                                        static_cast<std::size_t>(byteSize));
    return 1;
}
inline VstInt32 RecordingPlug::processEvents(VstEvents* events) {
    if (plugRecord()->echo.load()) sendVstEventsToHost(events);
    std::lock_guard guard(plugRecord()->lock);
    ++plugRecord()->processEventsCalls;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = vstEventAt(events, i);
        ReceivedEvent got;
        got.type = event->type;
        got.flags = event->flags;
        if (event->type == kVstSysExType) {
            const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(sysex->sysexDump);
            got.bytes.assign(bytes, bytes + sysex->dumpBytes);
            got.port = sysex->resvd1;
        } else {
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
            for (char c : midi->midiData) got.bytes.push_back(static_cast<std::uint8_t>(c));
            got.port = static_cast<signed char>(midi->reserved1);
            got.noteOffVelocity = static_cast<unsigned char>(midi->noteOffVelocity);
        }
        plugRecord()->events.push_back(std::move(got));
    }
    return 1;
}
inline void RecordingPlug::processDoubleReplacing(double** inputs, double** outputs,
                                                  VstInt32 frames) {
    EXPECT_EQ(inputs, nullptr);
    EXPECT_EQ(outputs, nullptr);
    std::lock_guard guard(plugRecord()->lock);
    plugRecord()->steps.push_back(frames);
    plugRecord()->samples += static_cast<std::uint64_t>(frames);
}

inline std::unique_ptr<platform::MidiIn> FakePortFactory::createIn(const std::string& clientName,
                                                                   std::string* errorText) {
    std::lock_guard guard(state->lock);
    state->clientNames.push_back(clientName);
    const int n = state->inputsCreated++;
    if (state->noSystem || (state->failInputsFrom >= 0 && n >= state->failInputsFrom)) {
        if (errorText) *errorText = "Fake MIDI: no MIDI system.";
        return nullptr;
    }
    auto in = std::make_unique<PieceInput>(system_.createIn());
    state->inputs.push_back(in.get());
    return in;
}
inline std::unique_ptr<platform::MidiOut> FakePortFactory::createOut(const std::string& clientName,
                                                                     std::string* errorText) {
    std::lock_guard guard(state->lock);
    state->clientNames.push_back(clientName);
    if (state->noSystem) {
        if (errorText) *errorText = "Fake MIDI: no MIDI system.";
        return nullptr;
    }
    return system_.createOut();
}

inline void HostTest::SetUp() {
    plugRecord() = &record;
    Alerts::instance().clear();
}
inline void HostTest::TearDown() {
    host.reset();
    plugRecord() = nullptr;
    Alerts::instance().clear();
}
inline std::unique_ptr<standalone::StandaloneMIDI> HostTest::makeHost(bool startClock) {
    auto factory = std::make_unique<FakePortFactory>(midi);
    ports = factory->state;
    standalone::StandaloneMIDI::Options options;
    options.ports = std::move(factory);
    options.startClock = startClock;
    return std::make_unique<standalone::StandaloneMIDI>(product, std::move(options));
}
inline void HostTest::start(bool startClock) {
    host = makeHost(startClock);
    ASSERT_EQ(host->init(), standalone::StartResult::Running);
}
inline void HostTest::setDataFolder(const std::string& folder) {
    auto store = platform::SettingsStore::fromEnvironment();
    ASSERT_TRUE(store.writeString(kKey, "Path", folder));
}
inline std::string HostTest::storedDefaults() const {
    std::string text;
    platform::SettingsStore::fromEnvironment().readString(platform::Hive::CurrentUser, kKey,
                                                          "defaultPorts", text);
    return text;
}
inline void HostTest::setStoredDefaults(const std::string& text) {
    auto store = platform::SettingsStore::fromEnvironment();
    ASSERT_TRUE(store.writeString(kKey, "defaultPorts", text));
}
inline void HostTest::advance(std::uint64_t ms) {
    for (std::uint64_t i = 0; i < ms; ++i) host->tick(++elapsed);
}

}  // namespace satest

namespace standalone {
inline void PrintTo(const PortListEntry& entry, std::ostream* out) {
    *out << '{' << entry.name << (entry.open ? ", open" : ", closed") << ", " << entry.index << '}';
}
}  // namespace standalone
