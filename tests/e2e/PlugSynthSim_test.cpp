// The rack plug-in object against the simulated synthesizer over real MIDI ports: the plug's own
// device ports (the port layer's JACK backend on Linux, the multimedia API on Windows) are
// connected to the simulator's, and what the plug sends has to arrive in the device's memory, and
// the device's answers in the plug.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../rack/PlugTestModel.h"
#include "../rack/PlugTestSupport.h"
#include "SynthSimFixture.h"
#include "core/Alerts.h"
#include "core/PlugInstanceList.h"
#include "core/QorGlobalPreferences.h"
#include "device/DeviceEditor.h"
#include "device/DumpRecord.h"
#include "device/SysexCodec.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/RunLoop.h"
#include "rack/DummyPlug.h"
#include "rack/Plug.h"
#include "rack/RackBanks.h"
#include "rack/RackDumpMaps.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "support/DumpMessageBody.h"
#include "support/SimPorts.h"
#include "support/TestEnvironment.h"
#include "tools/synthsim/SynthSim.h"

namespace {

using namespace std::chrono_literals;
using namespace tobrace;
using plugtest::Alert;
using plugtest::preferences;
using plugtest::setPlain;
using plugtest::takeAlerts;
using synthsim::ReplyMode;
using synthsim::SynthSim;
using testsupport::uniqueSimName;

constexpr std::uint8_t kDeviceId = 0;  // a new plug's SysEx device id
// The fixture's ping: a parameter message for a field past the end of the edit buffer, which
// the device only files and acknowledges (an ACK that the plug ignores with "Use Handshake" off).
SysexBytes pingMessage() {
    SysexBytes message;
    appendParameterMessage(message, {0, kDeviceId}, {kObjectPerformance, 0x7F, 0x7F, 0, 0, 0}, 9999,
                           1, 1);
    return message;
}

// A plug that counts the device messages its input port brought, then lets the receiver have
// them as usual.
class CountingPlug : public Plug {
public:
    explicit CountingPlug(audioMasterCallback host) : Plug(host) {}
    ~CountingPlug() override { close(); }
    std::size_t receivedCount() const { return received_.load(); }

protected:
    bool receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size,
                            std::int32_t port) override {
        ++received_;
        return Plug::receiveDeviceSysex(bytes, size, port);
    }

private:
    std::atomic<std::size_t> received_{0};
};

class PlugSynthSimTest : public SynthSimFixture<plugtest::PlugTest, CountingPlug> {
protected:
    void SetUp() override {
        SynthSimFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        sim = std::make_unique<SynthSim>(uniqueSimName("qvsim"), kDeviceId);
        ASSERT_TRUE(sim->ok()) << sim->error();
        connectPlug();
    }
    // Makes the fixture's plug and connects its device ports to the simulator.
    void connectPlug() {
        plug = std::make_unique<CountingPlug>(&testsupport::FakeHost::callback);
        selectSimulatorPorts();
        if (HasFatalFailure()) return;

        // A connection carries only from a later period on: ping until a message and the
        // device's acknowledgement have both come through. An answer that is not back after a
        // second never comes.
        const SysexBytes ping = pingMessage();
        bool carries = false;
        for (int attempt = 0; attempt < 20 && !carries; ++attempt) {
            const std::size_t received = plug->receivedCount();
            ASSERT_TRUE(plug->getMidiOut()->sendMessage(ping.data(), ping.size()));
            carries = waitFor([&] { return plug->receivedCount() > received; }, 1s);
        }
        ASSERT_TRUE(carries) << "the connections never carried";
        EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
    }
    // The device's System record with byte `at` set to `value`.
    SysexBytes systemWith(std::size_t at, std::uint8_t value) {
        SysexBytes body = *sim->device().object(synthsim::kSystemAddress);
        body.at(at) = value;
        return body;
    }

