#pragma once
// The keyboard product's plug-in object: the VST 2-style object that both host layers drive and,
// at the same time, the device model that mirrors the keyboard's memory (System, drum kit,
// sound). One per plug-in instance.
//
// Construction builds the instance in a fixed order: the plug-in base with the keyboard's
// parameter table, the model's members, the port objects, the identifier names, the preferences
// store and the data folders, the links and the insert-effect blocks, the names, the editor, the
// JSON resources, the settings, the default dump files, the device registrations and last the
// instance timer. Destruction stops the SysEx sender first and then undoes the rest in reverse,
// so nothing that another thread can still reach is released before that thread is done with it.
//
// The shared mechanics (dirty set, links, names, received-data switches, device registry, host
// output, ports, keyboard controllers) are DevicePlug's; this class adds the keyboard's data and
// its order of steps.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/JsonText.h"
#include "device/Banks.h"
#include "device/DataFolders.h"
#include "device/DevicePlug.h"
#include "device/DeviceSenderSteps.h"
#include "device/InsertFXBlocks.h"
#include "device/LayerWaveform.h"
#include "device/SysexCodec.h"
#include "device/SysexSender.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParluneParams.h"

class DeviceEditor;
class MIDIMap;
class QorGlobalPreferences;

namespace parlune {

// The keyboard's MIDI controller map (process-wide, stored under the keyboard's settings key).
MIDIMap& midiMap();

class Plug : public DevicePlug {
public:
    static constexpr const char* kVendorName = "Qorvane";
    static constexpr const char* kProductName = "Parlune";
    static constexpr VstInt32 kVendorVersion = 102;
    static constexpr VstInt32 kUniqueId = fourCharCode('Q', 'P', 'L', 'X');
    // Every program holds the device parameters, then the kit's and the sound's insert-effect
    // blocks.
    static constexpr VstInt32 kNumProgramValues = kProgramValues;
    static constexpr const char* kDefaultDrumKitFile = "DefaultDrumKit.syx";
    static constexpr const char* kDefaultSoundFile = "DefaultSound.syx";
    // Layer waveform tags carry a wave code in the float's bit pattern, not a number.
    static constexpr std::uint32_t kDefaultWaveCode = parlune::kDefaultWaveCode;

    // The keyboard's folders below the user data folder.
    static const ProductFolderLayout& folderLayout();
    // What the shared device model mechanics know of the keyboard.
    static const DeviceModelProduct& keyboardModelProduct();

    // A whole instance bound to the host callback (null: no host).
    explicit Plug(audioMasterCallback hostCallback);
    ~Plug() override;

    // ---- Host-facing answers -------------------------------------------------------------------
    bool getVendorString(char* text, std::size_t size) override;   // "Qorvane"
    bool getProductString(char* text, std::size_t size) override;  // "Parlune"
    VstInt32 getVendorVersion() override;                          // 102
    // The host's product string begins with "WaveLab" (letter case counts): that host's quirks
    // apply.
    bool isWaveLabHost() const { return waveLabHost; }

    // ---- Lifecycle -----------------------------------------------------------------------------
    // Full paths of the default dump files, found or chosen at construction ("" when the data
    // folder has no usable path).
    const char* getDefaultDrumKitPath() const { return defaultDrumKitPath.c_str(); }
    const char* getDefaultSoundPath() const { return defaultSoundPath.c_str(); }
    // The keyboard keeps no default-state file: the path is empty.
    const char* getDefaultStatePath() override;
    // The model tick, every 10 ms on the GUI thread: a state change left for later and the
    // registry's broadcasts.
    void onTimerTick() override;

    const char* getSoundName() const { return nameOf(kSoundName); }
    const char* getDrumKitName() const { return nameOf(kDrumKitName); }
    // Layer 0-15's name, "" for other layers.
    const char* getLayerName(std::int32_t layer) const;

    // ==== Parameter model (ParluneParameters.cpp) ===============================================
    // One id space answers for device parameters (0-2307), the two insert-effect blocks
    // (3728-4528 the kit, 4529-5329 the sound; DevicePlug answers both), the layer waveform tags
    // and nothing else (value 0, kind -1). A waveform tag's default and plain value carry a wave
    // code in the float's bit pattern (the default kDefaultWaveCode); the code is read with
    // getLayerWaveform, never as a number.
    float getParameterDefault(VstInt32 index) override;
    float getParameterPlain(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text, std::size_t size) override;

    // Every change of a device parameter, block id, link-group or waveform tag passes through
    // here, on any thread: link groups, layer links, waveform links, the insert-effect
    // bookkeeping, the keyboard controllers, storing, the dirty bit and the sender's wake, the
    // algorithm change.
    void setParameter(VstInt32 index, float value) override;
    // (Programs, edit gestures and undo entries are DevicePlug's.)

    // Whether a parameter may be linked: with `stored` the flag computed at construction,
    // otherwise the column rule (layer parameters of the linkable columns only).
    bool isParamLinkable(std::int32_t id, bool stored = true) const;

