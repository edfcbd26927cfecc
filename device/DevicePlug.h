#pragma once
// The device model mechanics both products' plug-in objects share, over a product description:
// the dirty set the SysEx pump consumes, the parameter and layer link flags, the object and
// layer name buffers, the layer waveforms, the value queries, programs, edit gestures and undo
// entries over the device table and the two insert-effect blocks (with the bookkeeping between
// the blocks, the generic parameters and the two sides), the switches of received data, the
// device registry of the bank store, the sender's wake, the host's SysEx and MIDI output with
// the device ports, the MIDI input from the host and the device, the keyboard controller output
// and the MIDI map's column rule. A product's Plug
// derives from it and adds its own data and order of steps.

#include <concurrentqueue.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "core/PlugBaseJSON.h"
#include "core/VstEventList.h"
#include "device/Banks.h"
#include "device/DataFolders.h"
#include "device/DeviceMidiPorts.h"
#include "device/DumpInsertFX.h"
#include "device/InsertFXBlocks.h"
#include "device/LayerWaveform.h"
#include "device/LinkSysexContainer.h"
#include "device/ParamBlock.h"
#include "device/SoundDump.h"
#include "device/WaveCodeTokens.h"

class DeviceEditor;
class MIDIMap;
class QorGlobalPreferences;
class SysexSender;
struct SysexReceiverProduct;
using SysexBytes = std::vector<std::uint8_t>;

// Consecutive tags: first .. first + count - 1.
struct DeviceTagRun {
    std::int32_t first;
    std::int32_t count;
};

// What the shared mechanics need to know of a product's device model. Ids are the product's.
struct DeviceModelProduct {
    std::int32_t numParams;         // device parameters 0 .. numParams - 1
    std::int32_t numSystemParams;   // System parameters 0 .. numSystemParams - 1 (edit gestures)
    ParamBlock layerParams;         // the layers' parameters; count is the number of layers
    std::int32_t numLayersParam;    // the sound's layer count
    std::int32_t layerWaveformTag;  // layer 0's waveform tag; layer L's is this + L
    std::int32_t sysexIdParam;      // the SysEx device id the instance registers under
    // The six keyboard controller tags in a row: pitch bend, modulation wheel, controls 1-4.
    std::int32_t pitchBendTag;
    std::int32_t sysCtrl1Param;      // controller numbers of controls 1-4, in a row from here
    std::int32_t keyboardChanParam;  // 0-15, or 16 for the base channel
    std::int32_t baseChanParam;      // the System's base channel (0-15)
    // Ids the rotating dirty scan passes over (the pump sends them on its own, first).
    std::span<const std::int32_t> scanSkippedIds;
    // The tags that own a name buffer.
    std::span<const DeviceTagRun> nameTags;
    // The product's process-wide insert-effect mechanics, MIDI controller map and bank store
    // description.
    const InsertFXBlocks& (*insertFX)();
    MIDIMap& (*midiMap)();
    const BankProduct* banks;
    // The editor's on-screen key of note 0; note n's is this + n.
    std::int32_t guiKey0Tag = -1;
    // The editor's insert-effect link switch (-1: none).
    std::int32_t linkIFXTag = -1;
};