    // A record body the way the plug's own writers make it, from a scratch model that carries
    // `name` under the name tag.
    static SysexBytes scratchBody(std::int32_t nameTag, const char* name) {
        DummyPlug scratch;
        scratch.setNameValue(nameTag, name);
        SysexBytes message;
        switch (nameTag) {
            case kSoundName:
                scratch.buildSoundDump(message);
                break;
            case kPerformanceName:
                scratch.buildPerformanceDump(message);
                break;
            default:
                // A kit of its own bank and program carries its name (the performance's kit
                // would carry the fixed one).
                scratch.setParameterPlain(kDrumKitDumpUseBankProg, 1, false);
                scratch.setParameterPlain(kDrumKitDumpBank, 11, false);
                scratch.setParameterPlain(kDrumKitDumpProg, 4, false);
                scratch.buildDrumKitDump(message);
                break;
        }
        SysexBytes body = testsupport::bodyOfDump(message);
        EXPECT_FALSE(body.empty()) << "the scratch dump does not parse";
        return body;
    }
    // The whole dump message of a body, addressed to `address`.
    static SysexBytes dumpMessage(SysexAddress address, const SysexBytes& body) {
        SysexBytes message;
        appendDumpMessage(message, {0, kDeviceId}, address, body.data(), body.size());
        return message;
    }
};

// An edit of a System parameter reaches the device as its System record (the plug sends the
// whole System); an edit of a part parameter as a parameter message, which the device keeps in
// its parameter memory and writes into the performance edit buffer.
TEST_F(PlugSynthSimTest, AnEditOnThePlugArrivesInTheDevicesMemory) {
    // The fine tune's byte of the System record, from the fine-tune table.
    for (const auto& [cents, stored] : {std::pair{20.0f, 52}, std::pair{-20.0f, 256 - 52}}) {
        SCOPED_TRACE(testing::Message() << "fine tune " << cents);
        setPlain(*plug, kSysFineTune, cents);
        EXPECT_TRUE(waitFor([&, stored = stored] {
            const auto system = sim->device().object(synthsim::kSystemAddress);
            return system && system->size() > 10 && system->at(10) == stored;
        })) << "the device's System never got the edit";
    }

    setPlain(*plug, kPart1Vol, 90);
    // Where the device files it: the target bytes and field address of the plug's message.
    SysexBytes message;
    ASSERT_TRUE(plug->buildMessage(message, kSysexParameter, -1, 127, 127, kPart1Vol));
    ASSERT_GT(message.size(), 12u + 5u);
    SysexTarget target;
    std::copy(message.begin() + 6, message.begin() + 12, target.begin());
    const std::uint32_t address = unpackWord(message.data() + 12);
    EXPECT_TRUE(waitFor([&] {
        const auto value = sim->device().parameter(target, address);
        return value && value->bytes == SysexBytes{90};
    })) << "the device's parameter memory never got the edit";
    EXPECT_TRUE(sim->device().parameter(target, address)->inRecord)
        << "the volume is not in the edit buffer";
    EXPECT_TRUE(takeAlerts().empty());
}

