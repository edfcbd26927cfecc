// The rack plug-in object's SysEx receiver: Plug::receiveSysex runs the shared receiver with the
// rack's description, and Plug::ReceiverTarget is what the receiver changes: the model through
// the rack's dump parsers, the undo history and echo switch around an applied dump, the sender's
// handshake flags, the device's bank list and the alerts.

#include <cstring>

#include "core/Alerts.h"
#include "core/ValueCurve.h"
#include "device/InsertFX.h"
#include "device/Plug.h"
#include "device/PlugEd.h"
#include "device/RackBanks.h"
#include "device/RackDrumKitDump.h"
#include "device/RackPerformanceDump.h"
#include "device/RackSoundDump.h"
#include "device/RackSysex.h"
#include "device/RackSysexReceiver.h"
#include "device/SysexReceiver.h"

namespace tobrace {
namespace {

// The link flags of one object (the performance's parts or the sound's layers) in the model.
class ModelLinkFlags final : public ObjectLinkFlags {
public:
    ModelLinkFlags(std::vector<std::uint8_t>& parameters,
                   std::array<std::uint8_t, kNumLayers>& groups,
                   std::array<std::uint8_t, kNumLayers>* waveforms)
        : parameters_(parameters), groups_(groups), waveforms_(waveforms) {}

    bool parameterLinked(std::int32_t id) const override {
        return valid(id) && parameters_[static_cast<std::size_t>(id)] != 0;
    }
    void setParameterLinked(std::int32_t id, bool linked) override {
        if (valid(id)) parameters_[static_cast<std::size_t>(id)] = linked ? 1 : 0;
    }
    bool groupLinked(int index) const override {
        return index >= 0 && index < kNumLayers && groups_[static_cast<std::size_t>(index)] != 0;
    }
    void setGroupLinked(int index, bool linked) override {
        if (index >= 0 && index < kNumLayers) groups_[static_cast<std::size_t>(index)] = linked;
    }
    bool waveformLinked(int layer) const override {
        return waveforms_ && layer >= 0 && layer < kNumLayers &&
               (*waveforms_)[static_cast<std::size_t>(layer)] != 0;
    }
    void setWaveformLinked(int layer, bool linked) override {
        if (waveforms_ && layer >= 0 && layer < kNumLayers)
            (*waveforms_)[static_cast<std::size_t>(layer)] = linked;
    }

private:
    bool valid(std::int32_t id) const {
        return id >= 0 && static_cast<std::size_t>(id) < parameters_.size();
    }

    std::vector<std::uint8_t>& parameters_;
    std::array<std::uint8_t, kNumLayers>& groups_;
    std::array<std::uint8_t, kNumLayers>* waveforms_;
};

static_assert(kNumParts == kNumLayers, "part and layer link groups share one adapter");

}  // namespace

// ---- The receiver's view of the plug -----------------------------------------------------------

class Plug::ReceiverTarget final : public SysexReceiverTarget {
public:
    explicit ReceiverTarget(Plug& plug) : plug_(plug) {}

    void applySystemDump(const std::uint8_t* body, std::size_t size) override {
        parseSystemDump(body, size, plug_.receivedDumpSink());
    }
    void applyObjectDump(int kind, const std::uint8_t* body, std::size_t size, int x,
                         int y) override {
        plug_.applyReceivedDump(kind, body, size, x, y);
    }
    void applyLinks(int kind, std::string_view text) override {
        if (kind == kObjectSound)
            plug_.readSoundLinks(text);
        else
            plug_.readPerformanceLinks(text);
    }
    void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                int kind) override {
        applyRackReceivedParameter(address, value, width, kind, plug_,
                                   plug_.insertFXMapping(kind == kObjectSound),
                                   plug_.receivedDumpSink());
    }

    void openDumpUndoStep() override {
        plug_.beginUndoGroup();
        plug_.pushUndoEntry(UndoEntry::kDumpOpen, 0.0f);
    }
    void closeDumpUndoStep() override {
        plug_.closeUndoBracket(UndoEntry::kDumpOpen, UndoEntry::kDumpClose);
        plug_.endUndoGroup();
    }
    void clearUndoHistory() override { plug_.clearUndoHistory(); }
    void setEchoToDevice(bool on) override { plug_.echoToDevice = on; }
    void setApplyingDump(bool on) override { plug_.applyingDump = on; }
    void requestDumpReceivedRefresh() override {
        if (plug_.plugEd) plug_.plugEd->dumpReceivedRefresh.testAndSet();
    }