// The description must outlive the object. Nothing here is virtual that the sender thread
// calls (the dirty scan, sendSysex): a derived object's destruction may be under way until the
// product's own destructor has stopped that thread.
class DevicePlug : public PlugBaseJSON,
                   public BankPlug,
                   public DumpValueSource,
                   public InsertFXValueSink {
public:
    // Object and layer names on the device.
    static constexpr std::size_t kNameLength = 16;

    // A scratch model (`scratchModel`) holds the parameter model, names and JSON trees only: the
    // instance steps below open no editor or port, read no settings, touch no folder, file or
    // settings value, and join neither the device registry nor the instance timer.
    DevicePlug(audioMasterCallback hostCallback, const DeviceModelProduct& product,
               VstInt32 uniqueId, ParamInfo* paramTable, VstInt32 numProgramValues,
               bool scratchModel = false);
    ~DevicePlug() override;

    const DeviceModelProduct& modelProduct() const { return product_; }
    const InsertFXBlocks& insertFX() const { return product_.insertFX(); }
    MIDIMap& productMidiMap() const { return product_.midiMap(); }
    // The product's settings store (null in a scratch model).
    GlobalPreferences* getGlobalPreferences() override;

    // ---- Host-facing answers both products give ------------------------------------------------
    // The maker's code for the vendor queries (first character in the most significant byte).
    static constexpr VstInt32 kMakerCode = fourCharCode('Z', 'K', 'A', 'U');
    // 1 for the maker's code with one of the selectors 'aftt', 'ctrl', 'mchc', 'mchn', 'pitc'
    // (the MIDI pseudo-parameters the VST 3 wrapper exposes), else 0.
    VstIntPtr vendorSpecific(VstInt32 code, VstIntPtr selector, void* ptr, float opt) override;
    // 1 for the MIDI and time-info capabilities the object has, else 0.
    VstInt32 canDo(const char* text) override;

    // ---- What the SysEx pump consumes ----------------------------------------------------------
    // One dirty bit per device parameter: set (from any thread) after the value is stored, and
    // cleared atomically by the pump before it reads the value to send. An edit that lands after
    // that read sets the bit again, so it is sent again; no edit is lost.
    bool isParamDirty(std::int32_t id) const;
    void markParamDirty(std::int32_t id);
    // Clears the bit; true when it was set.
    bool takeDirtyParam(std::int32_t id);
    // The rotating scan: the first dirty id at or after `from` (wrapping after the last device
    // parameter), skipping the product's skipped ids and System parameters whose edit gesture is
    // open; its bit is cleared. -1 when there is none.
    std::int32_t takeNextDirtyParam(std::int32_t from);
    bool isSystemParam(std::int32_t id) const { return id >= 0 && id < product_.numSystemParams; }
    // A System parameter between beginEdit and endEdit.
    bool isSystemEditOpen(std::int32_t id) const;

    // ---- Links ---------------------------------------------------------------------------------
    // Device ids read and write their link flag, layer waveform tags the layer's waveform link;
    // other ids answer false and are not written.
    bool isParamLinked(std::int32_t id) const;
    void setParamLinked(std::int32_t id, bool linked);
    // Layer 0..layers-1 in the link group (false outside and at or above the sound's layer
    // count).
    bool getLayerLinkGroup(std::int32_t layer) const;
    // Part `part` in the part link group; a product without parts has none.
    virtual bool getPartLinkGroup(std::int32_t /*part*/) const { return false; }
    // Every parameter, layer group and waveform link off (a product adds its own groups).
    virtual void clearAllLinks();
    // The link flags of ids first .. last - 1 as bits (id i in bit i mod 32 of word i / 32, by
    // absolute id), covering words 0 .. (last - 1) / 32; empty when the range holds no id.
    std::vector<std::uint32_t> getLinkFlagBits(std::int32_t first, std::int32_t last) const;
    // The reverse: flags of ids first .. last - 1 whose word is among `words`; others keep theirs.
    void setLinkFlagsFromBits(std::span<const std::uint32_t> words, std::int32_t first,
                              std::int32_t last);
    // The layer links of the sound with its waveform links, for the dumps and link containers.
    ObjectLinkFlags& layerLinks() { return layerLinkFlags; }

    // ---- Names ---------------------------------------------------------------------------------
    // The name of a name tag, "" for any other tag.
    const char* nameOf(std::int32_t tag) const;
    // Stores a name (cut to kNameLength characters); false for a tag without a buffer.
    bool setName(std::int32_t tag, const char* text);

    // ---- Values over the device table and the insert-effect blocks ----------------------------
    // Device ids answer from the table, block ids from their side's block (the description of
    // the block's row), anything else as the base does.
    float getParameter(VstInt32 index) override;
    // A side's generic parameters answer the values a new model starts them at (the rows of the
    // algorithm selected then), which a reset to the default brings back.
    float getParameterDefault(VstInt32 index) override;
    // A side's generic parameters and destination range ends keep what the device holds of the
    // value (heldInsertFXValue).
    float heldValue(VstInt32 index, float normalized) override;
    float plainToNormalized(VstInt32 index, float plain) override;
    float normalizedToPlain(VstInt32 index, float normalized) override;
    VstInt32 getParameterKind(VstInt32 index) override;
    float getParameterMin(VstInt32 index) override;
    float getParameterMax(VstInt32 index) override;
    VstInt32 getParameterNumSteps(VstInt32 index) override;
    VstInt32 getParameterStepMultiple(VstInt32 index) override;
    // Loads both insert-effect blocks from the program (every value quantised by its curve,
    // the editor told each block id) before the base applies the program's device values.
    void setProgram(VstInt32 program) override;
    // Edit gestures: undo entries for device, block and waveform ids and the editor's entries
    // (none while a received dump is applied; a gesture that changed nothing leaves none), the
    // open gesture of System parameters (the sender is woken at its end), the host's
    // notifications (unless "VST Gestures" mutes them).
    bool beginEdit(VstInt32 index) override;
    bool endEdit(VstInt32 index) override;

    // ---- Insert effects ------------------------------------------------------------------------
    const InsertFXBlock& insertFXBlock(InsertFXSide side) const;
    // The algorithm a side runs (the second side's may be -1).
    std::int32_t selectedInsertFXAlgorithm(InsertFXSide side) const;
    bool isInsertFXLinked() const { return ifxLinked.load(); }

    // ---- The SysEx sender's wake ---------------------------------------------------------------
    // Raises the product's sender's wake flag and signals it (nothing before the product named
    // its sender). Any thread.
    void wakeSender();
    // A whole System dump is to be sent (queued when a received System dump is undone or
    // redone); take clears the request.
    void queueSystemDumpSend();
    bool takeSystemDumpSend();

    // ---- Layer waveforms -----------------------------------------------------------------------
    // A copy of a layer's waveform (index taken modulo the number of layers). Wave codes stay
    // integers throughout.
    LayerWaveform getLayerWaveform(std::int32_t layer) const;
    // The layer's waveform must be sent; clears the flag.
    bool takeWaveformChanged(std::int32_t layer);
    // Name of the first wave with that code in the product's waves list, "" when none.
    std::string findWaveName(std::int32_t waveLo, std::int32_t waveHi) const;

    // Sets layer 0..layers-1's waveform (other layers: nothing). A change is recorded for undo
    // (not while a received dump is applied), copied to the waveform-linked layers, shown by the
    // editor and, while edits are sent, marked for sending. Wave codes stay integers throughout.
    void setLayerWaveform(std::int32_t layer, std::int32_t waveLo, std::int32_t waveHi,
                          std::string name);

    // ---- The model as the dump code sees it (DevicePlugDumpValues.cpp) -----------------------
    // What the dump writers read: stored values, names and the layers' wave codes.
    double plainValue(std::int32_t id) const override;
    double normalizedValue(std::int32_t id) const override;
    std::string_view nameValue(std::int32_t id) const override;
    DumpWaveform waveformValue(std::int32_t id) const override;
    // What received dumps change. Each value goes through the ordinary parameter path and is
    // never echoed to the device; a name is shown by the editor.
    void setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) override;
    void setNameValue(std::int32_t id, const char* name) override;
    void setWaveformValue(std::int32_t id, DumpWaveform waveform) override;
    void setNormalizedValue(std::int32_t id, double normalized) override;

    // ---- Received data -------------------------------------------------------------------------
    // Whether edits are sent to the device (off while received data is applied) and whether a
    // state chunk is being applied (then neither links nor sending run).
    bool isEchoToDevice() const { return echoToDevice.load(); }
    bool isRestoringState() const { return restoringState.load(); }
    void setRestoringState(bool restoring) { restoringState.store(restoring); }
    bool isApplyingDump() const { return applyingDump.load(); }

    // Received data is applied inside one: while it lives, edits are not sent back to the
    // device, and they record no undo entries (a received dump replaces an object; the history
    // is cleared). An `undoable` scope (a received System dump) records them instead, as one
    // undo step bracketed by the dump markers: undoing or redoing it applies the values without
    // sending them one by one and then sends the whole System dump. The previous switches come
    // back when it ends.
    class ReceivedDataScope {
    public:
        explicit ReceivedDataScope(DevicePlug& plug, bool undoable = false);
        ~ReceivedDataScope();
        ReceivedDataScope(const ReceivedDataScope&) = delete;
        ReceivedDataScope& operator=(const ReceivedDataScope&) = delete;

    private:
        DevicePlug& plug_;
        const bool undoable_;
        bool echo_;
        bool applying_;
    };
    // The undo step of a received System dump: a group opened with the dump's open marker, and
    // closed with its close marker (or without a step when nothing followed the open marker).
    void openDumpUndoStep();
    void closeDumpUndoStep();

    // ---- Receiving device SysEx (DevicePlugReceive.cpp) ---------------------------------------
    // Runs the shared receiver with the product's description over `bytes` (any number of
    // messages, each call starting afresh): the model through the product's hooks below, the
    // undo history and echo switch around an applied dump, the sender's handshake and bank
    // transfer, the device's bank list, the alerts. `kindFilter`, `targetBank` and
    // `programOverride` as SysexReceiveOptions. True when a device message reached its type byte.
    bool runSysexReceiver(const SysexReceiverProduct& product, const std::uint8_t* bytes,
                          std::size_t count, int kindFilter, Bank* targetBank, int programOverride);
    // Applies one checked body as the receiver does (the shared dispatchReceivedDump): `bank` and
    // `program` are the message's Y and X. An empty body does nothing.
    void dispatchReceivedBody(const std::uint8_t* body, std::size_t size, int type, int kind,
                              int bank, int program);
    // Applies one record of a sound-bank file (an unpacked Sound or Drum Kit body, led by its
    // length) to the model as if it had been received from program `program` (0-127) of bank 1.
    // Answers kObjectDrumKit or kObjectSound; kSysexNoKind, changing nothing, when the record is
    // neither a whole Sound nor a whole Drum Kit body or the program is not an address byte.
    int importSoundBankRecord(const std::uint8_t* record, std::size_t size, int program);

