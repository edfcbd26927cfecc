#pragma once
// The VST 3 component of a product bundle: one object per plug-in instance that owns the
// product's plug-in object (our VST 2-style interface) and shows it to a VST 3 host as a single
// component: audio processor, edit controller, unit information, MIDI mapping and the channel
// context listener.
//
// Threads: the host calls the controller side on its UI thread (the thread that called
// initialize) and process() on its audio thread. The plug-in calls hostCallback from any thread
// (audio, UI, its SysEx sender, the private timer thread). Events it sends reach the audio thread
// only through the two output queues; reports meant for the host's component handler are passed
// on the UI thread only (see HandlerQueue).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/PlugBase.h"
#include "kit/vst2/AEffect.h"
#include "kit/vst3/Component.h"
#include "kit/vst3/Host.h"
#include "kit/vst3/SingleComponentEffect.h"
#include "vst3/Product.h"

namespace Steinberg::Vst {

class HandlerQueue;
struct OutputQueues;

// The plug-in's own note record (event type 9), which it may put into an event list beside
// ordinary VST 2 events.
struct VstNoteRecord {
    static constexpr VstInt32 kType = 9;
    static constexpr VstInt32 kNoteOnFlag = static_cast<VstInt32>(0x80000000u);  // else note-off
    static constexpr VstInt32 kLiveFlag = 1;

    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt16 channel;  // 0-15
    VstInt16 pitch;
    float tuning;     // cents
    float velocity;   // 0..1
    VstInt32 length;  // samples, note-on only
    VstInt32 noteId;
};
static_assert(sizeof(VstNoteRecord) == 36);

class VST3Wrap : public SingleComponentEffect,
                 public IMidiMapping,
                 public IGainReductionInfo,
                 public IInfoListener,
                 public IUnitInfo {
public:
    // Parameter ids beside the plug-in's own 0 .. numParams - 1.
    static constexpr ParamID kProgramId = 0x70726F67;     // 'prog'
    static constexpr ParamID kPitchBendId = 0x70697463;   // 'pitc' + channel
    static constexpr ParamID kAftertouchId = 0x61667474;  // 'aftt' + channel
    static constexpr ParamID kControllerId = 0x6374726C;  // 'ctrl' + number + 128 * channel
    // Vendor-specific queries of the plug-in: maker code and selectors.
    static constexpr VstInt32 kMakerCode = 0x5A4B4155;            // 'ZKAU'
    static constexpr VstInt32 kProgramChangeNotice = 0x70726368;  // 'prch'
    // At most this many records wait in each output queue; newer ones are dropped.
    static constexpr int kMaxQueuedRecords = 4096;
    // Largest state a host stream may hand us.
    static constexpr int64 kMaxStateBytes = 64 * 1024 * 1024;

    explicit VST3Wrap(const ProductDescription& product);

    // The factory's create function; `context` is the product's `const ProductDescription*`.
    static FUnknown* createInstance(void* context);
    // The VST 2-style host callback the plug-in object is made with.
    static VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                  void* ptr, float opt);

    PlugBase* getPlug() const { return plug.get(); }
    const char* getHostName() const { return hostName; }

    // FUnknown.
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override;
    uint32 PLUGIN_API addRef() override { return SingleComponentEffect::addRef(); }
    uint32 PLUGIN_API release() override { return SingleComponentEffect::release(); }

    // Component (VST3Wrap.cpp).
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    uint32 PLUGIN_API getTailSamples() override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // Processing (VST3WrapProcess.cpp).
    tresult PLUGIN_API process(ProcessData& data) override;