    std::optional<SoundDumpSummary> readSoundSlot(const std::uint8_t* body,
                                                  std::size_t size) override {
        return readSoundSummary(body, size);
    }
    std::optional<SoundDumpSummary> readDrumKitSlot(const std::uint8_t* body,
                                                    std::size_t size) override {
        return readDrumKitSummary(body, size);
    }
    std::optional<std::string> readPerformanceSlot(const std::uint8_t* body,
                                                   std::size_t size) override {
        return readPerformanceName(body, size);
    }

    bool useHandshake() override { return plug_.isUseHandshake(); }
    void releaseSender(bool wake) override {
        if (wake) {
            std::int32_t idle = 0;
            plug_.wakeFlag.compare_exchange_strong(idle, 1);
        }
        std::int32_t waiting = 1;
        plug_.handshakeWait.compare_exchange_strong(waiting, 0);
        // Through the wake lock, so a sender between its test of the flags and its wait hears it.
        { std::lock_guard pass(plug_.senderWakeLock); }
        plug_.senderWake.notify_all();
    }
    // The bank transfer engine joins here; until then no transfer is ever active.
    bool activeBankTransfer(SysexBankTransfer&) override { return false; }
    void advanceBankTransfer(bool) override {}

    bool syncEditorDumps() override { return plug_.isSyncEditorDumps(); }
    Banks* deviceBanks() override {
        return plug_.isScratchModel() ? nullptr : &Banks::instance(kBankProduct);
    }
    void deviceBanksChanged() override {
        plug_.requestEditorBankRefresh();
        plug_.markBanksChanged();
    }

    void alert(const char* text) override { Alerts::instance().add(kProductName, text); }

    // TEMPORARY: see receivedDumpSink below.
    class StandInSink final : public InsertFXValueSink {
    public:
        Plug* plug = nullptr;
        void setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) override {
            plug->PlugBase::setParameterFromRawValue(id, value, width);
        }
        void setNameValue(std::int32_t id, const char* name) override {
            char* buffer = nullptr;
            if (id == kPerformanceName) buffer = plug->perfNameBuf;
            if (id == kSoundName) buffer = plug->soundNameBuf;
            if (id == kDrumKitName) buffer = plug->kitNameBuf;
            if (id >= kLayer1Name && id < kLayer1Name + kNumLayers)
                buffer = plug->layerNameBufs[static_cast<std::size_t>(id - kLayer1Name)].data();
            if (buffer) vstCopyText(buffer, kNameLength + 1, name);
        }
        void setWaveformValue(std::int32_t id, DumpWaveform waveform) override {
            if (id < kLayer1Waveform || id >= kLayer1Waveform + kNumLayers) return;
            LayerWaveform& w = plug->layerWaveforms[static_cast<std::size_t>(id - kLayer1Waveform)];
            w.waveLo = waveform.waveLo;
            w.waveHi = waveform.waveHi;
            w.name = plug->findWaveName(w.waveLo, w.waveHi);
        }
        void setNormalizedValue(std::int32_t id, double normalized) override {
            plug->setParameterWithEdit(id, static_cast<float>(normalized), false);
        }
    };

private:
    Plug& plug_;
};

// ---- Receiving ---------------------------------------------------------------------------------

bool Plug::receiveSysex(const std::uint8_t* bytes, std::size_t count, int kindFilter,
                        Bank* targetBank, int programOverride) {
    if (bytes == nullptr || count == 0) return false;
    // One receiver per call: calls come from several threads (device input, file imports, the
    // bank store), and each brings its messages whole.
    ReceiverTarget target(*this);
    SysexReceiver receiver(rackSysexReceiverProduct(), target,
                           {kindFilter, targetBank, programOverride});
    return receiver.receive(bytes, count);
}

void Plug::receiveDefaultDumpFile(const std::uint8_t* bytes, std::size_t size, int kind) {
    receiveSysex(bytes, size, kind);
}

