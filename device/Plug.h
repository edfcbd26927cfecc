#pragma once
// The rack product's plug-in object: the VST 2-style object that both host layers drive (the
// VST 3 wrapper and the standalone program) and, at the same time, the device model that
// mirrors the rack synthesizer's memory. One per plug-in instance.
//
// Construction builds the instance in a fixed order: the plug-in base with the rack's parameter
// table, the model's members, the process-wide texts and identifier names, the preferences store
// and the data folders, the editor, the JSON resources, the settings, the default dump files,
// the device registrations and last the instance timer. Destruction stops the SysEx sender
// first and then undoes the rest in reverse, so nothing that another thread can still reach is
// released before that thread is done with it.
//
// Pieces of the model that other parts of the program complete are marked "Completed by ..."
// below; until then they answer neutral values and do nothing.

#include <concurrentqueue.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "core/PlugBaseJSON.h"
#include "core/VstEventList.h"
#include "device/Banks.h"
#include "device/DataFolders.h"
#include "device/DumpInsertFX.h"
#include "device/DumpRecord.h"
#include "device/RackDumpMaps.h"
#include "device/RackParamIds.h"
#include "device/RackParamText.h"
#include "device/RackParams.h"
#include "device/SysexCodec.h"

class QorGlobalPreferences;

namespace tobrace {

class PlugEd;

// The waveform a layer plays: the two halves of its wave code and the wave's name. A new layer
// plays the grand piano (code 0x0D8C0000).
struct LayerWaveform {
    std::int32_t waveLo = 0;
    std::int32_t waveHi = 3468;
    std::string name = "GRAND PIANO";

    // The layer's waveform parameter value: waveLo | waveHi << 16.
    std::uint32_t code() const {
        return (static_cast<std::uint32_t>(waveLo) & 0xFFFFu) |
               ((static_cast<std::uint32_t>(waveHi) & 0xFFFFu) << 16);
    }
};

class Plug : public PlugBaseJSON, public RackTextModel, public DumpValueSource {
public:
    static constexpr const char* kVendorName = "Qorvane";
    static constexpr const char* kProductName = "Tobrace";
    static constexpr VstInt32 kVendorVersion = 102;
    static constexpr VstInt32 kUniqueId = fourCharCode('Q', 'T', 'B', 'X');
    // The maker's code of the vendor-specific queries, and the selectors it answers.
    static constexpr VstInt32 kMakerCode = fourCharCode('Z', 'K', 'A', 'U');
    // Every program holds the device parameters, then the performance and the sound
    // insert-effect blocks.
    static constexpr VstInt32 kNumProgramValues = kNumParams + 2 * kInsertFXBlockSize;
    // Object and layer names on the device.
    static constexpr std::size_t kNameLength = 16;
    static constexpr const char* kDefaultPerformanceFile = "DefaultPerformance.syx";
    static constexpr const char* kDefaultSoundFile = "DefaultSound.syx";
    // Dump kinds of the SysEx protocol.
    static constexpr int kSoundKind = 1;
    static constexpr int kPerformanceKind = 2;

    // The rack's folders below the user data folder.
    static const ProductFolderLayout& folderLayout();

    // A whole instance bound to the host callback (null: no host).
    explicit Plug(audioMasterCallback hostCallback);
    ~Plug() override;

    // ---- Host-facing answers -------------------------------------------------------------------
    bool getVendorString(char* text, std::size_t size) override;   // "Qorvane"
    bool getProductString(char* text, std::size_t size) override;  // "Tobrace"
    VstInt32 getVendorVersion() override;                          // 102
    // 1 for the maker's code with one of the selectors 'aftt', 'ctrl', 'mchc', 'mchn', 'pitc'
    // (the MIDI pseudo-parameters the VST 3 wrapper exposes), else 0.
    VstIntPtr vendorSpecific(VstInt32 code, VstIntPtr selector, void* ptr, float opt) override;
    // 1 for the MIDI and time-info capabilities the object has, else 0.
    VstInt32 canDo(const char* text) override;
    // Reads the settings again, then the base's resume (process level, MIDI wanted, change bits,
    // state change).
    void resume() override;

    // ---- Names and display texts ---------------------------------------------------------------
    void getParameterName(VstInt32 index, char* text, std::size_t size) override;
    // Device parameters through formatParameterValue with `arg` as the short-form switch;
    // control tags and insert-effect block ids through the rack's tag texts.
    void getParameterDisplayText(VstInt32 index, char* text, std::size_t size, VstInt32 arg,
                                 VstInt32 precision) override;
    void formatParameterValue(VstInt32 index, float normalized, char* text, std::size_t size,
                              VstInt32 arg, VstInt32 precision) override;
    using PlugBaseJSON::getProgramName;