protected:
    // The product's side of what the receiver applies; called on the receiving thread (process,
    // MIDI timer or GUI thread, never the sender's). The defaults take nothing.
    // A System body; true when it was applied.
    virtual bool applyReceivedSystemDump(const std::uint8_t* body, std::size_t size);
    // A Sound, Performance or Drum Kit body from address X, Y (echo off, applying flag set).
    virtual void applyReceivedDump(int kind, const std::uint8_t* body, std::size_t size, int x,
                                   int y);
    // The text of a link container of `kind`.
    virtual void applyReceivedLinks(int kind, std::string_view text);
    // A parameter message of an insert-effect file read with `kind`.
    virtual void applyReceivedParameter(std::uint32_t address, std::uint32_t value, int width,
                                        int kind);
    // The parsers in slot mode: what a bank entry shows of a body, nothing when it is not one.
    virtual std::optional<SoundDumpSummary> readSoundSlot(const std::uint8_t* body,
                                                          std::size_t size);
    virtual std::optional<SoundDumpSummary> readDrumKitSlot(const std::uint8_t* body,
                                                            std::size_t size);
    virtual std::optional<std::string> readPerformanceSlot(const std::uint8_t* body,
                                                           std::size_t size);

private:
    class ReceiverTarget;

public:
    // ---- The product's SysEx sender thread ----------------------------------------------------
    // Starts the sender thread unless it runs (the first opening of a device output port does
    // this). Stopping waits until the thread has finished; both are safe to repeat.
    void startSysexSender();
    void stopSysexSender();
    // The host closes the plug before it deletes it: the sender stops for good here, before any
    // destructor runs, and a bank transfer in progress ends (its hold on the bank store given
    // back, the other instances of the id told). A product's class that is deleted without
    // closing stops the sender in its own destructor, which closes it in any case.
    void close() override;
    bool isSysexSenderRunning() const;
    // One pass of send work: 0 nothing went out, 1 something went out, 2 something went out
    // that the device acknowledges.
    int pumpSysexOutput();

    // ---- Settings copies (read on the sender, process and host threads) ----------------------
    bool isParamLinkingUIOnly() const { return linkingUiOnly.load(); }
    bool isSyncEditorDumps() const { return syncEditorDumps.load(); }
    bool isUseHandshake() const { return useHandshake.load(); }
    bool isLayerParamCCChannelLayerNum() const { return layerParamCCChannelLayerNum.load(); }
    bool isKeepChannel() const { return keepChannel.load(); }

    // ---- The instance's editor, data trees and folders ---------------------------------------
    DeviceEditor* getPlugEd() const { return plugEd; }
    // The model reaches its editor's hooks only while that editor is the effect's: whoever
    // hands the effect another editor (or none) leaves the model none to reach.
    void setEditor(AEffEditor* newEditor) override;
    const cJSON* wavesTree() const { return waves.get(); }
    const cJSON* factoryBanksTree() const { return factoryBanks.get(); }
    const ProductFolders& productFolders() const { return folders; }

    // ---- Device registry -----------------------------------------------------------------------
    // The device id under which the instance is registered (0 after construction).
    std::int32_t getDeviceId() const { return deviceId.load(); }
    // Moves the registration when the SysEx device id parameter changed (only while the
    // instance is in the registry). Concurrent calls, and a registry that is busy, leave the
    // move to a later tick.
    void onStateChanged(bool firstChange) override;
    // Raises the banks-changed flag; the next tick passes it on to the other instances of the
    // device id.
    void markBanksChanged() { banksChanged.testAndSet(); }
    // Raises the bank-list refresh request of this instance's editor, when it has one.
    void requestEditorBankRefresh() override;
    // A received dump changed the model: the editor's bank lists and link marks are to be
    // refreshed, and it is told the names, waveforms and insert-effect link anew.
    void showReceivedDump();
    // Tests: the bank store the transfers use (null: the product's process-wide store).
    void setBankStoreForTesting(Banks* store) { bankStoreOverride = store; }
    // The bank store the instance uses (the product's, or the test's); its editor reads the
    // device's bank list from it.
    Banks& bankStore() const;

    // ---- SysEx to the device -------------------------------------------------------------------
    // The single exit of everything sent to the device. With a port writer installed the message
    // goes to it; with a device output port selected it goes out through that port (false when
    // none is open); otherwise it becomes a SysEx event (resvd1 -1, resvd2 `flag`) of the
    // host-output list, which deliverSysexToHost hands over. An empty message is refused.
    bool sendSysex(std::span<const std::uint8_t> bytes, int flag);
    // Hands the collected SysEx events to the host (audioMasterProcessEvents) and empties the
    // list. The process call runs it; nothing happens while the list is empty.
    void deliverSysexToHost();
    // While a writer is installed every message goes to it in one call (false: not sent, such as
    // a closed port). Tests install a recorder.
    using SysexPortWriter = std::function<bool(std::span<const std::uint8_t>)>;
    void setSysexPortWriter(SysexPortWriter writer);

    // ---- The plug's own MIDI ports (index -1: "HOST", the host's MIDI) -----------------------
    // See DeviceMidiPorts; nothing happens in a model without port objects.
    void openMidiPort(std::int32_t index, const char* name, bool input, bool nested = false);
    void selectMidiPortByName(bool input, const char* name);
    void reopenMidiPorts();
    std::int32_t getMidiPortIndex(bool input) const;
    // The port objects; null in a scratch model. The port layer's objects behind them are made
    // when first asked to list or open ports (DeviceMidiPorts).
    platform::MidiIn* getMidiIn() const;
    platform::MidiOut* getMidiOut() const;

    // ---- MIDI from the host and the device, MIDI to the host (DevicePlugMidi.cpp) -------------
    // The host's events before each block: learning, the on-screen keyboard and wheels following
    // the keyboard channel, mapped controllers (consumed), SysEx for the receiver, and everything
    // else passed through to the host, re-channelled to the keyboard channel unless "Chan Data"
    // is "Keep Chan". A mapped controller goes to the product's own channel modes first
    // (applyProductMappedController), then to the layer the channel names when "Layer Param CC
    // Chan" is "Layer Num" (nothing when the sound has no such layer), else to its parameter.
    // A host SysEx event is parsed unless the editor is feeding stored data to the parser; one
    // that holds no device message is passed on. Answers 1.
    VstInt32 processEvents(VstEvents* events) override;
    // Note on (on) or off, velocity 100, on the keyboard channel; then the editor's on-screen key
    // of the note shows 1 or 0. Notes outside 0..127 send nothing.
    void sendNote(std::int32_t note, bool on);
    // Bank Select (controller 0, bank & 0x7F), then Program Change (program & 0x7F) on channel
    // 0..15, or 16 for the base channel; other channels send nothing.
    void sendBankAndProgramChange(std::int32_t bank, std::int32_t program, std::int32_t channel);
    // Set while incoming SysEx is in the receiver's hands (the editor waits for it to clear).
    bool isInsideParser() const { return insideParser.load(); }
    // The SysEx output is a device port: a port writer is installed or a device port selected.
    bool sysexOutputIsDevicePort() const;
    // A name tag's name must be sent: its flag, and a wake of the sender (nothing while received
    // data is applied or a state is restored, nor for a tag without a name buffer).
    void markNameChanged(std::int32_t nameTag);
    // The pump takes the flag: true when it was set.
    bool takeNameChanged(std::int32_t nameTag);

    // ---- Keyboard controllers to the host's MIDI -----------------------------------------------
    // Pitch bend (-8192..8191), modulation wheel and controls 1-4 (0..127; the controller numbers
    // are the product's System controller parameters): remembers the value (taken as an integer,
    // clamped to the range) and queues the message on the keyboard channel when it differs from
    // the last one sent for the tag. False for any other tag.
    bool sendKeyboardController(std::int32_t tag, float value);
    // The last value sent or received for a controller tag (pitch bend -10000 and the others -1
    // until something was); 0 for any other tag.
    std::int32_t lastControllerValue(std::int32_t tag) const;
    // The keyboard channel, 0..15 (16 stands for the base channel).
    std::int32_t keyboardChannel() const;

