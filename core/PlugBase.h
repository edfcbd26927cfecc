#pragma once
// The framework's plug-in object: the parameter table and its value curves, programs, A/B
// snapshots, the edit gestures and undo history, display texts, host notifications, the host's
// process level and the pin queries. Products derive from it (through the JSON state layer)
// and supply the table, the process bodies and the hooks below.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ParamInfo.h"
#include "kit/vst2/AudioEffect.h"

// A program or an A/B snapshot.
struct ProgramRecord {
    char name[64] = "-";        // at most 63 characters
    std::vector<float> values;  // normalised values indexed by parameter id

    ProgramRecord() = default;
    // `numValues` values (never fewer than numParams): each device parameter at its normalised
    // default computed from `table` (and written back into the table's `normalized`), the
    // product's extra per-program values at 0.
    ProgramRecord(ParamInfo* table, std::int32_t numParams, std::int32_t numValues);
};

// A channel name the host layer shows; `altName` is the mid/side name.
struct ChannelName {
    std::int32_t channel;
    std::string name;
    std::string altName;
};

// One step of the undo history: a parameter index (or a marker index below 0) and the
// normalised value to go back to. Markers carry the value 0.
struct UndoEntry {
    std::int32_t index;
    float value;

    static constexpr std::int32_t kGroupOpen = -1000;
    static constexpr std::int32_t kGroupClose = -1001;
    // Editor entries: whole-state snapshots the editor keeps (preset form, bank form).
    static constexpr std::int32_t kEditorPresetState = -1002;
    static constexpr std::int32_t kEditorBankState = -1003;
    // Product markers around an applied dump; the product acts on them, the base does not.
    static constexpr std::int32_t kDumpOpen = -1004;
    static constexpr std::int32_t kDumpClose = -1005;

    friend bool operator==(const UndoEntry&, const UndoEntry&) = default;
};

class GlobalPreferences;

class PlugBase : public AudioEffectX {
public:
    // `paramTable` is the product's table of numParams entries; it must outlive the object, and
    // its `normalized` fields receive the normalised defaults. `numProgramValues` is the length
    // of every program's value array (device parameters plus the product's extra values).
    PlugBase(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
             VstInt32 uniqueId, ParamInfo* paramTable, VstInt32 numProgramValues);
    ~PlugBase() override;

