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

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "core/VstEventList.h"
#include "device/Banks.h"
#include "device/DataFolders.h"
#include "device/DeviceMidiPorts.h"
#include "device/DevicePlug.h"
#include "device/DeviceSenderSteps.h"
#include "device/DumpInsertFX.h"
#include "device/DumpRecord.h"
#include "device/InsertFXBlockMapping.h"
#include "device/InsertFXBlocks.h"
#include "device/LayerWaveform.h"
#include "device/LinkSysexContainer.h"
#include "device/SysexCodec.h"
#include "device/SysexSender.h"
#include "device/WaveCodeTokens.h"
#include "rack/RackDumpMaps.h"
#include "rack/RackInsertFX.h"
#include "rack/RackParamIds.h"
#include "rack/RackParamText.h"
#include "rack/RackParams.h"

class DeviceEditor;
class QorGlobalPreferences;

namespace tobrace {

class Plug : public DevicePlug, public RackTextModel {
public:
    static constexpr const char* kVendorName = "Qorvane";
    static constexpr const char* kProductName = "Tobrace";
    static constexpr VstInt32 kVendorVersion = 102;
    static constexpr VstInt32 kUniqueId = fourCharCode('Q', 'T', 'B', 'X');
    // Every program holds the device parameters, then the performance and the sound
    // insert-effect blocks.
    static constexpr VstInt32 kNumProgramValues = kRackProgramValues;
    static constexpr const char* kDefaultPerformanceFile = "DefaultPerformance.syx";
    static constexpr const char* kDefaultSoundFile = "DefaultSound.syx";

    // The rack's folders below the user data folder.
    static const ProductFolderLayout& folderLayout();
    // What the shared device model mechanics know of the rack.
    static const DeviceModelProduct& rackModelProduct();

    // A whole instance bound to the host callback (null: no host).
    explicit Plug(audioMasterCallback hostCallback);
    ~Plug() override;

    // ---- Host-facing answers -------------------------------------------------------------------
    bool getVendorString(char* text, std::size_t size) override;   // "Qorvane"
    bool getProductString(char* text, std::size_t size) override;  // "Tobrace"
    VstInt32 getVendorVersion() override;                          // 102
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

    // ---- The rack's own operations -------------------------------------------------------------
    // Full paths of the default dump files, found or chosen at construction ("" when the data
    // folder has no usable path).
    virtual const char* getDefaultPerformancePath();
    virtual const char* getDefaultSoundPath();
    // Copies the settings into the model (see the .cpp for the table) and lets the editor apply
    // its own.
    void readPreferences() override;
    // Sets a reported initial delay back to 0 and tells the host.
    virtual void resetInitialDelay();

    void onModelTick();
    // The user data folder, preset folder and version values, and the first-run copy of the
    // factory presets.
    void setupPresetFolders();

    const char* getPerformanceName() const { return nameOf(kPerformanceName); }
    const char* getSoundName() const { return nameOf(kSoundName); }
    const char* getDrumKitName() const { return nameOf(kDrumKitName); }
    const char* getLayerName(std::int32_t layer) const;

    // Settings copies (the shared ones are DevicePlug's).
    bool isVexaMidiMapping() const { return vexaMidiMapping.load(); }
    // 0 "Ignore", 1 "Part Num", 2 "Part Chan".
    std::int32_t getPartParamCCChannelMode() const { return partParamCCChannel.load(); }

    // ---- Editor and bank requests --------------------------------------------------------------
    // ---- The device's bank store (PlugBanks.cpp) ----
    void setDumpInProgress(float value) override;
    void receiveSysexIntoBank(const std::uint8_t* bytes, std::size_t size, Bank& target) override;

    // (The SysEx sender's thread controls are DevicePlug's.)