protected:
    // ---- The MIDI paths' hooks and the pump's shared steps (DevicePlugMidi.cpp) ---------------
    // Hands one SysEx message to the product's receiver; port is -1 for the host, else the device
    // input port. True when it was a message of the device.
    virtual bool receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size, std::int32_t port);
    // A mapped controller the product's own channel modes apply (true: applied, nothing else
    // runs); channel as received.
    virtual bool applyProductMappedController(std::int32_t param, std::int32_t channel,
                                              float normalized);
    // An unmapped Control Change, after re-channelling (channel as received).
    virtual void onUnmappedController(std::int32_t channel, std::int32_t controller,
                                      std::int32_t value);
    // The process call's MIDI work: the device input (the port watch is the tick's), the host's
    // SysEx output
    // (a pump pass at most once per throttle interval when the output is the host), then the
    // host's MIDI output.
    void processMidi();
    // The process bodies: the MIDI work, and silence on the outputs of an instrument.
    void processBody(float** inputs, float** outputs, VstInt32 sampleFrames, float mix) override;
    void processDoubleBody(double** inputs, double** outputs, VstInt32 sampleFrames,
                           double mix) override;
    // A message the device refused goes out again. While a recorder lives, every message this
    // thread sends for the plug is remembered as the one whose reply is awaited; a NAK (with
    // "Use Handshake" on, outside bank transfers) asks for it once more, which the next pass
    // takes before any other work.
    class AwaitedMessageRecorder {
    public:
        explicit AwaitedMessageRecorder(const DevicePlug& plug);
        ~AwaitedMessageRecorder();
        AwaitedMessageRecorder(const AwaitedMessageRecorder&) = delete;
        AwaitedMessageRecorder& operator=(const AwaitedMessageRecorder&) = delete;

    private:
        const DevicePlug* previous_;
    };
    void noteMessageRefused();
    // The refused message to send again; false when none is due.
    bool takeRefusedMessage(SysexBytes& message);
    // Builds one message with `build` (a callable taking a SysexBytes&) and sends it, flag 1.
    template <class Build>
    bool sendBuiltMessage(Build&& build) {
        SysexBytes message;
        build(message);
        return sendSysex(message, 1);
    }
    void pollDevicePorts();
    void sendSysexToHost();
    // One message of the pump: -1 when none was built (no send attempt, the pass goes on), else
    // whether it went out, recorded on the pass (the sender's SysexPass).
    template <class Pass>
    static void recordParameterSend(Pass& pass, int sent) {
        if (sent >= 0) pass.attempt(sent > 0);
    }
    // The rotating scan of a pass: each dirty id from the last one sent (the product's skipped
    // ids and open System gestures passed over) has its bit cleared, becomes the last one sent
    // and goes to `send` (answering as for recordParameterSend); a throttled pass stops after the
    // first that went out.
    template <class Pass, class Send>
    void sendDirtyParamsInTurn(Pass& pass, Send send) {
        for (std::int32_t scanned = 0; pass.open() && scanned < product_.numParams; ++scanned) {
            const std::int32_t id = takeNextDirtyParam(lastParamSent);
            if (id < 0) break;
            lastParamSent = id;
            recordParameterSend(pass, send(id));
        }
    }
    // A single dump request of `kind` went out when `sent`: its reply is awaited (the sender's
    // reply time-out). Answers `sent`.
    bool noteDumpRequest(int kind, bool sent);
    // Where the rotating scan starts (the pass's thread only).
    std::int32_t lastParamSent = 0;

