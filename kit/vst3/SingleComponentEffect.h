#pragma once
// One object that is at the same time the processing component and the edit controller of a
// VST 3 effect. It keeps the bus lists the host asks about, the host's context and component
// handler (each with one reference), the last processing set-up, and forwards edits to the
// handler. Everything a concrete effect does (processing, parameters, state, views) comes from
// its subclass; the answers here are the defaults a host gets until then.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "kit/vst3/Component.h"
#include "kit/vst3/Host.h"

namespace Steinberg::Vst {

// One bus as the host sees it. Audio buses carry a speaker arrangement (the channel count is
// its number of speakers); event buses carry a channel count.
struct Bus {
    std::u16string name;
    BusType busType = kMain;
    uint32 flags = BusInfo::kDefaultActive;
    SpeakerArrangement arrangement = SpeakerArr::kEmpty;  // audio buses only
    int32 channelCount = 0;                               // event buses only
    bool active = false;                                  // set by the host through activateBus
};

class SingleComponentEffect : public IComponent,
                              public IAudioProcessor,
                              public IEditController,
                              public IEditController2,
                              public IConnectionPoint {
public:
    SingleComponentEffect();
    SingleComponentEffect(const SingleComponentEffect&) = delete;
    SingleComponentEffect& operator=(const SingleComponentEffect&) = delete;

    // FUnknown (one count for every interface of the object).
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // IPluginBase, shared by the component and the controller faces.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    tresult PLUGIN_API terminate() override;

    // IComponent.
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                  BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override;
    // Shared by the component and the controller faces.
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    // IAudioProcessor.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arr) override;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override;
    tresult PLUGIN_API process(ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override;

    // IEditController. The base has no parameters.
    tresult PLUGIN_API setComponentState(IBStream* state) override;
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
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // IEditController2.
    tresult PLUGIN_API setKnobMode(KnobMode mode) override;
    tresult PLUGIN_API openHelp(TBool onlyCheck) override;
    tresult PLUGIN_API openAboutBox(TBool onlyCheck) override;

    // IConnectionPoint: a single object needs no messages between its halves, so connections
    // are accepted and messages ignored.
    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override;
    tresult PLUGIN_API notify(IMessage* message) override;

    // Edits made by the plug-in, passed to the host's component handler; kResultFalse while no
    // handler is set.
    virtual tresult beginEdit(ParamID id);
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized);
    virtual tresult endEdit(ParamID id);

    // Bus lists, filled before or during initialize.
    Bus& addAudioInput(std::u16string_view name, SpeakerArrangement arr, BusType type = kMain,
                       uint32 flags = BusInfo::kDefaultActive);
    Bus& addAudioOutput(std::u16string_view name, SpeakerArrangement arr, BusType type = kMain,
                        uint32 flags = BusInfo::kDefaultActive);
    Bus& addEventInput(std::u16string_view name, int32 channels = 16, BusType type = kMain,
                       uint32 flags = BusInfo::kDefaultActive);
    Bus& addEventOutput(std::u16string_view name, int32 channels = 16, BusType type = kMain,
                        uint32 flags = BusInfo::kDefaultActive);
    // The list of one media type and direction; null for values outside the enums.
    std::vector<Bus>* getBusList(MediaType type, BusDirection dir);
    // The bus or null when any argument is out of range.
    Bus* getBus(MediaType type, BusDirection dir, int32 index);

    FUnknown* getHostContext() const { return hostContext; }
    IComponentHandler* getComponentHandler() const { return componentHandler; }
    const ProcessSetup& getProcessSetup() const { return processSetup; }
    KnobMode getKnobMode() const { return knobMode; }

protected:
    // Runs when the last reference goes; releases what terminate did not.
    virtual ~SingleComponentEffect();

    std::vector<Bus> audioInputs, audioOutputs, eventInputs, eventOutputs;
    FUnknown* hostContext = nullptr;
    IComponentHandler* componentHandler = nullptr;
    ProcessSetup processSetup{kRealtime, kSample32, 1024, 44100.0};
    KnobMode knobMode = kCircularMode;

private:
    std::atomic<uint32> refCount{1};
};

}  // namespace Steinberg::Vst