    // ---- RackTextModel -------------------------------------------------------------------------
    float plainValueOf(std::int32_t id) const override;
    std::string layerName(std::int32_t layer) const override;
    std::string layerWaveName(std::int32_t layer) const override;
    std::string performanceName() const override { return getPerformanceName(); }
    std::string soundName() const override { return getSoundName(); }
    std::string drumKitName() const override { return getDrumKitName(); }
    std::int32_t selectedLayer() const override;
    double sysexThrottleMs() const override { return throttleMs.load(); }
    std::int32_t liveControllerValue(std::int32_t tag) const override;
    // Factory banks from the factory-banks tree; user banks (1, 96-127) completed by the bank
    // store.
    std::string getProgramName(std::int32_t bank, std::int32_t program) const override;
    // The algorithm parameters' own names, ranges and display-code texts (RackInsertFXTexts).
    std::string insertFXParamName(std::int32_t algorithm, std::int32_t index) const override;
    float insertFXParamToPlain(std::int32_t algorithm, std::int32_t index,
                               float normalized) const override;
    void formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float plain,
                                  char* text, std::size_t size) const override;

    // (What the dump writers read, and what received values change, are DevicePlug's.)

    // ==== Parameter setting (PlugParameters.cpp) ================================================
    // Every change of a device parameter, insert-effect block id, link-group or waveform tag
    // passes through setParameter, on any thread: links, insert-effect bookkeeping, the keyboard
    // controller tags, storing, the editor and the parameter's dirty bit (or its MIDI controller
    // form) with a wake of the sender. Device ids answer from the table, block ids
    // (kIFXAlgo1Param1 .. kSIFXAlgo40Param32) from the insert-effect blocks, anything else 0.
    void setParameter(VstInt32 index, float value) override;
    // (Values, programs and edit gestures are DevicePlug's.)
    // Waveform tags have no plain value: a wave code is no number (see getLayerWaveform).
    float getParameterPlain(VstInt32 index) override;

    // ==== Parameter links (PlugLinks.cpp) =======================================================
    // Part 0-15 in the link group (false outside).
    bool getPartLinkGroup(std::int32_t part) const override;
    // Every link off, the part groups' too.
    void clearAllLinks() override;
    // The part links of the performance, for the dumps and the link containers (the sound's
    // layer links are DevicePlug::layerLinks).
    ObjectLinkFlags& partLinks() { return partLinkFlags; }

    // (Layer waveforms are DevicePlug's.)

    // ==== Insert effects (PlugInsertFX.cpp) =====================================================
    // The kGUILinkIFX command: links (or unlinks) the two insert effects; linking copies the
    // source's (the sound's when fromSound) algorithm and settings to the other side as one
    // undo step.
    void setInsertFXLinked(bool linked, bool fromSound);

    // ==== SysEx messages (PlugSysex.cpp) ========================================================
    // The header every message starts with: model byte 0 and the SysEx device id.
    SysexHeader sysexHeader() const;
    // Appends one complete message (a dump request, parameter message or command, see RackSysex)
    // for this model; the insert-effect fields whose values depend on the selected algorithm
    // go through the side's algorithm tables. False, appending nothing, where RackSysex refuses.
    bool buildMessage(SysexBytes& destination, int type, int kind, int bank, int program,
                      std::int32_t id);
    // Builds one message and sends it; false when building or sending fails.
    bool sendMessage(int flag, int type, int kind, int bank, int program, std::int32_t id);
    // Every message leaves through DevicePlug::sendSysex (flag 0 for the pump's dirty-parameter
    // and algorithm messages, 1 for everything else); the device port layer installs the open
    // port's writer with setSysexPortWriter.

    // The model's dumps and link containers, appended to `out`.
    void buildPerformanceDump(SysexBytes& out);
    void buildSoundDump(SysexBytes& out);
    void buildDrumKitDump(SysexBytes& out);
    void buildPerformanceLinksMessage(SysexBytes& out);
    void buildSoundLinksMessage(SysexBytes& out);
    // The parameter messages that set a whole insert effect (an effect file).
    void buildPerformanceInsertFXMessages(SysexBytes& out);
    void buildSoundInsertFXMessages(SysexBytes& out);
    // Build the dump and send it (flag 1).
    bool sendPerformanceDump();
    bool sendSoundDump();
    bool sendDrumKitDump();