private:
    void handleIncomingMidi(VstMidiEvent event);
    void handleIncomingSysex(const VstMidiSysexEvent& event);
    // Whether the map took the controller (then the event is consumed).
    bool applyMappedController(std::int32_t channel, std::int32_t controller, std::int32_t value);
    // The editor's wheels follow the keyboard's controllers.
    void followKeyboardController(std::int32_t controller, std::int32_t value);
    std::atomic<bool> insideParser{false};
    std::vector<std::atomic<std::uint8_t>> nameChanged;  // per name tag, in the names' order

protected:
    // ---- The steps of an instance's construction and destruction ------------------------------
    // A base constructor cannot call the product's virtuals, so each product's constructor and
    // destructor runs these steps in its own order.
    bool isScratchModel() const { return scratch; }
    // Names the product's sender (wake and thread), makes the MIDI port objects (not opened;
    // both directions start on the host; none in a scratch model, `productName` captions their
    // alerts) and answers the host as an instrument without inputs.
    void beginInstance(const char* vendorName, const char* productName, SysexSender& sender);
    // The product's settings store under `keyPath`, then the data folders (not in a scratch
    // model).
    void openPreferences(const char* keyPath, const ProductFolderLayout& layout);
    // The user data folder, preset folder and version values, and the first-run copy of the
    // factory presets.
    void setupDataFolders(const ProductFolderLayout& layout);
    // Makes the editor with `factory` and hands it to the effect, which owns it (not in a
    // scratch model).
    void openEditor(const std::function<std::unique_ptr<DeviceEditor>()>& factory);
    // The product's waves and factory-bank trees from the module's JSON resources of those
    // names, and the settings' defaults.
    void loadJsonResources(const char* wavesName, const char* factoryBanksName);
    // Reads the default dump file `fileName` of the data folder into the model through
    // `receive` (only dumps of `kind`), or writes it from `buildDump` (and, when the settings
    // ask for links, `buildLinks`) when it is missing. The file's full path, "" when there is
    // none (or no settings store).
    using DumpReceiver = std::function<void(const std::uint8_t*, std::size_t, int kind)>;
    using DumpBuilder = std::function<void(SysexBytes&)>;
    std::string loadDefaultDumpFile(const ProductFolderLayout& layout, const char* fileName,
                                    int kind, const DumpReceiver& receive, DumpBuilder buildDump,
                                    DumpBuilder buildLinks);
    // Mapped controllers are applied by the model's own MIDI input, by channel mode; from here
    // on a new SysEx device id moves the registration.
    void joinDevice();
    // The base's resume (process level, MIDI wanted, change bits, state change) and the
    // instance timer (not in a scratch model); construction is over.
    void startInstance();
    // After the product's destructor stopped its sender: the ports (the sender sent through
    // the output), the instance timer (returns once no timer pass is inside this instance), the
    // device registry (the last user of a device id writes its bank file), the trees, the
    // editor.
    void endInstance();

    // The settings all products read: "Sysex Throttle" (ms, a finite number >= 0), "VST
    // Gestures" (muted unless missing or "On"), "Sync Editor Dumps" and "Use Handshake" (true
    // for "On"); texts compared without regard to case.
    void readCommonPreferences();
    // "Layer Param CC Chan" (true for "Layer Num"; once the channel picks the layer, two
    // controllers on one layer column would drive the same parameters, so only the lowest
    // keeps it) and "Chan Data" (keepChannel: true for "Keep Chan"); then the sender's settings
    // and the editor's own.
    void readChannelPreferences();
    // Passes the sender's throttle and handshake settings on.
    void applySenderSettings();

    const bool scratch;
    QorGlobalPreferences* prefs = nullptr;  // the product's store; null in a scratch model
    DeviceEditor* plugEd = nullptr;         // the editor (openEditor; owned as the effect's editor)
    ProductFolders folders;
    // Set while the constructor runs; the first state load after it may ask for the device's
    // data (the "On Load" settings), once.
    std::atomic<bool> constructing{true};
    std::atomic<bool> loadRequestsDone{false};

    // Settings copies.
    std::atomic<double> throttleMs{100.0};
    std::atomic<bool> syncEditorDumps{false};
    std::atomic<bool> linkingUiOnly{true};
    std::atomic<bool> useHandshake{false};
    std::atomic<bool> layerParamCCChannelLayerNum{false};
    std::atomic<bool> keepChannel{false};

    // Data.
    JsonPtr waves;
    JsonPtr factoryBanks;
    std::string defaultSoundPath;
    std::string defaultStatePath;  // stays empty: the products keep no default-state file

    // The current plain / normalised value of a device parameter, read atomically (the pump and
    // the texts read while setters write); 0 outside the table.
    float storedPlain(std::int32_t id) const;
    float storedNormalized(std::int32_t id) const;

    void setSystemEditOpen(std::int32_t id, bool open);

    // Link flags are bytes that any thread reads while another writes them.
    static bool loadLinkFlag(const std::uint8_t& flag);
    static void storeLinkFlag(std::uint8_t& flag, bool linked);
    bool isLayerWaveformTag(std::int32_t id) const {
        return id >= product_.layerWaveformTag &&
               id < product_.layerWaveformTag + product_.layerParams.count;
    }

    // A name buffer: kNameLength characters and a terminating zero.
    struct DeviceName {
        char text[kNameLength + 1] = {};
        char* data() { return text; }
        const char* data() const { return text; }
        static constexpr std::size_t size() { return sizeof text; }
    };
    // The buffer of a name tag, or null.
    DeviceName* nameEntry(std::int32_t tag);
    const DeviceName* nameEntry(std::int32_t tag) const;
    char* nameBuffer(std::int32_t tag) {
        DeviceName* entry = nameEntry(tag);
        return entry ? entry->text : nullptr;
    }

    // Switches the echo to the device off for one received value.
    struct NoEcho {
        explicit NoEcho(DevicePlug& plug) : plug(plug), echo(plug.echoToDevice.exchange(false)) {}
        ~NoEcho() { plug.echoToDevice = echo; }
        NoEcho(const NoEcho&) = delete;
        NoEcho& operator=(const NoEcho&) = delete;
        DevicePlug& plug;
        const bool echo;
    };

    // Bank store: joining the device registry under the current SysEx device id (from then on a
    // new id moves the registration) and leaving it, moving to another device id (false while
    // the registry is busy), the broadcasts of the tick (false: try again next tick).
    void joinDeviceRegistry();
    void leaveDeviceRegistry();
    bool registerDeviceId(std::int32_t id);
    bool broadcastTransferFinished();
    bool broadcastBanksChanged();
    // What the SysEx sender reports of a bank transfer on device id `id`: it ended (the tick
    // tells the other instances), or it was cut short because this instance closes (no tick
    // follows, so they hear it now: kDumpInProgress 0, and their bank lists when it was
    // receiving into them).
    void noteTransferFinished(int id);
    void broadcastTransferCut(int id, bool listsChanged);
    // The tick's part: a state change that was left for later, the two broadcasts, then the
    // device ports' watch when it is due.
    void serviceRegistryTick();
    // The registration moved to another device id: the editor's bank lists and device tables
    // show the new id's.
    void deviceIdMoved();

    // The audio outputs of an instrument are silent.
    template <class Sample>
    static void silenceOutputs(Sample** outputs, VstInt32 channels, VstInt32 sampleFrames) {
        if (!outputs || sampleFrames <= 0) return;
        for (VstInt32 channel = 0; channel < channels; ++channel)
            if (outputs[channel])
                std::fill_n(outputs[channel], static_cast<std::size_t>(sampleFrames), Sample(0));
    }

    // The sender's steps every product takes alike (see DeviceSenderSteps): an alert captioned
    // with the product's name, the bank store's transfer start, the dump-in-progress value to the
    // other instances of the id, a bank item sent, and the bank lists changed (this instance's
    // editor and, at the next tick, the other instances).
    void senderAlert(const char* text);
    BankTransferStart senderBeginBankTransfer(int id, BankListPtr& list, BankTransferHold& hold);
    bool senderBroadcastDumpInProgress(int id, float value);
    bool senderSendBankData(const std::vector<std::uint8_t>& data);
    void senderBankListsChanged();

    // The product's sender, woken by wakeSender. Set once by the product's constructor, before
    // any other thread knows the instance.
    void setWakeTarget(SysexSender* target) { wakeTarget = target; }

    // The undo history's view of the model's own ids: block ids hold their block value,
    // waveform tags a token of the layer's wave code; the dump markers switch the echo to the
    // device and send the whole System dump once.
    float currentUndoValue(VstInt32 index) override;
    void applyUndoEntry(const UndoEntry& entry, bool redo) override;
    bool isEditorEntry(std::int32_t id) const {
        return id == UndoEntry::kEditorPresetState || id == UndoEntry::kEditorBankState;
    }
    void tellEditor(std::int32_t tag, float value);

    // ---- Insert effects: the two blocks and the bookkeeping between a block, its side's
    // generic parameters and the other side (InsertFXBlocks plans, the model applies). ----
    // Writes the blocks' normalised defaults into the default-values program and every program.
    void initInsertFXBlocks();
    InsertFXBlock& blockOf(InsertFXSide side);
    std::atomic<bool>& restoringAlgorithm(InsertFXSide side);
    // Stores a block row's value (block, current program) and tells the editor its block id.
    void storeBlockValue(InsertFXSide side, std::int32_t row, float value);
    // A block id: stored, then passed on to its side's generic parameter only when the row
    // belongs to the selected algorithm (a row of another algorithm is remembered for when that
    // algorithm is selected again, and never moves the device's current effect).
    void setBlockParameter(std::int32_t id, float value);
    // The steps of a generic parameter or a linked effect parameter before its value is stored.
    void followInsertFXParameter(std::int32_t id, float value);
    // The value a side's generic parameter or destination range keeps for `value`: what the
    // device holds of it under the selected algorithm (and destination), so that a dump or a
    // parameter message read back gives the same value. Other ids, and values that belong to no
    // parameter of the algorithm, keep `value`.
    float heldInsertFXValue(std::int32_t id, float value) const;
    // After a side's modulation destination changed (`id`): its range ends take what the device
    // holds of them in the new destination's range, which is what the range is sent as.
    void followInsertFXDestination(std::int32_t id);
    // The steps after a side's algorithm changed from `oldAlgorithm`; `markModDestRange` lets
    // the side's destination range be marked for sending with the reset destination.
    void changeInsertFXAlgorithm(InsertFXSide side, std::int32_t oldAlgorithm,
                                 bool markModDestRange = true);
    // The steps of setParameter every product takes after its own link steps: a layer waveform
    // tag copies the layer's waveform to the waveform-linked layers (not while a state is
    // restored; the waveform links follow whatever the "Param Linking" setting says) and carries
    // no value (a wave code is no float: the editor reads the layer's waveform from the model).
    // A block row is stored in its block (true: setParameter is done); only a row of the side's
    // current algorithm drives the side's slot parameters and so the device, a row of another
    // algorithm waits until that algorithm is selected again. Anything else passes the
    // insert-effect bookkeeping, and the keyboard controller tags go out when their value
    // changed.
    bool routeSharedParameter(std::int32_t id, float& value, bool restoring);
    // Sets `id` as the copy of a linked change (copy flag raised, host gesture, no undo entry).
    void mirrorInsertFXParameter(std::int32_t id, float value);

    // The values a new model starts the generic parameters at: the first side's 32, then the
    // second side's (written once, by initInsertFXBlocks).
    std::array<float, 2 * kInsertFXGenericParameters> genericStartValues{};
    InsertFXBlock performanceIFX;           // the first side's block
    InsertFXBlock soundIFX;                 // the second side's block
    std::atomic<bool> ifxLinked{false};     // the two insert effects follow each other
    std::atomic<bool> ifxMirroring{false};  // a linked change is being copied to the other side
    std::atomic<bool> restoringPerformanceAlgo{false};  // an algorithm change loads the generics
    std::atomic<bool> restoringSoundAlgo{false};

    // Layer waveforms. The steps below answer whether a layer's waveform was marked for sending;
    // the product then wakes its sender.
    //
    // Sets layer 0..layers-1's waveform (other layers: nothing, false). A change is recorded for
    // undo (not while a received dump is applied), the layer's waveform tag is set through
    // setParameter (the waveform links and the editor; the value carries nothing, the editor
    // reads the model) and, while edits are sent and no state is restored, the layer is marked.
    bool applyLayerWaveform(std::int32_t layer, LayerWaveform waveform);
    // Stores a waveform and tells whether its code changed.
    bool storeLayerWaveform(std::int32_t layer, const LayerWaveform& waveform);
    // Copies a waveform-linked layer's waveform to the other waveform-linked layers and tells the
    // editor each of them.
    bool propagateWaveformLinks(std::int32_t layer);
    // Absolute link propagation ("UI+Automate"): every other linked parameter of id's column in
    // `block` takes the same normalised value; one whose plain value changed gets its dirty bit
    // (sent with the edited parameter's wake) unless skipDirty(other) says it goes out another
    // way.
    template <class SkipDirty>
    void propagateBlockLinks(const ParamBlock& block, std::int32_t id, float value,
                             SkipDirty skipDirty) {
        const std::int32_t column = block.columnOf(id);
        for (std::int32_t group = 0; group < block.count; ++group) {
            const std::int32_t other = block.idOf(group, column);
            if (other == id || !isParamLinked(other)) continue;
            const float before = storedPlain(other);
            PlugBaseJSON::setParameter(other, value);
            if (echoToDevice.load() && storedPlain(other) != before && !skipDirty(other))
                markParamDirty(other);
        }
    }
    // Undo and redo: the layer's waveform as an undo value (a token of its code, -1 when the
    // token table is full), and back: the code a token stands for, its name from the waves list,
    // and the same links, editor and sending as an edit.
    float waveformUndoValue(std::int32_t layer);
    bool restoreLayerWaveform(std::int32_t layer, float token);
    void markWaveformChanged(std::int32_t layer);
    // The waveform records (guarded by waveformLock: the names are strings).
    mutable std::mutex waveformLock;
    std::vector<LayerWaveform> layerWaveforms;

    // MIDI for the host's output: queued from any thread, handed over by the process call.
    void queueMidiEvent(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void sendMidiToHost();
    // A controller value that came from the keyboard: remembered, so it is not sent back.
    void rememberControllerValue(std::int32_t tag, std::int32_t value);
    // A channel parameter's value as a MIDI channel 0..15 (16: the base channel).
    std::int32_t resolveChannel(std::int32_t channel) const;

    // MIDI map: unlearns the higher of two controllers mapped to the same column of `block` when
    // a channel mode starts telling its groups apart.
    void unlearnDuplicateColumnControllers(const ParamBlock& block);

    // Links (one flag per device parameter, one per layer for the groups and the waveforms).
    // Flags are bytes read and written atomically (setters on any thread read them while the
    // editor or a dump changes them).
    std::vector<std::uint8_t> parameterLinks;
    std::vector<std::uint8_t> layerLinkGroup;
    std::vector<std::uint8_t> layerWaveformLinks;

    // The model's echo switch and the state-restore flag.
    std::atomic<bool> echoToDevice{true};
    std::atomic<bool> restoringState{false};
    std::atomic<bool> applyingDump{false};  // a received dump is applied: no undo entries

    // Flags the tick services; raised from any thread.
    AtomicFlag transferFinished;  // a bank transfer ended or timed out
    AtomicFlag banksChanged;      // this instance changed the bank lists of its device id
    // The device id the ended transfer worked on (the instance may have moved since).
    std::atomic<int> transferFinishedId{0};
    std::atomic<std::int32_t> deviceId{0};
    Banks* bankStoreOverride = nullptr;
    AtomicFlag deferredStateChange;  // onStateChanged was busy or the registry was: run it again
    std::atomic<bool> inDeviceRegistry{false};
    std::atomic<bool> stateChangeRunning{false};

    // Host event lists: SysEx for the host output, MIDI for the host output, pass-through.
    mutable std::mutex sysexHostLock;  // guards sysexHostEvents and sysexPortWriter
    // The last message a pass of the product's work order sent, which the device may refuse.
    std::mutex refusedLock;
    SysexBytes awaitedMessage;  // guarded by refusedLock
    std::atomic<bool> resendRefused{false};
    VstEventList sysexHostEvents;
    SysexPortWriter sysexPortWriter;
    VstEventList midiHostEvents;
    VstEventList passThroughEvents;
    std::unique_ptr<DeviceMidiPorts> devicePorts;  // null in a scratch model

private:
    // The layers' link flags as the dump and link-container code sees them. It reads and writes
    // the flags as they are: the groups here are all layers, whatever the sound's layer count,
    // so that a container carries what the model holds.
    class LayerLinkView final : public ObjectLinkFlags {
    public:
        explicit LayerLinkView(DevicePlug& plug) : plug_(plug) {}
        bool parameterLinked(std::int32_t id) const override;
        void setParameterLinked(std::int32_t id, bool linked) override;
        bool groupLinked(int index) const override;
        void setGroupLinked(int index, bool linked) override;
        bool waveformLinked(int layer) const override;
        void setWaveformLinked(int layer, bool linked) override;

    private:
        DevicePlug& plug_;
    };

    bool isLayerIndex(std::int32_t index) const {
        return index >= 0 && index < product_.layerParams.count;
    }

    const DeviceModelProduct& product_;
    std::vector<DeviceName> names;  // in the order of the product's name tags
    // One dirty bit per device parameter (set from any thread without a lock), one open-gesture
    // byte per System parameter.
    std::vector<std::atomic<std::uint64_t>> dirtyParams;
    std::vector<std::atomic<std::uint8_t>> systemEditOpen;
    LayerLinkView layerLinkFlags{*this};
    WaveCodeTokens waveCodeTokens;  // wave codes as undo values
    SysexSender* wakeTarget = nullptr;
    const char* productName_ = "";  // captions the sender's alerts
    std::atomic<bool> systemDumpSendQueued{false};
    std::vector<std::atomic<std::uint8_t>> waveformChanged;  // per layer: its waveform must be sent
    moodycamel::ConcurrentQueue<VstMidiEvent> midiOutQueue;
    // Last value sent for the six keyboard controller tags.
    std::array<std::atomic<std::int32_t>, 6> lastControllerSent{};
};