    // ---- Kit operations ----------------------------------------------------------------------
    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;
    void resume() override;
    void setSampleRate(float rate) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) override;
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name, std::size_t size) override;
    void getParameterLabel(VstInt32 index, char* text, std::size_t size) override;
    void getParameterDisplay(VstInt32 index, char* text, std::size_t size) override;
    void getParameterName(VstInt32 index, char* text, std::size_t size) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    bool beginEdit(VstInt32 index) override;
    bool endEdit(VstInt32 index) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text,
                               std::size_t size) override;
    bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* text, std::size_t size) override;
    bool getVendorString(char* text, std::size_t size) override;
    VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
    VstInt32 getPlugCategory() override;

    // ---- Settings --------------------------------------------------------------------------------
    // Re-reads the product's settings store and applies what it says (the product's settings
    // hook; the editor calls it when the settings changed). Nothing here.
    virtual void readPreferences() {}
    // The product's settings store, or null when the object has none.
    virtual GlobalPreferences* getGlobalPreferences() { return nullptr; }

    // ---- Parameters ----------------------------------------------------------------------------
    // Queries answer fixed defaults for an index outside the table (see each).
    virtual float getParameterDefault(VstInt32 index);  // normalised default; 0
    virtual void setProgramNameIndexed(const char* name, VstInt32 index);
    virtual float plainToNormalized(VstInt32 index, float plain);       // 0
    virtual float normalizedToPlain(VstInt32 index, float normalized);  // 0
    virtual float getParameterNormalized(VstInt32 index);               // 0
    virtual float getParameterPlain(VstInt32 index);                    // 0
    // The value the object keeps when a host sets parameter `index` to `normalized`: a stepped
    // parameter's step (the normalised value of its plain value), any other value within 0..1;
    // a state saved and loaded again gives it back unchanged. Products narrow it to what their
    // device holds. A bad index answers `normalized`.
    virtual float heldValue(VstInt32 index, float normalized);
    // The current value as text; nothing is written for a bad index.
    virtual void getParameterDisplayText(VstInt32 index, char* text, std::size_t size, VstInt32 arg,
                                         VstInt32 precision);
    // `normalized` of parameter `index` as text with its unit; a negative precision picks the
    // unit's default. `arg` is for the products' overrides.
    virtual void formatParameterValue(VstInt32 index, float normalized, char* text,
                                      std::size_t size, VstInt32 arg, VstInt32 precision);
    virtual VstInt32 getParameterKind(VstInt32 index);          // -1
    virtual float getParameterMin(VstInt32 index);              // 0
    virtual float getParameterMax(VstInt32 index);              // 1
    virtual VstInt32 getParameterNumSteps(VstInt32 index);      // 0
    virtual VstInt32 getParameterStepMultiple(VstInt32 index);  // 1
    // For the integer kinds: between this class's normalised values (d + 1 steps) and a plain
    // linear 0..1 scale as hosts expect it; other parameters: the value unchanged.
    virtual float convertIntegerRange(VstInt32 index, float value, bool toLinear);
    virtual VstInt32 getParameterGroup(VstInt32 index);  // 0
    // The product's default-state file, or null.
    virtual const char* getDefaultStatePath();

    // ---- Programs and A/B snapshots ------------------------------------------------------------
    virtual void recallABSlot(VstInt32 slot);
    virtual void storeABSlot(VstInt32 slot);
    virtual VstInt32 getCurrentABSlot();
    virtual void setCurrentProgramIndex(VstInt32 index);
    virtual void setABParameterIndex(VstInt32 index);
    virtual void selectABSlotAutomated(VstInt32 slot);

    // The product's model tick, called every 10 ms on the GUI thread.
    virtual void onTimerTick();

    // ---- Edits and undo ------------------------------------------------------------------------
    virtual void setParameterPlain(VstInt32 index, float plain, bool skipUndo);
    virtual void setParameterPlainAsUndoGroup(VstInt32 index, float plain, bool skipUndo);
    // One complete edit: gesture, automated change, end of gesture. Without skipUndo the
    // object's own beginEdit/endEdit record it for undo; with it only the host hears of it.
    virtual void setParameterWithEdit(VstInt32 index, float normalized, bool skipUndo);
    virtual void setParameterAsUndoGroup(VstInt32 index, float normalized, bool skipUndo);
    virtual void beginUndoGroup();
    virtual void endUndoGroup();
    virtual void undo();
    virtual void redo();
    virtual bool canUndo();
    virtual bool canRedo();
    virtual void clearUndoHistory();

    // ---- Host layer ----------------------------------------------------------------------------
    virtual float getGainReduction(VstInt32 channel);  // -1: no value
    virtual bool supportsAnyChannelCount();
    virtual void setChannelNames(const std::vector<ChannelName>& names);
    virtual void onOfflineChanged(bool isOffline);
    // Asks the host's process level (offline = 4), follows it and answers it.
    virtual VstInt32 updateProcessLevel();
    // The host's name for the channel this instance sits on.
    virtual void setChannelContext(const char* channelName);
    virtual VstInt32 getNumUnitNames();
    // Name of unit i + 1 ("" outside the list).
    virtual const char* getUnitName(VstInt32 i);
    // Whether setChunk would apply these bytes as state (nothing is applied here). The base
    // cannot tell and answers true.
    virtual bool acceptsChunk(const void* data, VstInt32 size, bool isPreset);
    virtual void setFlag1(bool state);
    virtual void setFlag2(bool state);
    // Called after every change of state; `firstChange` is true except after a sample-rate
    // change and for repeated changes of one parameter since the last resume.
    virtual void onStateChanged(bool firstChange);
    virtual void undoRedo(bool redo);
    virtual void processDoubleBody(double** inputs, double** outputs, VstInt32 sampleFrames,
                                   double mix) = 0;
    virtual void processBody(float** inputs, float** outputs, VstInt32 sampleFrames, float mix) = 0;

    // Sets a parameter from a raw integer the device sent: sign-extended from `width` bytes
    // (1 or 2; anything else = 32 bits) when the parameter's range goes below 0.
    void setParameterFromRawValue(VstInt32 index, VstInt32 raw, VstInt32 width);

    VstInt32 getNumParams() const { return numParams; }
    VstInt32 getNumPrograms() const { return numPrograms; }
    const std::vector<ChannelName>& getChannelNames() const { return channelNames; }
    bool isOffline() const { return offline; }
    // Whether parameter `index` changed since the last resume.
    bool isParamChanged(VstInt32 index) const;
    // Copies of the undo and redo stacks (bottom first).
    std::vector<UndoEntry> undoEntries() const;
    std::vector<UndoEntry> redoEntries() const;

    // 1 once the editor took an edit or showed a changed value (each sets it before anything
    // else); for the host-state code. Written on the GUI thread, read on any.
    std::atomic<std::uint8_t> stateModified{0};