    // ==== Received dumps (PlugDumpValues.cpp) ===================================================
    // Apply received bodies (unpacked) and link texts to the model inside a ReceivedDataScope;
    // see RackSoundDump, RackPerformanceDump and RackDrumKitDump for the checks. `offset` is
    // where the "DRM1" chunk starts.
    bool parseSoundDump(const std::uint8_t* body, std::size_t size);
    bool parsePerformanceDump(const std::uint8_t* body, std::size_t size);
    bool parseDrumKitDump(const std::uint8_t* body, std::size_t size, std::size_t offset);
    bool readSoundLinks(std::string_view text);
    bool readPerformanceLinks(std::string_view text);

protected:
    // A scratch model (DummyPlug): the parameter model, names and JSON trees only. It opens no
    // editor or port, reads no settings, touches no folder, file or settings value, and joins
    // neither the device registry nor the instance timer.
    struct ScratchModel {};
    Plug(audioMasterCallback hostCallback, ScratchModel);

private:
    Plug(audioMasterCallback hostCallback, bool scratchModel);

    void loadDefaultDumpFiles();

    // ---- Parameter setting (PlugParameters.cpp, PlugLinks.cpp, PlugWaveforms.cpp) --------------
    // Marks a device parameter for sending after its value changed: its dirty bit and a wake of
    // the sender (not inside a System parameter's gesture), or its MIDI controller form when
    // "Vexa MIDI Mapping" is on.
    void markChangedForDevice(std::int32_t id);
    // Absolute link propagation ("UI+Automate") of a linked part or layer parameter.
    void propagateParamLinks(std::int32_t id, float value);

    // ---- Joins with other parts of the model ---------------------------------------------------
    std::string userBankProgramName(std::int32_t bank, std::int32_t program) const;

    // The part link groups (the parameter and layer flags are DevicePlug's).
    std::array<std::uint8_t, kNumParts> partLinkGroup{};

    // The rack's views of its name buffers (the state document reads them by these names).
    char (&perfNameBuf)[kNameLength + 1] = nameEntry(kPerformanceName)->text;
    char (&soundNameBuf)[kNameLength + 1] = nameEntry(kSoundName)->text;
    char (&kitNameBuf)[kNameLength + 1] = nameEntry(kDrumKitName)->text;
    std::span<DeviceName, kNumLayers> layerNameBufs{nameEntry(kLayer1Name),
                                                    static_cast<std::size_t>(kNumLayers)};

    // The algorithm tables over the two insert-effect blocks (the blocks are DevicePlug's).
    InsertFXBlockMapping performanceFXMapping{performanceIFX};
    InsertFXBlockMapping soundFXMapping{soundIFX};

    // The parts' link flags as the dump and link-container code sees them (performance).
    class PartLinkView final : public ObjectLinkFlags {
    public:
        explicit PartLinkView(Plug& plug) : plug_(plug) {}
        bool parameterLinked(std::int32_t id) const override;
        void setParameterLinked(std::int32_t id, bool linked) override;
        bool groupLinked(int index) const override;
        void setGroupLinked(int index, bool linked) override;

    private:
        Plug& plug_;
    };
    PartLinkView partLinkFlags{*this};

    // Settings copies (read on the sender, process and host threads; the shared ones are
    // DevicePlug's).
    std::atomic<bool> vexaMidiMapping{false};
    std::atomic<std::int32_t> partParamCCChannel{0};

    // Data (the trees and the sound's path are DevicePlug's).
    std::string defaultPerformancePath;
    PreservedDumpBytes preservedBytes;