    // Parameters (VST3WrapParams.cpp).
    int32 PLUGIN_API getParameterCount() override;
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                             ParamValue& valueNormalized) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;

    // Edits reported to the host: only ids the host knows pass, and only on the UI thread
    // (calls from other threads are queued).
    tresult beginEdit(ParamID id) override;
    tresult performEdit(ParamID id, ParamValue valueNormalized) override;
    tresult endEdit(ParamID id) override;
    virtual tresult restartComponent(int32 flags);
    virtual void programChangedByPlugin(VstInt32 program);

    // IMidiMapping.
    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                   CtrlNumber midiControllerNumber,
                                                   ParamID& id) override;
    // IGainReductionInfo (offered only when the plug-in reports a gain reduction).
    double PLUGIN_API getGainReductionValueInDb() override;
    // IInfoListener.
    tresult PLUGIN_API setChannelContextInfos(IAttributeList* list) override;

    // IUnitInfo.
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) override;
    int32 PLUGIN_API getProgramListCount() override;
    tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) override;
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex,
                                      String128 name) override;
    tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                      String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex,
                                           int16 midiPitch, String128 name) override;
    UnitID PLUGIN_API getSelectedUnit() override;
    tresult PLUGIN_API selectUnit(UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                    UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                          IBStream* data) override;

    // Channel names of a speaker arrangement in channel-position order (surround layouts
    // reordered to the plug-in's channel order).
    static std::vector<ChannelName> buildChannelNames(SpeakerArrangement arr);
    // Name of the speaker at index `index` of `arr` (its (index + 1)-th set bit); "" for none.
    static std::string speakerName(SpeakerArrangement arr, int32 index, bool midSide);

    // For tests: the SysEx byte copies handed to the host by the last process call.
    std::size_t sysexCopiesHeld() const;

protected:
    ~VST3Wrap() override;

private:
    // Parameter ids and layout (VST3WrapParams.cpp).
    int32 pseudoChannels() const { return midiPerChannel ? 16 : 1; }
    int32 controllerCount() const { return midiPerChannel ? 2048 : 128; }
    bool hasPitchBendParams() const { return midiInputEnabled && midiPitchBend; }
    bool hasAftertouchParams() const { return midiInputEnabled && midiAftertouch; }
    bool hasControllerParams() const { return midiInputEnabled && midiControllers; }
    bool isPitchBendId(ParamID id) const;
    bool isAftertouchId(ParamID id) const;
    bool isControllerId(ParamID id) const;
    bool isPseudoId(ParamID id) const;
    // Ids the host learns from getParameterInfo.
    bool isExposedId(ParamID id) const;
    bool hasMidiUnit() const { return midiPitchBend || midiAftertouch || midiControllers; }
    int32 midiUnitId() const;
    void sendMidiFromParameter(ParamID id, ParamValue value);
    void applyInputParameterChanges(IParameterChanges* changes);
    // Host form <-> plug-in form of a plug-in parameter value.
    ParamValue toHost(ParamID id, double plugValue) const;
    float toPlug(ParamID id, double hostValue) const;
    // The host form of what the plug-in keeps when it is given host value `hostValue`.
    ParamValue heldHostValue(ParamID id, ParamValue hostValue) const;
    // The default a host gets for a plug-in parameter with `steps` steps: the value the
    // plug-in started at, which snapped by the host to its grid still brings the plug-in back
    // to that plain value.
    ParamValue hostDefault(int32 index, int32 steps) const;
    void refreshValueCache();

    // Processing (VST3WrapProcess.cpp).
    bool acceptsChannelCount(int32 channels) const;
    void fillTimeInfo(const ProcessContext& context);
    void deliverInputEvents(IEventList* events);
    void drainOutputQueues(IEventList* events);
    void queueEventsFromPlug(const VstEvents* events);
    VstIntPtr answerPlug(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    std::unique_ptr<PlugBase> plug;
    std::unique_ptr<OutputQueues> queues;
    std::unique_ptr<HandlerQueue> handlerQueue;

    int32 numPrograms = 0;
    int32 numParams = 0;
    int32 midiInputEnabled = 0;
    VstTimeInfo timeInfo{};
    bool canMono = false;
    std::atomic<bool> offline{false};
    std::atomic<bool> programChangeFromHost{false};
    bool processing = true;
    // While the host's state is being applied no edit is reported back to it.
    std::atomic<bool> applyingState{false};
    int32 midiPitchBend = 0;
    int32 midiAftertouch = 0;
    int32 midiControllers = 0;
    int32 midiChannelBus = 0;
    int32 midiPerChannel = 0;
    // Host-form values, written on the UI and the audio thread (a late value only changes what
    // the host reads back); -1 in the MIDI caches means never set.
    std::unique_ptr<std::atomic<double>[]> valueCache;
    // The plug-in's normalised values as it was made: what a new instance holds.
    std::vector<float> startValues;
    std::unique_ptr<std::atomic<double>[]> pitchBendCache;
    std::unique_ptr<std::atomic<double>[]> aftertouchCache;
    std::unique_ptr<std::atomic<double>[]> controllerCache;
    char hostName[128] = {};  // UTF-8
};

}  // namespace Steinberg::Vst