// Every edit a musician can make reaches the device as the message the device's tables give
// for it: each device parameter, name and waveform is changed once, and the device must have
// received, for each, the parameter message of its field (target bytes, address, width, value)
// or, for a System parameter, the whole System record holding the value. Layer fields are sent
// for all 16 layers of the sound; the performance's insert effect plays the algorithm with the
// most parameters. The sound's insert effect has no message of its own: the device takes it
// with the whole sound.
TEST_F(PlugSynthSimTest, EveryEditReachesTheDeviceAsItsMessage) {
    ReceivedMessages received;
    received.listen(*sim);
    const SysexHeader header{0, kDeviceId};
    const auto integer = [&](std::int32_t id) {
        return static_cast<std::int32_t>(plug->getParameterPlain(id));
    };
    const std::uint8_t soundBank = static_cast<std::uint8_t>(integer(kSoundDumpBank));
    const std::uint8_t soundProgram = static_cast<std::uint8_t>(integer(kSoundDumpProg));
    const SysexTarget performance{2, 0x7F, 0x7F, 0, 0, 0};
    const SysexTarget soundCommon{1, soundProgram, soundBank, 1, 0, 0};
    const auto layerTarget = [&](int n) {
        return SysexTarget{1, soundProgram, soundBank, 2, static_cast<std::uint8_t>(n), 0};
    };

    // EQ~Chorus~DDL: its device code, its first parameter and where the device keeps each of
    // its 32 parameters.
    constexpr int kAlgorithm = 39;
    constexpr std::int64_t kAlgorithmCode = (17 << 16) | 0;
    constexpr std::int32_t kFirstParam = kIFXAlgo1Param1 + 769;
    std::vector<int> slotOf = {0, 2, 3, 6, 7, 8, 9, 10, 11, 4, 5, 1, 31};
    for (int slot = 12; slot <= 30; ++slot) slotOf.push_back(slot);
    ASSERT_EQ(slotOf.size(), 32u);

    // The whole sound, once it has 16 layers, and the algorithm come first: the layer fields
    // and the algorithm parameters are read through them.
    setPlain(*plug, kSoundNumLayers, 16);
    ASSERT_TRUE(waitFor([&] {
        const auto body = sim->device().object({kObjectSound, soundProgram, soundBank});
        return body && body->size() == synthsim::kSoundFixedSize + 16 * kLayerRecordSize;
    })) << "the 16-layer sound never arrived";
    std::vector<std::string> what;
    const auto expectMessage = [&](const SysexBytes& message, std::string name) {
        received.expect(message);
        what.push_back(std::move(name));
    };
    const auto expect = [&](const SysexTarget& target, std::int32_t address, int width,
                            std::int64_t value, std::string name) {
        SysexBytes message;
        appendParameterMessage(message, header, target, address, width, value);
        expectMessage(message, std::move(name));
    };
    setPlain(*plug, kFXInsertFXAlgo, kAlgorithm);
    expect(performance, 830, 4, kAlgorithmCode, "kFXInsertFXAlgo");
    ASSERT_TRUE(waitFor([&] { return received.allArrived(); })) << "the algorithm never arrived";

    const auto insertFXField = [&](std::int32_t id) {
        const DumpMapEntry* entry = performanceFXParamMap.find(id);
        ASSERT_NE(entry, nullptr) << id;
        const std::string name = std::to_string(id);
        switch (entry->conversion) {
            case DumpConversion::SlotOrder:
                expect(performance, entry->field.offset, 1, slotOf.at(integer(id)), name);
                break;
            case DumpConversion::DestinationRange: {
                const std::int32_t destination = kFirstParam + integer(kFXModDest);
                const float value = plug->normalizedToPlain(destination, plug->getParameter(id));
                expect(performance, entry->field.offset, 2, static_cast<std::int32_t>(value), name);
                break;
            }
            case DumpConversion::AlgorithmParameter: {
                const int k = id - kFXInsertFXParam1;
                const float value =
                    plug->normalizedToPlain(kFirstParam + k, plug->getParameter(id));
                expect(performance, 850 + 2 * slotOf.at(static_cast<std::size_t>(k)), 2,
                       static_cast<std::int32_t>(value), name);
                break;
            }
            default:
                expect(performance, entry->field.offset, entry->field.width,
                       dumpRawFromPlain(entry->conversion, integer(id)), name);
                break;
        }
    };
    // A field of a repeated record (`first` the first id of the instance, `stride` its size);
    // the bits of a shared byte all come from the model.
    const auto recordField = [&](const SysexTarget& target, const DumpRecordMap& map,
                                 std::int32_t key, std::int32_t id, std::int32_t shift,
                                 std::int32_t first, std::int32_t stride) {
        const DumpMapEntry* entry = map.find(key);
        ASSERT_NE(entry, nullptr) << id;
        std::int64_t value = 0;
        if (entry->conversion == DumpConversion::Bit) {
            for (std::int32_t other = first; other < first + stride; ++other) {
                const DumpMapEntry* shared = map.find(key - id + other);
                if (shared && shared->field.offset == entry->field.offset &&
                    shared->conversion == DumpConversion::Bit && plug->getParameter(other) != 0)
                    value |= 1 << shared->bit;
            }
        } else if (entry->conversion == DumpConversion::TriggerMode) {
            value = plug->getParameter(id) != 0 ? 0x90 : 0x80;
        } else {
            value = dumpRawFromPlain(entry->conversion, integer(id));
        }
        expect(target, entry->field.offset + shift, entry->field.width, value, std::to_string(id));
    };

    // Each parameter from one end of its range to the other.
    const auto change = [&](std::int32_t id) {
        setPlain(*plug, id,
                 plug->normalizedToPlain(id, plug->getParameter(id) < 0.5f ? 1.0f : 0.0f));
    };
    std::vector<std::int32_t> systemEdits;
    std::vector<std::function<void()>> later;
    for (std::int32_t id = 0; id < kNumParams; ++id) {
        // The layer count went above; the algorithm too. The device id would move the plug to
        // another device; the dump selectors and the keyboard channel are the editor's own. The
        // sound's insert effect but its program FX bus, and the kit's category, have no message.
        if (id == kSoundNumLayers || id == kFXInsertFXAlgo || id == kSysSysexID ||
            (id >= kSFXModSource && id <= kSFXInsertFXParam32 && id != kSFXProgFXBus) ||
            id >= kPerfDumpBank)
            continue;
        change(id);
        // Each message is built from the values as they stand once every edit is made.
        later.push_back([&, id] {
            if (id <= kSysAuxToMain) {
                systemEdits.push_back(id);
            } else if (kPartParams.contains(id)) {
                const int p = kPartParams.indexOf(id);
                recordField(performance, partParamMap, kPartParams.firstGroupIdOf(id), id,
                            static_cast<std::int32_t>(kPartRecordOffset + kPartRecordSize * p),
                            kPart1MIDIChan + 50 * p, 50);
            } else if (kDrumKeyParams.contains(id)) {
                const int k = kDrumKeyParams.indexOf(id);
                recordField(
                    performance, drumKeyParamMap, kDrumKeyParams.firstGroupIdOf(id), id,
                    static_cast<std::int32_t>(kDrumKeyRecordOffset + kDrumKeyRecordSize * k), id,
                    1);
            } else if (id == kFXInsertCtrlPart) {
                recordField(performance, performanceCommonParamMap, id, id, 0, id, 1);
            } else if (id >= kFXModSource && id <= kFXReverbDef) {
                insertFXField(id);
            } else if ((id >= kSoundPitchTable && id <= kSoundFinderCat) || id == kSFXProgFXBus) {
                recordField(soundCommon, soundCommonParamMap, id, id, 0, id, 1);
            } else if (kLayerParams.contains(id)) {
                const int n = kLayerParams.indexOf(id);
                recordField(layerTarget(n), layerParamMap, kLayerParams.firstGroupIdOf(id), id, 0,
                            kLayer1UseLayer + 112 * n, 112);
            } else {
                ADD_FAILURE() << "no rule for " << id;
            }
        });
    }
    // The names of the performance, the sound and its layers, and the layers' waveforms.
    const auto name = [&](std::int32_t tag, const SysexTarget& target, const DumpRecordMap& map,
                          std::int32_t key, const std::string& text) {
        plug->setNameValue(tag, text.c_str());
        plug->markNameChanged(tag);
        SysexBytes message;
        appendNameParameterMessage(message, header, target, map.field(key)->offset, text);
        expectMessage(message, text);
    };
    name(kPerformanceName, performance, performanceCommonParamMap, kPerformanceName, "EVERY PERF");
    name(kSoundName, soundCommon, soundCommonParamMap, kSoundName, "EVERY SOUND");
    for (int n = 0; n < 16; ++n) {
        name(kLayer1Name + n, layerTarget(n), layerParamMap, kLayer1Name,
             "LAYER " + std::to_string(n + 1));
        // Wave 5 of set 0x0102: the wave most significant byte first, then the set least
        // significant byte first.
        plug->setLayerWaveform(n, 5 + n, 0x0102, "");
        expect(layerTarget(n), layerParamMap.field(kLayer1Waveform)->offset, 4,
               ((5 + n) << 16) | 0x0201, "waveform " + std::to_string(n + 1));
    }

    for (const auto& expectation : later) expectation();
    EXPECT_TRUE(waitFor([&] { return received.allArrived(); }, 120s)) << "not every edit arrived";
    for (const std::size_t i : received.missing())
        ADD_FAILURE() << "no message, or another message, for " << what[i];

    // The System goes as the whole record each time; the last one holds every value.
    const SysexBytes system = *sim->device().object(synthsim::kSystemAddress);
    for (const std::int32_t id : systemEdits) {
        const DumpMapEntry* entry = systemParamMap.find(id);
        ASSERT_NE(entry, nullptr) << id;
        const auto at = static_cast<std::size_t>(entry->field.offset);
        if (entry->conversion == DumpConversion::Bit) {
            EXPECT_EQ((system.at(at) >> entry->bit) & 1, plug->getParameter(id) != 0 ? 1 : 0) << id;
        } else {
            std::int64_t stored = 0;
            for (int b = 0; b < entry->field.width; ++b) stored = (stored << 8) | system.at(at + b);
            const std::int64_t mask = (std::int64_t{1} << (8 * entry->field.width)) - 1;
            EXPECT_EQ(stored, dumpRawFromPlain(entry->conversion, integer(id)) & mask) << id;
        }
    }
    sim->setListener(nullptr);
    EXPECT_EQ(takeAlerts(), std::vector<Alert>{});
}