    // ==== SysEx sender and transfer engine (PlugSender.cpp) ====================================
public:
    // Wake operations: each sets its request and wakes the sender (any thread).
    void requestSystemDump();
    void requestPerformanceDump();
    void requestDrumKitDump();
    void requestSoundDump();
    void queuePerformanceDumpSend();
    void queueDrumKitDumpSend();
    void queueSoundDumpSend();
    // Sends the stored performance `performance` of the list entry `bank` (indices into this
    // device id's bank list) to the device's edit buffer.
    void sendBankPerformanceToEditBuffer(std::int32_t bank, std::int32_t performance);
    void queueBankUpdateRequest(std::unique_ptr<BankUpdateRequest> request);
    // (A changed name is marked with DevicePlug::markNameChanged: kPerformanceName, kSoundName
    // and the layer names go out.)

    // ---- What the SysEx receiver tells the sender ----
    // ACK, and an error report of the device: the awaited reply came (ignored with "Use
    // Handshake" off).
    void onHandshakeAck() { sender.onAck(); }
    // NAK, and the completion reply of a bank item: the reply came, the sender goes on (ignored
    // with "Use Handshake" off).
    void onHandshakeNak() { sender.onNak(); }
    // A dump of `kind` (0 System .. 3 drum kit) was received: a single request of that kind is
    // answered.
    void onDumpReceived(int kind) { sender.onDumpReceived(kind); }

    SysexSender& sysexSender() { return sender; }

private:
    // The rack's work order and bank-slot messages, as the engine asks for them (through
    // SenderSteps). The sender thread calls nothing virtual of the Plug: a derived object's
    // destruction may be under way until the Plug's own destructor has stopped the thread.
    int runSenderSteps(SysexPass& pass);
    bool senderOutputIsDevicePort() const;
    void senderSetDumpInProgress(float value);
    bool senderSendEmptySoundSlot(int bank, int slot);
    bool senderRequestBankSlot(int kind, int bank, int slot);

    // Steps of the work order.
    int sendParameterMessage(std::int32_t id, int flag);
    int sendStoredPerformanceToEditBuffer();
    bool sendDumpRequest(int kind, int bank, int program);
    void raiseRequest(std::atomic<bool>& flag);

    // Request and send flags of the work order (set by the wake operations, taken by the pump).
    std::atomic<bool> requestSystem{false};
    std::atomic<bool> requestPerformance{false};
    std::atomic<bool> requestDrumKit{false};
    std::atomic<bool> requestSound{false};
    std::atomic<bool> sendPerformance{false};
    std::atomic<bool> sendDrumKit{false};
    std::atomic<bool> sendSound{false};
    std::atomic<bool> sendStoredPerformance{false};
    std::atomic<std::int32_t> storedPerformanceBank{0};
    std::atomic<std::int32_t> storedPerformanceIndex{0};
    friend class DeviceSenderSteps<Plug>;
    DeviceSenderSteps<Plug> senderSteps{*this};
    SysexSender sender{senderSteps};

    // ==== Rack state document (PlugState.cpp) ===================================================
public:
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset = false) override;
    JsonPtr makeStateJson(bool isPreset) override;
    JsonPtr parseState(std::string_view text, bool isPreset) override;
    void writeProgramParameters(cJSON* object, VstInt32 program) override;
    void readProgramParameters(const cJSON* object, VstInt32 program) override;

private:
    void writeRackMembers(cJSON* root);
    void readRackMembers(const cJSON* root);

    // ==== MIDI: part output, the device ports, MIDI input, map and learn ========================
    // (PlugMidiOutput.cpp, PlugMidiPorts.cpp, PlugMidiInput.cpp; the map itself is MIDIMap.h)