    // (Layer waveforms are DevicePlug's.)

    // ==== SysEx sender and its requests (ParluneSender.cpp) =====================================
    // Wake operations: each sets its request and wakes the sender (any thread). The System
    // dump send is DevicePlug's queueSystemDumpSend (a received System dump's undo queues it).
    void requestSystemDump();
    void requestDrumKitDump();
    void requestSoundDump();
    void queueDrumKitDumpSend();
    void queueSoundDumpSend();
    void queueBankUpdateRequest(std::unique_ptr<BankUpdateRequest> request);
    // The request and send flags as the sender's work order takes them (clears the flag).
    enum class SenderRequest : std::uint8_t {
        kRequestSystem,
        kRequestDrumKit,
        kRequestSound,
        kSendSystem,
        kSendDrumKit,
        kSendSound,
    };
    bool takeSenderRequest(SenderRequest request);

    // (The thread controls are DevicePlug's.)
    SysexSender& sysexSender() { return sender; }

    // ==== SysEx messages, dumps and parsers (ParluneSysex.cpp, ParluneDumps.cpp) ===============
    // F0 0F 09, the model byte (Tavik76's 4 goes out as 1) and the SysEx device id.
    SysexHeader sysexHeader() const;
    // Appends one message: a dump request (type 1 or 3), a parameter message (5) or a command
    // (7). False, appending nothing, where no message is built.
    bool buildMessage(SysexBytes& out, int type, int kind, int bank, int program, std::int32_t id);
    // Builds one message and sends it with `flag`; false when nothing was built or sent.
    bool sendMessage(int flag, int type, int kind, int bank, int program, std::int32_t id);
    // The System dump message (replaces `out`), and the packed "GBL1" block of it (appended).
    void buildSystemDump(SysexBytes& out);
    void writeSystemChunk(SysexBytes& out);
    // The model's dumps and the sound's link container, appended to `out`.
    void buildDrumKitDump(SysexBytes& out);
    void buildSoundDump(SysexBytes& out);
    void buildSoundLinksMessage(SysexBytes& out);
    // The parameter messages that write the sound's or the kit's whole insert effect into the
    // device's edit buffer.
    void buildSoundInsertFXMessages(SysexBytes& out);
    void buildDrumKitInsertFXMessages(SysexBytes& out);
    // Build and send at once (flag 1).
    bool sendSystemDump();
    bool sendDrumKitDump();
    bool sendSoundDump();

    // Reads device SysEx: dumps (only of `kind` when it is not -1) into the model or into
    // `target`'s slots, replies for the sender, link containers and (with a kind) effect-file
    // parameter messages. True when the bytes held a device message.
    bool receiveSysex(const std::uint8_t* bytes, std::size_t size, int kind = -1,
                      Bank* target = nullptr, int programOverride = -1);
    // Applies one received body (type, kind, bank, program as the message gave them).
    void dispatchReceivedDump(const std::uint8_t* body, std::size_t size, int type, int kind,
                              int bank, int program);
    // (A sound bank file's records are applied by DevicePlug::importSoundBankRecord.)

    // The dump parsers (ParluneDumpParsers.cpp). Without a target they apply a body to the model
    // (nothing is echoed to the device, no undo entries); with one they only fill the bank
    // slot's name, layer count, category and flags. A body that fails a parser's checks changes
    // nothing and gives false.
    // A "GBL1" body into the System parameters (the pressure threshold, which the record does
    // not hold, becomes 0).
    bool parseSystemDump(const std::uint8_t* body, std::size_t size);
    // A drum kit body: the "DRM1" chunk and, when it follows, the kit's "IFX1" chunk (without
    // one the kit's insert effect is reset to none).
    bool parseDrumKitDump(const std::uint8_t* body, std::size_t size, BankSound* target = nullptr);
    // A sound body (its layers, kept bytes and insert effect).
    bool parseSoundDump(const std::uint8_t* body, std::size_t size, BankSound* target = nullptr);
    // The JSON text of the sound's link container into the layers' link flags; false when it is
    // not a JSON object.
    bool parseLinksJson(std::string_view text);

    // ---- Bank store (BankPlug) ----
    void setDumpInProgress(float value) override;
    void receiveSysexIntoBank(const std::uint8_t* bytes, std::size_t size, Bank& target) override;

    // The keyboard's identifier names (parluneParamNames), the keys of its state document.
    const ParamNameRegistry& paramNames() const override;

    // ==== State document (ParlunePlugState.cpp) =================================================
    VstInt32 setChunk(void* data, VstInt32 size, bool isPreset = false) override;
    JsonPtr makeStateJson(bool isPreset) override;
    JsonPtr parseState(std::string_view text, bool isPreset) override;
    void writeProgramParameters(cJSON* object, VstInt32 program) override;
    void readProgramParameters(const cJSON* object, VstInt32 program) override;

    // ==== Settings and folders (ParlunePlugSettings.cpp) ========================================
    // Copies the settings into the model and lets the editor apply its own.
    void readPreferences() override;
    // The user data folder, preset folder and version values, and the first-run copy of the
    // factory presets.
    void setupPresetFolders();