    // ---- State hooks ---------------------------------------------------------------------------
    // The rack keeps no default-state file: the path is empty.
    const char* getDefaultStatePath() override;
    // The model tick, every 10 ms on the GUI thread (onModelTick).
    void onTimerTick() override;
    // Re-registers the instance when its SysEx device id changed. Concurrent calls collapse
    // into one later tick.
    void onStateChanged(bool firstChange) override;
    void processDoubleBody(double** inputs, double** outputs, VstInt32 sampleFrames,
                           double mix) override;
    void processBody(float** inputs, float** outputs, VstInt32 sampleFrames, float mix) override;

    // ---- The rack's own operations -------------------------------------------------------------
    // Full paths of the default dump files, found or chosen at construction ("" when the data
    // folder has no usable path).
    virtual const char* getDefaultPerformancePath();
    virtual const char* getDefaultSoundPath();
    // Copies the settings into the model (see the .cpp for the table) and lets the editor apply
    // its own.
    virtual void readPreferences();
    // Sets a reported initial delay back to 0 and tells the host.
    virtual void resetInitialDelay();

    void onModelTick();
    // The user data folder, preset folder and version values, and the first-run copy of the
    // factory presets.
    void setupPresetFolders();
    const ProductFolders& productFolders() const { return folders; }

    const char* getPerformanceName() const { return perfNameBuf; }
    const char* getSoundName() const { return soundNameBuf; }
    const char* getDrumKitName() const { return kitNameBuf; }
    const char* getLayerName(std::int32_t layer) const;
    // The layer's waveform (index taken modulo 16).
    const LayerWaveform& getLayerWaveform(std::int32_t layer) const;

    // The device id under which the instance is registered (0 after construction).
    std::int32_t getDeviceId() const { return deviceId.load(); }
    PlugEd* getPlugEd() const { return plugEd; }
    const cJSON* wavesTree() const { return waves.get(); }
    const cJSON* factoryBanksTree() const { return factoryBanks.get(); }
    // Name of the first wave of the waves tree with that code, "" when none.
    std::string findWaveName(std::int32_t waveLo, std::int32_t waveHi) const;

    // Settings copies.
    bool isParamLinkingUIOnly() const { return linkingUiOnly.load(); }
    bool isSyncEditorDumps() const { return syncEditorDumps.load(); }
    bool isUseHandshake() const { return useHandshake.load(); }
    bool isVexaMidiMapping() const { return vexaMidiMapping.load(); }
    // 0 "Ignore", 1 "Part Num", 2 "Part Chan".
    std::int32_t getPartParamCCChannelMode() const { return partParamCCChannel.load(); }
    bool isLayerParamCCChannelLayerNum() const { return layerParamCCChannelLayerNum.load(); }
    bool isKeepChannel() const { return keepChannel.load(); }

    // ---- Editor and bank requests --------------------------------------------------------------
    // Raises the banks-changed flag; the next tick passes it on to the other instances of the
    // device id.
    void markBanksChanged() { banksChanged.testAndSet(); }
    // Raises the bank-list refresh request of this instance's editor, when it has one.
    void requestEditorBankRefresh();

    // ---- SysEx sender --------------------------------------------------------------------------
    // Raises the wake flag (0 -> 1) and signals the sender. Any thread.
    void wakeSender();
    // Starts the sender thread unless it runs (the first opening of a device output port does
    // this). Stopping waits until the thread has finished; both are safe to repeat.
    void startSysexSender();
    void stopSysexSender();
    bool isSysexSenderRunning() const { return senderRunning.load(); }
    // One pass of send work: 0 nothing went out, 1 something went out, 2 something went out
    // that the device acknowledges. Completed by the transfer engine; until then it only keeps
    // two passes apart.
    int pumpSysexOutput();