public:
    // ---- Output to the host's MIDI (drained by the process call) ------------------------------
    // The controller output of a part parameter edit: when id is a part parameter with a
    // controller form (CC, else RPN, else NRPN), its current plain value goes out on the part's
    // channel, on the channels of the parts it is linked with ("Param Linking" "UI+Automate"),
    // and the parts listening on the edited part's channel, and the linked parts, take the same
    // normalised value (without undo entries). The incoming controller's channel being applied on
    // this thread is left out. setParameter calls it after storing a changed value when "Vexa
    // MIDI Mapping" is on, echoToDevice is set and no state is being restored, instead of marking
    // the parameter for SysEx. Values set by it do not send again.
    void sendPartParamMidi(std::int32_t id, float value);
    // setParameter passes kPitchBend, kModWheel and kCtrl1-kCtrl4 (controller numbers
    // kSysCtrl1-kSysCtrl4) to DevicePlug::sendKeyboardController.
    // (The editor's notes and bank and program changes are DevicePlug's.)
    // Channel 0..15 of part 0..15 (its MIDIChan), 16 standing for kSysStakChan (as for the
    // keyboard channel, kKeyboardChan).
    std::int32_t partChannel(std::int32_t part) const;

    // Marks, on this thread, the channel of an incoming controller while its value is applied:
    // the part controller output leaves that channel out, so the device is not sent back what
    // it sent.
    class IncomingController {
    public:
        IncomingController(const Plug& plug, std::int32_t channel);
        ~IncomingController();
        IncomingController(const IncomingController&) = delete;
        IncomingController& operator=(const IncomingController&) = delete;

    private:
        const Plug* previousPlug_;
        std::int32_t previousChannel_;
    };
    // The channel marked on this thread for this object, -1 when none.
    std::int32_t incomingControllerChannel() const;

    // ---- Input from the host's MIDI ------------------------------------------------------------
    // (DevicePlug's processEvents, with the rack's hooks below: mapped controllers by part,
    // the device's own part controllers, RPN and NRPN with "Vexa MIDI Mapping".)
    // One step of the RPN/NRPN receive state machine for a Control Change; a complete data entry
    // sets the part parameter it names on every part listening on the sequence's channel.
    void updateIncomingRpn(std::int32_t channel, std::int32_t controller, std::int32_t value);

protected:
    // Hands one SysEx message to the receiver; true when it was a message of the device.
    bool receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size,
                            std::int32_t port) override;
    // "Part Param CC Chan" at "Part Num" or "Part Chan" for a mapped part parameter.
    bool applyProductMappedController(std::int32_t param, std::int32_t channel,
                                      float normalized) override;
    // The device's own part controllers and RPN/NRPN, with "Vexa MIDI Mapping".
    void onUnmappedController(std::int32_t channel, std::int32_t controller,
                              std::int32_t value) override;

private:
    void applyPartController(std::int32_t channel, std::int32_t controller, std::int32_t value);
    void applyIncomingRpn(std::int32_t value);
    // Sets a part column on every part that listens on the MIDI channel.
    void setOnPartsOfChannel(std::int32_t channel, std::int32_t part1Id, float normalized);

    // RPN/NRPN receive state (process thread only): state 0-6, the sequence's channel, the RPN
    // and NRPN numbers (-1: none).
    std::int32_t rpnState = 0;
    std::int32_t rpnChannel = -1;
    std::int32_t rpnNumber = -1;
    std::int32_t nrpnNumber = -1;

    friend struct PlugMidiTestAccess;  // tests set link flags through it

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
    void dispatchReceivedDump(const std::uint8_t* body, std::size_t size, int type, int kind, int y,
                              int x);

protected:
    // The receiver's hooks: the rack's parsers, links readers and effect-file messages.
    bool applyReceivedSystemDump(const std::uint8_t* body, std::size_t size) override;
    void applyReceivedDump(int kind, const std::uint8_t* body, std::size_t size, int x,
                           int y) override;
    void applyReceivedLinks(int kind, std::string_view text) override;
    void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                int kind) override;
    std::optional<SoundDumpSummary> readSoundSlot(const std::uint8_t* body,
                                                  std::size_t size) override;
    std::optional<SoundDumpSummary> readDrumKitSlot(const std::uint8_t* body,
                                                    std::size_t size) override;
    std::optional<std::string> readPerformanceSlot(const std::uint8_t* body,
                                                   std::size_t size) override;

private:
    // The insert-effect mapping of each side, for the values the receiver applies to the model.
    const InsertFXParameterMapping& insertFXMapping(bool sound) const;

    // ==== end of SysEx receiver ================================================================
};

}  // namespace tobrace