    // Settings copies (read on the sender, process and host threads; the shared ones are
    // DevicePlug's).
    double sysexThrottleMs() const { return throttleMs.load(); }
    // 1 "Vexa61", 2 "Vexa76", 4 "Tavik76".
    std::int32_t getModelByte() const { return modelByte.load(); }

    // ==== Texts (ParlunePlugTexts.cpp) ==========================================================
    void getParameterDisplayText(VstInt32 index, char* text, std::size_t size, VstInt32 arg,
                                 VstInt32 precision) override;
    void formatParameterValue(VstInt32 index, float normalized, char* text, std::size_t size,
                              VstInt32 arg, VstInt32 precision) override;
    using PlugBaseJSON::getProgramName;
    // The name of a program of a bank, "" when there is none.
    std::string getProgramName(std::int32_t bank, std::int32_t program) const;
    // An insert-effect parameter's value text: algorithm 0-39, parameter position, plain value.
    void formatInsertFXValue(std::int32_t algorithm, std::int32_t position, float plain, char* text,
                             std::size_t size) const;

protected:
    // ==== MIDI (ParluneMidi.cpp; the paths themselves are DevicePlug's) ========================
    // SysEx of the host's events and of the device's input port goes to receiveSysex.
    bool receiveDeviceSysex(const std::uint8_t* bytes, std::size_t size,
                            std::int32_t port) override;

    // A scratch model (DummyPlug): the parameter model, names and JSON trees only. It opens no
    // editor or port, reads no settings, touches no folder, file or settings value, and joins
    // neither the device registry nor the instance timer.
    struct ScratchModel {};
    Plug(audioMasterCallback hostCallback, ScratchModel);

    // The bytes of the sound record the model keeps without reading them: 4 + 4 of the sound's
    // common part, 23 of every layer record.
    struct KeptSoundBytes {
        std::array<std::uint8_t, 8> soundCommon{};
        std::array<std::array<std::uint8_t, 23>, kNumLayers> layers{};
    };

    bool waveLabHost = false;

    KeptSoundBytes keptBytes;

    // The receiver's hooks (ParluneReceive.cpp): the keyboard's parsers and links reader, and
    // the parameter messages of effect files (kind 3 the kit's insert effect, 1 the sound's).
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

    // Settings copies (the shared ones are DevicePlug's).
    std::atomic<std::int32_t> modelByte{2};

    // Data (the trees and the sound's path are DevicePlug's).
    std::string defaultDrumKitPath;

private:
    Plug(audioMasterCallback hostCallback, bool scratchModel);

    void loadDefaultDumpFiles();

    // Absolute link propagation ("UI+Automate") of a linked layer parameter.
    void propagateLayerLinks(std::int32_t id, float value);

    std::vector<std::uint8_t> linkableFlags;  // isParamLinkable of each device id
    // The request and send flags of the drum kit and sound (the System's send is DevicePlug's).
    std::array<std::atomic<bool>, 6> senderRequests{};
    // Sets a request and wakes the sender.
    void raiseSenderRequest(SenderRequest request);

    // ---- Sender steps: the work order is the keyboard's SysEx code's; bank transfers go
    // through the shared engine. ----
    int runSenderSteps(SysexPass& pass);
    // Where a message goes: bank and program of the object it addresses.
    struct ObjectAddress {
        int bank = 0;
        int program = 0;
    };
    std::int32_t storedInt(std::int32_t id) const;
    // The kit that drum kit, System and other non-sound messages address (kDrumKitDumpUseBankProg:
    // the song or the rhythm edit kit in bank 10, or the stored kit), and the sound selected for
    // dumps.
    ObjectAddress drumKitTarget() const;
    ObjectAddress soundTarget() const;
    // -1: the builder makes no message for the id; else whether it went out.
    int sendParameterMessage(std::int32_t id, ObjectAddress target, int flag);
    // A single dump request; its reply is awaited with the sender's reply time-out.
    bool sendDumpRequest(int kind, ObjectAddress target);
    bool senderOutputIsDevicePort() const;
    void senderSetDumpInProgress(float value);
    bool senderSendEmptySoundSlot(int bank, int slot);
    bool senderRequestBankSlot(int kind, int bank, int slot);

    friend class DeviceSenderSteps<Plug>;
    DeviceSenderSteps<Plug> senderSteps{*this};
    SysexSender sender{senderSteps};

    friend struct ParlunePlugTestAccess;  // tests set the settings copies and read programs
};

// The keyboard's scratch model: a Plug without a host that leaves no trace (no editor, ports,
// settings, folders, files, registrations or timer). The editor builds one to convert records.
class DummyPlug : public Plug {
public:
    DummyPlug();
    ~DummyPlug() override;
};

// The host layers' factory: a new keyboard instance bound to the host callback.
AudioEffect* createEffectInstance(audioMasterCallback hostCallback);

}  // namespace parlune