protected:
    bool validParam(VstInt32 index) const { return index >= 0 && index < numParams; }
    // The current program and A/B snapshot, or null when the number is outside the lists.
    ProgramRecord* currentProgramRecord();
    ProgramRecord* currentABRecord();
    // A record of the product's size holding the defaults (programs, snapshots, references).
    ProgramRecord makeProgramRecord();
    // Gives the object `count` A/B snapshots, each at the defaults; snapshot 0 becomes current.
    void allocateABSlots(VstInt32 count);
    VstInt32 numABSlots() const { return static_cast<VstInt32>(abSlots.size()); }
    // Marks parameter `index` changed; true when it was not marked since the last resume.
    bool markParamChanged(VstInt32 index);
    void clearChangedParams();
    // Host notifications; the gestures stay silent while gesturesOff.
    void hostBeginEdit(VstInt32 index);
    void hostEndEdit(VstInt32 index);
    // values[index] = the value its plain form stands for (the value a host would get back).
    void quantiseStoredValues(ProgramRecord& record);
    float quantised(VstInt32 index, float normalized);
    // Sets one parameter as recalled programs and undo do: with notifyHost as a complete host
    // gesture (begin edit, automate, end edit: setParameterWithEdit skipping undo), otherwise
    // silently.
    void applyParameterValue(VstInt32 index, float normalized, bool notifyHost);

    // ---- Undo history; every helper takes undoLock itself -------------------------------------
    // The value an undo entry records for `index`: a parameter's current normalised value (the
    // A/B selector: its current snapshot in normalised form), 0 for anything else. Products
    // answer for their own tags.
    virtual float currentUndoValue(VstInt32 index);
    // Re-applies one entry taken off a stack by undo (redo false) or redo. The base applies
    // parameters (as a complete host gesture) and hands editor entries to the editor; markers
    // and unknown indices do nothing. Products act on their own entries here.
    virtual void applyUndoEntry(const UndoEntry& entry, bool redo);
    void pushUndoEntry(VstInt32 index, float value);
    // Ends what an edit of `index` recorded: the nearest entry of `index` is dropped when it
    // holds `current` (nothing changed); otherwise the redo stack is emptied, unless an undo
    // or redo is running.
    void finishUndoEntry(VstInt32 index, float current);
    // Closes a bracket opened with `openIndex`: a bracket with nothing inside is removed,
    // otherwise `closeIndex` is pushed.
    void closeUndoBracket(VstInt32 openIndex, VstInt32 closeIndex);
    void clearRedoStack();

    std::vector<ProgramRecord> programs;
    std::unique_ptr<ParamInfo[]> params;  // numParams entries: current plain and normalised
    std::vector<ProgramRecord> abSlots;
    VstInt32 currentABSlot = 0;
    ParamInfo* paramTable;  // the product's table, not owned
    VstInt32 numProgramValues;
    bool applyingProgram = false;
    VstInt32 abParamIndex = -1;  // parameter that selects the A/B snapshot; -1 = none
    bool notifyHostOnRecall = true;
    // True while an undo or redo re-applies values; read by edits on other threads.
    std::atomic<bool> undoing{false};
    VstInt32 processedFrames = 0;  // running sum of processed frames (wraps)
    // The history is written by the GUI thread (edits, undo) and by the process thread (applied
    // dumps) at once: undoLock guards both stacks and undoGroupDepth. It is never held while
    // the host, the editor or a parameter is called.
    mutable std::recursive_mutex undoLock;
    std::vector<UndoEntry> undoStack;  // top = last element
    std::vector<UndoEntry> redoStack;
    // Open undo groups; only the outermost pair of markers is recorded.
    VstInt32 undoGroupDepth = 0;
    std::uint32_t undoHistoryEpoch = 0;  // counts clearUndoHistory calls
    std::vector<ChannelName> channelNames;
    bool offline = false;
    std::vector<std::string> unitNames;
    bool gesturesOff = false;
    bool hostFlag1 = false;
    bool hostFlag2 = false;

private:
    void addProcessedFrames(VstInt32 frames);
    // The lock of a parameter's stored values (its current value and its places in the current
    // program and A/B snapshot), so that two threads setting one parameter at once leave the
    // four of them from the same call. Parameters share a few locks by index.
    std::mutex& valueStoreLock(std::size_t index) const {
        return valueStoreLocks[index % valueStoreLocks.size()];
    }
    mutable std::array<std::mutex, 16> valueStoreLocks;

    // One bit per parameter; set from any thread (GUI, host, workers), hence atomic words.
    std::vector<std::atomic<std::uint64_t>> changedParams;
};