    // ---- RackTextModel -------------------------------------------------------------------------
    float plainValueOf(std::int32_t id) const override;
    std::string layerName(std::int32_t layer) const override;
    std::string layerWaveName(std::int32_t layer) const override;
    std::string performanceName() const override { return perfNameBuf; }
    std::string soundName() const override { return soundNameBuf; }
    std::string drumKitName() const override { return kitNameBuf; }
    std::int32_t selectedLayer() const override;
    double sysexThrottleMs() const override { return throttleMs.load(); }
    std::int32_t liveControllerValue(std::int32_t tag) const override;
    // Factory banks from the factory-banks tree; user banks (1, 96-127) completed by the bank
    // store.
    std::string getProgramName(std::int32_t bank, std::int32_t program) const override;
    // Completed by the insert-effect tables: no names, plain 0, no texts until then.
    std::string insertFXParamName(std::int32_t algorithm, std::int32_t index) const override;
    float insertFXParamToPlain(std::int32_t algorithm, std::int32_t index,
                               float normalized) const override;
    void formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float plain,
                                  char* text, std::size_t size) const override;

    // ---- DumpValueSource (what the dump writers read) ------------------------------------------
    double plainValue(std::int32_t id) const override;
    double normalizedValue(std::int32_t id) const override;
    std::string_view nameValue(std::int32_t id) const override;
    DumpWaveform waveformValue(std::int32_t id) const override;

protected:
    // A scratch model (DummyPlug): the parameter model, names and JSON trees only. It opens no
    // editor or port, reads no settings, touches no folder, file or settings value, and joins
    // neither the device registry nor the instance timer.
    struct ScratchModel {};
    Plug(audioMasterCallback hostCallback, ScratchModel);

    bool isScratchModel() const { return scratch; }

    // Flags the tick services; raised from any thread.
    AtomicFlag deferredStateChange;  // onStateChanged was busy: run it again
    AtomicFlag transferFinished;     // a bank transfer ended or timed out
    AtomicFlag banksChanged;         // this instance changed the bank lists of its device id

private:
    Plug(audioMasterCallback hostCallback, bool scratchModel);

    void loadJsonResources();
    void loadDefaultDumpFiles();
    void clearAllLinks();

    // ---- Completed by other parts of the model -------------------------------------------------
    // Insert-effect tables: the two 801-row blocks and the algorithm starts.
    void initInsertFXBlocks();
    void releaseInsertFXBlocks();
    // Dump writers and the link container: append the model's dump or link message.
    void buildPerformanceDump(SysexBytes& out);
    void buildSoundDump(SysexBytes& out);
    void buildPerformanceLinksMessage(SysexBytes& out);
    void buildSoundLinksMessage(SysexBytes& out);
    // The SysEx receiver: applies a default dump file of `kind` as incoming SysEx.
    void receiveDefaultDumpFile(const std::uint8_t* bytes, std::size_t size, int kind);
    // MIDI map: clears its "active" flag; unlearns the higher of two controllers mapped to the
    // same column of `block` when a channel mode starts telling parts or layers apart.
    void deactivateMidiMap();
    void unlearnDuplicateColumnControllers(const ParamBlock& block);
    // Bank store: joining and leaving the device registry, moving to another device id (false
    // while the registry is busy), and the broadcasts of the tick (false: try again next tick).
    void joinDeviceRegistry();
    void leaveDeviceRegistry();
    bool registerDeviceId(std::int32_t id);
    bool broadcastTransferFinished();
    bool broadcastBanksChanged();
    std::string userBankProgramName(std::int32_t bank, std::int32_t program) const;

    void sysexSenderThread();

    const bool scratch;
    QorGlobalPreferences* prefs = nullptr;  // the product's store; null in a scratch model
    PlugEd* plugEd = nullptr;               // the editor (owned as the effect's editor)
    ProductFolders folders;

    // Links (3126 flags, 16 flags each for the groups).
    std::vector<std::uint8_t> parameterLinks;
    std::vector<std::uint8_t> relativeLinkTable;
    std::array<std::uint8_t, kNumParts> partLinkGroup{};
    std::array<std::uint8_t, kNumLayers> layerLinkGroup{};
    std::array<std::uint8_t, kNumLayers> layerWaveformLinks{};

    // Names: 16 characters and a terminating zero each.
    char perfNameBuf[kNameLength + 1] = {};
    char soundNameBuf[kNameLength + 1] = {};
    char kitNameBuf[kNameLength + 1] = {};
    std::array<std::array<char, kNameLength + 1>, kNumLayers> layerNameBufs{};
    std::array<LayerWaveform, kNumLayers> layerWaveforms;

    // Sending state: one dirty bit per device parameter (set from any thread without a lock),
    // the changed waveform of each layer, the model's echo switch and the state-restore flag.
    std::vector<std::atomic<std::uint64_t>> dirtyParams;
    std::array<std::atomic<std::uint8_t>, kNumLayers> waveformChanged{};
    std::atomic<bool> echoToDevice{true};
    std::atomic<bool> restoringState{false};
    std::atomic<bool> constructing{true};