// A System dump request fills the plug with the device's System values.
TEST_F(PlugSynthSimTest, ASystemRequestFillsThePlugWithTheDevicesSystem) {
    ASSERT_NE(plug->getParameterPlain(kSysFineTune), -20.0f);
    sim->device().storeObject(synthsim::kSystemAddress, systemWith(10, 256 - 52));  // -20 cents
    plug->requestSystemDump();
    EXPECT_TRUE(waitFor([&] { return plug->getParameterPlain(kSysFineTune) == -20.0f; }))
        << "the System never reached the plug; fine tune is "
        << plug->getParameterPlain(kSysFineTune);
    EXPECT_TRUE(takeAlerts().empty());
}

// A request the device never answers is given up after its time-out with the product's alert;
// the plug goes on working and the next request is answered.
TEST_F(PlugSynthSimTest, AnUnansweredSystemRequestTimesOutAndThePlugStaysUsable) {
    sim->device().setReplyMode(ReplyMode::Silent);
    sim->device().setAck(false);
    const std::size_t handled = sim->handledCount();
    plug->requestSystemDump();
    ASSERT_TRUE(sim->waitForHandled(handled + 1, 10s)) << "the request never reached the device";
    // The request's time is noted just after it went out: move the clock on until its time-out
    // has passed, whenever that was.
    const bool alerted = waitFor([&] {
        clock.advance(SysexSender::kDumpReplyTimeoutMs + 1);
        plug->sysexSender().recheckTime();
        return Alerts::instance().pendingCount() > 0;
    });
    ASSERT_TRUE(alerted) << "no time-out";
    EXPECT_EQ(
        takeAlerts(),
        (std::vector<Alert>{{"Tobrace", "Timeout receiving sysex data, dump request cancelled"}}));

    // Still usable: the device answers again, and the next request is answered.
    sim->device().setReplyMode(ReplyMode::Answer);
    sim->device().setAck(true);
    sim->device().storeObject(synthsim::kSystemAddress, systemWith(10, 52));  // +20 cents
    plug->requestSystemDump();
    EXPECT_TRUE(waitFor([&] { return plug->getParameterPlain(kSysFineTune) == 20.0f; }));
    clock.advance(2 * SysexSender::kDumpReplyTimeoutMs);
    plug->sysexSender().recheckTime();
    waitFor([] { return false; }, 200ms);
    EXPECT_TRUE(takeAlerts().empty()) << "an answered request must not time out";
}