void Plug::dispatchReceivedDump(const std::uint8_t* body, std::size_t size, int type, int kind,
                                int y, int x) {
    if (body == nullptr || size == 0) return;
    ReceiverTarget target(*this);
    ::dispatchReceivedDump(target, body, size, type, kind, y, x);
}

void Plug::applyReceivedDump(int kind, const std::uint8_t* body, std::size_t size, int x, int y) {
    InsertFXValueSink& sink = receivedDumpSink();
    const auto set = [this](std::int32_t id, int plain) {
        setParameterPlain(id, static_cast<float>(plain), false);
    };
    switch (kind) {
        case kObjectSound: {
            ModelLinkFlags links(parameterLinks, layerLinkGroup, &layerWaveformLinks);
            if (parseSoundDump(body, size, sink, insertFXMapping(true), links, preservedBytes))
                set(kSoundDumpProg, x);
            set(kSoundDumpBank, y);
            break;
        }
        case kObjectPerformance: {
            ModelLinkFlags links(parameterLinks, partLinkGroup, nullptr);
            if (!parsePerformanceDump(body, size, *this, sink, insertFXMapping(false), links,
                                      preservedBytes))
                break;
            if (x < 127 && y < 127) {
                set(kPerfDumpProg, x % 32);
                set(kPerfDumpBank, x / 32 + 4 * y);
            } else {
                set(kPerfDumpUseBankProg, 0);  // the edit buffer
            }
            break;
        }
        case kObjectDrumKit:
            if (!parseDrumKitDump(body, size, 0, *this, sink, insertFXMapping(false))) break;
            if (y == 10 || x == 0) {
                set(kDrumKitDumpUseBankProg, 0);
            } else {
                set(kDrumKitDumpProg, x);
                set(kDrumKitDumpBank, y);
            }
            break;
        default:
            break;
    }
}

bool Plug::readPerformanceLinks(std::string_view text) {
    ModelLinkFlags links(parameterLinks, partLinkGroup, nullptr);
    return tobrace::readPerformanceLinks(text, links);
}

bool Plug::readSoundLinks(std::string_view text) {
    ModelLinkFlags links(parameterLinks, layerLinkGroup, &layerWaveformLinks);
    return tobrace::readSoundLinks(text, links);
}

// ---- TEMPORARY stand-ins -----------------------------------------------------------------------
// Until the model's own value sink and insert-effect mappings join the Plug, received values go
// through the base's plain setter and the names, waves and mappings come from the model's tables
// directly (no editor notification, no insert-effect bookkeeping).

namespace {

class StandInMapping final : public InsertFXParameterMapping {
public:
    int parameterCount(int algorithm) const override { return getInsertFXParamCount(algorithm); }
    std::span<const std::int8_t> parameterOrder(int algorithm) const override {
        return isInsertFXAlgorithm(algorithm)
                   ? insertFXAlgorithms()[static_cast<std::size_t>(algorithm)].order
                   : std::span<const std::int8_t>{};
    }
    std::string_view algorithmName(int algorithm) const override {
        return getInsertFXAlgorithmName(algorithm);
    }
    std::int32_t deviceValue(int algorithm, int parameter, double normalized) const override {
        const ParamInfo& row = rowOf(algorithm, parameter);
        return truncatePlain(
            valueCurveToPlain(row.kind, row.min, row.max, static_cast<float>(normalized)));
    }
    double normalizedValue(int algorithm, int parameter, std::uint32_t raw) const override {
        const ParamInfo& row = rowOf(algorithm, parameter);
        const std::int32_t plain =
            signExtendDumpValue(static_cast<std::int32_t>(raw), 2, row.min < 0.0f);
        return valueCurveToNormalized(row.kind, row.min, row.max, static_cast<float>(plain));
    }

private:
    static const ParamInfo& rowOf(int algorithm, int parameter) {
        const auto row = static_cast<std::size_t>(getInsertFXAlgorithmStart(algorithm) + parameter);
        return insertFXParamInfo()[row];
    }
};

}  // namespace

InsertFXValueSink& Plug::receivedDumpSink() {
    thread_local ReceiverTarget::StandInSink sink;
    sink.plug = this;
    return sink;
}

const InsertFXParameterMapping& Plug::insertFXMapping(bool) const {
    static const StandInMapping mapping;
    return mapping;
}

}  // namespace tobrace