    // Sender thread. The wake lock is held only around the check of the flags and the wait,
    // never while a pass runs, so a waker never waits for a pass and no wake-up is lost.
    std::atomic<std::int32_t> wakeFlag{0};
    std::atomic<std::int32_t> pumpBusy{0};
    std::mutex senderWakeLock;
    std::condition_variable senderWake;
    std::condition_variable portCheckDone;  // the process body's port watch signals it
    std::mutex senderControl;               // serialises starting and stopping
    bool senderRun = false;                 // guarded by senderWakeLock
    std::atomic<bool> senderRunning{false};
    std::thread senderThread;

    // Host event lists: SysEx for the host output, MIDI for the host output, pass-through.
    VstEventList sysexHostEvents;
    VstEventList midiHostEvents;
    VstEventList passThroughEvents;
    moodycamel::ConcurrentQueue<VstMidiEvent> midiOutQueue;
    moodycamel::ConcurrentQueue<std::vector<std::uint8_t>> sysexOutQueue;
    // Last value sent for kPitchBend, kModWheel, kCtrl1-kCtrl4 (pitch bend -10000 and the others
    // -1 until something was sent).
    std::array<std::atomic<std::int32_t>, 6> lastControllerSent{};

    // Device identity and the state-change guard.
    std::atomic<std::int32_t> deviceId{0};
    std::atomic<bool> inDeviceRegistry{false};
    std::atomic<bool> stateChangeRunning{false};

    // Settings copies (read on the sender, process and host threads).
    std::atomic<double> throttleMs{100.0};
    std::atomic<bool> syncEditorDumps{false};
    std::atomic<bool> linkingUiOnly{true};
    std::atomic<bool> useHandshake{false};
    std::atomic<bool> vexaMidiMapping{false};
    std::atomic<std::int32_t> partParamCCChannel{0};
    std::atomic<bool> layerParamCCChannelLayerNum{false};
    std::atomic<bool> keepChannel{false};

    // Data.
    JsonPtr waves;
    JsonPtr factoryBanks;
    std::string defaultPerformancePath;
    std::string defaultSoundPath;
    std::string defaultStatePath;  // stays empty: the rack keeps no default-state file
    PreservedDumpBytes preservedBytes;

    // ==== SysEx receiver (PlugReceive.cpp) ===================================================
public:
    // Reads device messages and link containers from `bytes` (any number, with stray bytes
    // between them; each call starts afresh). `kindFilter` -1 reads every kind; 0-3 only dumps
    // and containers of that kind (the System always passes), and 1 or 2 also the parameter
    // messages of insert-effect files, applied to the sound's or the performance's insert
    // effect. Dumps go into the model, or into `targetBank`'s slots when one is given (the
    // caller holds the bank store's busy mark); `programOverride` (0-127) replaces the X
    // address byte of every message. True when a device message reached its type byte.
    bool receiveSysex(const std::uint8_t* bytes, std::size_t count, int kindFilter = -1,
                      Bank* targetBank = nullptr, int programOverride = -1);
    // Applies one checked body as the receiver does (see dispatchReceivedDump in
    // SysexReceiver.h): types 2, 65, 67 of kinds 0-3 and link containers (type 100).
    void dispatchReceivedDump(const std::uint8_t* body, std::size_t size, int type, int kind,
                              int y, int x);
    // Applies the text of a received link container; false, changing nothing, when it is not
    // JSON.
    bool readPerformanceLinks(std::string_view text);
    bool readSoundLinks(std::string_view text);
    // True while a received Sound, Performance or Drum Kit is being applied.
    bool isApplyingDump() const { return applyingDump.load(); }

private:
    class ReceiverTarget;
    void applyReceivedDump(int kind, const std::uint8_t* body, std::size_t size, int x, int y);
    // What the dump parsers apply to. TEMPORARY stand-ins in PlugReceive.cpp until the model's
    // own value sink and insert-effect mappings join the Plug.
    InsertFXValueSink& receivedDumpSink();
    const InsertFXParameterMapping& insertFXMapping(bool sound) const;

    std::atomic<bool> applyingDump{false};
    // 1 while a sent message waits for the device's ACK or NAK (set by the sender).
    std::atomic<std::int32_t> handshakeWait{0};
    // ==== end of SysEx receiver ================================================================
};

}  // namespace tobrace