// A request the device rejects ends with the rejection's alert alone: its time-out, long past,
// adds no second one.
TEST_F(PlugSynthSimTest, ARejectedSystemRequestEndsWithTheRejectionAlone) {
    sim->device().setReplyMode(ReplyMode::Reject);
    plug->requestSystemDump();
    ASSERT_TRUE(waitFor([] { return Alerts::instance().pendingCount() > 0; }))
        << "the rejection never came";
    for (int i = 0; i < 3; ++i) {
        clock.advance(SysexSender::kDumpReplyTimeoutMs + 1);
        plug->sysexSender().recheckTime();
    }
    // The sender looks at the time on its own thread: give it the chance to alert wrongly.
    waitFor([] { return Alerts::instance().pendingCount() > 1; }, 500ms);
    EXPECT_EQ(takeAlerts(),
              (std::vector<Alert>{{"Tobrace", "Error: hardware rejected SysEx message."}}));
}

// Requests of a Sound, a Performance and a Drum Kit at the addresses the plug's dump selectors
// name fill the plug with the device's objects.
TEST_F(PlugSynthSimTest, ObjectRequestsFillThePlugWithTheDevicesObjects) {
    struct Case {
        int kind;
        std::int32_t nameTag;
        const char* name;
        int bank, program;
        std::int32_t useBankProg, bankId, programId;  // useBankProg -1: the sound has none
        void (Plug::*request)();
        const char* (Plug::*shownName)() const;
    };
    const Case cases[] = {
        {kObjectSound, kSoundName, "DEVICE SOUND", 2, 5, -1, kSoundDumpBank, kSoundDumpProg,
         &Plug::requestSoundDump, &Plug::getSoundName},
        {kObjectPerformance, kPerformanceName, "DEVICE PERF", 5, 3, kPerfDumpUseBankProg,
         kPerfDumpBank, kPerfDumpProg, &Plug::requestPerformanceDump, &Plug::getPerformanceName},
        {kObjectDrumKit, kDrumKitName, "DEVICE KIT", 11, 4, kDrumKitDumpUseBankProg,
         kDrumKitDumpBank, kDrumKitDumpProg, &Plug::requestDrumKitDump, &Plug::getDrumKitName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim->device().storeObject(objectAddress(c.kind, c.bank, c.program),
                                  scratchBody(c.nameTag, c.name));
        if (c.useBankProg >= 0) setPlain(*plug, c.useBankProg, 1);
        setPlain(*plug, c.bankId, static_cast<float>(c.bank));
        setPlain(*plug, c.programId, static_cast<float>(c.program));
        ((*plug).*c.request)();
        EXPECT_TRUE(waitFor([&] { return std::string(((*plug).*c.shownName)()) == c.name; }))
            << "the object never came; the plug shows " << ((*plug).*c.shownName)();
        EXPECT_EQ(plug->getParameterPlain(c.bankId), static_cast<float>(c.bank));
        EXPECT_EQ(plug->getParameterPlain(c.programId), static_cast<float>(c.program));
    }
    EXPECT_TRUE(takeAlerts().empty());
}

// A whole bank goes both ways, with and without the handshake: a request fills the slots it
// names (a slot the device reports missing is emptied), and a send writes the stored slots into
// the device and empties the device's slot where the bank has none.
TEST_F(PlugSynthSimTest, BankTransfersGoBothWaysWithAndWithoutHandshake) {
    Banks& banks = Banks::instance(kBankProduct);
    const BankListPtr list = banks.getList(kDeviceId);
    ASSERT_TRUE(list && !list->empty());
    Bank& bank = list->front();
    const auto number = static_cast<std::uint8_t>(bank.number);
    const SysexBytes devicePerformance = scratchBody(kPerformanceName, "DEVICE PERF");
    // Changes slots the way the bank manager does: holding the store.
    const auto editSlots = [&](const std::function<void()>& edit) {
        while (!banks.tryLock()) std::this_thread::sleep_for(1ms);
        edit();
        banks.unlock();
    };

    for (const bool handshake : {false, true}) {
        SCOPED_TRACE(handshake ? "with handshake" : "without handshake");
        setHandshake(handshake);
        ASSERT_EQ(plug->sysexSender().handshake(), handshake);

        // The device holds sounds in slots 10, 11 and 13 and a performance in slot 4; its slot
        // 12 is empty, the librarian's is not.
        for (const int slot : {10, 11, 13}) {
            const std::string name = "DEVICE " + std::to_string(slot);
            sim->device().storeObject({kObjectSound, static_cast<std::uint8_t>(slot), number},
                                      scratchBody(kSoundName, name.c_str()));
        }
        sim->device().eraseObject({kObjectSound, 12, number});
        sim->device().storeObject(objectAddress(kObjectPerformance, number, 4), devicePerformance);
        editSlots([&] {
            bank.sounds[12].name = "STALE";
            bank.sounds[12].data =
                dumpMessage({kObjectSound, 12, number}, scratchBody(kSoundName, "STALE"));
        });

        auto receive = std::make_unique<BankUpdateRequest>();
        receive->bank = number;
        receive->sounds = {10, 11, 12, 13};
        receive->performances = {4};
        receive->emptyAsCommand = true;
        ASSERT_TRUE(runBankTransfer(std::move(receive), 5)) << "the bank request never ended";
        for (const int slot : {10, 11, 13}) {
            EXPECT_EQ(bank.sounds[static_cast<std::size_t>(slot)].name,
                      "DEVICE " + std::to_string(slot));
            EXPECT_EQ(bank.sounds[static_cast<std::size_t>(slot)].data,
                      dumpMessage({kObjectSound, static_cast<std::uint8_t>(slot), number},
                                  *sim->device().object(
                                      {kObjectSound, static_cast<std::uint8_t>(slot), number})));
        }
        EXPECT_TRUE(bank.sounds[12].data.empty()) << "the missing slot was kept";
        EXPECT_EQ(bank.performances[4].name, "DEVICE PERF");
        EXPECT_TRUE(takeAlerts().empty());

        // The other way: slots 20 and 21 hold sounds, slot 22 is empty and the device's is not.
        const SysexBytes sound20 = scratchBody(kSoundName, "LIBRARIAN 20");
        const SysexBytes sound21 = scratchBody(kSoundName, "LIBRARIAN 21");
        editSlots([&] {
            bank.sounds[20].data = dumpMessage({kObjectSound, 20, number}, sound20);
            bank.sounds[21].data = dumpMessage({kObjectSound, 21, number}, sound21);
            bank.sounds[22].clear();
        });
        sim->device().storeObject({kObjectSound, 22, number}, sound20);
        sim->device().eraseObject(objectAddress(kObjectPerformance, number, 4));

        auto send = std::make_unique<BankUpdateRequest>();
        send->bank = number;
        send->sounds = {20, 21, 22};
        send->performances = {4};
        send->send = true;
        send->emptyAsCommand = true;
        ASSERT_TRUE(runBankTransfer(std::move(send), 4)) << "the bank send never ended";
        EXPECT_EQ(sim->device().object({kObjectSound, 20, number}), sound20);
        EXPECT_EQ(sim->device().object({kObjectSound, 21, number}), sound21);
        EXPECT_FALSE(sim->device().object({kObjectSound, 22, number}))
            << "the empty slot was not emptied on the device";
        EXPECT_EQ(sim->device().object(objectAddress(kObjectPerformance, number, 4)),
                  devicePerformance);
        EXPECT_TRUE(takeAlerts().empty());
    }
}

// The plug's state saved by the host and loaded into a new instance asks the device for its
// System, Performance edit buffer and the saved Sound, as the "On Load" settings say: on the
// first load only.
TEST_F(PlugSynthSimTest, AStateLoadedIntoANewInstanceSendsTheOnLoadRequests) {
    for (const char* name : {"Send Sys Params On Load", "Send Perf On Load", "Send Sound On Load"})
        preferences().setString(name, "On");
    setPlain(*plug, kSoundDumpBank, 2);
    setPlain(*plug, kSoundDumpProg, 6);
    setPlain(*plug, kPerfDumpUseBankProg, 0);
    setPlain(*plug, kSysFineTune, 20.0f);
    // The edits reach the device first (the System as a whole), so they cannot overwrite what
    // the device is given below.
    ASSERT_TRUE(
        waitFor([&] { return sim->device().object(synthsim::kSystemAddress)->at(10) == 52; }));
    void* data = nullptr;
    const VstInt32 size = plug->getChunk(&data, false);
    ASSERT_GT(size, 0);
    const std::vector<std::uint8_t> chunk(static_cast<const std::uint8_t*>(data),
                                          static_cast<const std::uint8_t*>(data) + size);

    // What the device holds meanwhile.
    sim->device().storeObject(synthsim::kSystemAddress, systemWith(10, 256 - 52));  // -20 cents
    sim->device().storeObject(synthsim::kEditBufferAddress,
                              scratchBody(kPerformanceName, "DEVICE PERF"));
    sim->device().storeObject({kObjectSound, 6, 2}, scratchBody(kSoundName, "DEVICE SOUND"));

    std::atomic<int> requests{0};
    sim->setListener([&](const SysexBytes& message, synthsim::Outcome, const auto&) {
        if (message.size() > 5 && message[5] == kSysexRequest) ++requests;
    });
    plug.reset();
    connectPlug();
    EXPECT_EQ(requests.load(), 0) << "a new instance asked the device before any state";

    std::vector<std::uint8_t> copy = chunk;
    plug->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false);
    EXPECT_TRUE(waitFor([&] {
        return plug->getParameterPlain(kSysFineTune) == -20.0f &&
               std::string(plug->getPerformanceName()) == "DEVICE PERF" &&
               std::string(plug->getSoundName()) == "DEVICE SOUND";
    })) << "the device's objects never came: fine tune "
        << plug->getParameterPlain(kSysFineTune) << ", performance " << plug->getPerformanceName()
        << ", sound " << plug->getSoundName();
    EXPECT_EQ(requests.load(), 3);

    // A second load is the host's, not the project's: no requests.
    copy = chunk;
    plug->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), false);
    waitFor([] { return false; }, 300ms);
    EXPECT_EQ(requests.load(), 3);
    EXPECT_EQ(plug->getParameterPlain(kSysFineTune), 20.0f);
    sim->setListener(nullptr);
    EXPECT_TRUE(takeAlerts().empty());
}

}  // namespace
