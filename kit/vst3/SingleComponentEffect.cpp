/*
 * Supplies the default behaviour of an effect whose component and controller are one object. Bus
 * queries go through getBus and getBusList to four vectors, which the add functions fill and
 * terminate empties. Initialize and setComponentHandler take references that terminate or the
 * destructor gives back, and edits travel through the stored handler to the host. The processing,
 * state, parameter and view calls return fixed or pass-through answers for a subclass to override.
 */
#include "kit/vst3/SingleComponentEffect.h"

#include <algorithm>
#include <bit>

namespace Steinberg::Vst {

namespace {

// Copies a bus name into a host record, cut to fit and always zero-terminated.
void copyName(const std::u16string& from, String128 to) {
    // A String128 holds 128 units, so at most 127 are copied and the last place is left for the
    // zero; a name of 200 units is cut to 127.
    const std::size_t n = std::min<std::size_t>(from.size(), 127);
    std::copy_n(from.data(), n, to);
    to[n] = 0;
}

}  // namespace

SingleComponentEffect::SingleComponentEffect() = default;

// After terminate both pointers are null and nothing is released here; otherwise this gives back
// the references still held.
SingleComponentEffect::~SingleComponentEffect() {
    if (componentHandler != nullptr) componentHandler->release();
    if (hostContext != nullptr) hostContext->release();
}

// Each interface base sits at its own place in the object, so the pointer must be cast to the
// asked interface before it is stored as void*. Storing plain this would hand out the wrong base
// for some ids.
tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID id, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    void* found = nullptr;
    // FUnknown and IPluginBase exist several times in the object; the component's copy answers.
    if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IPluginBase::iid) ||
        tuidEqual(id, IComponent::iid)) {
        found = static_cast<IComponent*>(this);
    } else if (tuidEqual(id, IAudioProcessor::iid)) {
        found = static_cast<IAudioProcessor*>(this);
    } else if (tuidEqual(id, IEditController::iid)) {
        found = static_cast<IEditController*>(this);
    } else if (tuidEqual(id, IEditController2::iid)) {
        found = static_cast<IEditController2*>(this);
    } else if (tuidEqual(id, IConnectionPoint::iid)) {
        found = static_cast<IConnectionPoint*>(this);
    }
    *obj = found;
    // An unknown id leaves *obj null and takes no reference.
    if (found == nullptr) return kNoInterface;
    addRef();
    return kResultOk;
}

uint32 PLUGIN_API SingleComponentEffect::addRef() {
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API SingleComponentEffect::release() {
    // As the count is shared, the object goes only when the references to all its interfaces are
    // gone. The result is kept in a local because the members no longer exist after the delete.
    const uint32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) {
    // A second initialize before terminate is refused. A null context is taken (there is then
    // nothing to keep), so such an object cannot tell a repeated call.
    if (hostContext != nullptr) return kResultFalse;
    // The context is kept with its own reference until terminate, so it stays usable through
    // getHostContext for that whole time.
    hostContext = context;
    if (hostContext != nullptr) hostContext->addRef();
    return kResultOk;
}

// Undoes initialize and allows another one, which must add the buses again because the lists are
// emptied, including buses added before initialize. Bus pointers and references obtained earlier
// are invalid afterwards. The processing set-up and the knob mode are kept.
tresult PLUGIN_API SingleComponentEffect::terminate() {
    audioInputs.clear();
    audioOutputs.clear();
    eventInputs.clear();
    eventOutputs.clear();
    if (componentHandler != nullptr) {
        componentHandler->release();
        // Set to null so that the destructor, or a second terminate, does not release the handler
        // again.
        componentHandler = nullptr;
    }
    if (hostContext != nullptr) {
        hostContext->release();
        hostContext = nullptr;
    }
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) {
    return kNotImplemented;  // the controller is this object; there is no separate class
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode) {
    return kNotImplemented;
}

// Returns the member list itself, so changes made through the pointer change the effect's buses.
// The other bus lookups rely on null for an unknown type or direction.
std::vector<Bus>* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) {
    if (type == kAudio) {
        if (dir == kInput) return &audioInputs;
        if (dir == kOutput) return &audioOutputs;
    } else if (type == kEvent) {
        if (dir == kInput) return &eventInputs;
        if (dir == kOutput) return &eventOutputs;
    }
    return nullptr;
}

// The result points into the vector and holds until a bus is added to that list or the lists are
// cleared. With two buses, index 1 is the last valid one.
Bus* SingleComponentEffect::getBus(MediaType type, BusDirection dir, int32 index) {
    std::vector<Bus>* list = getBusList(type, dir);
    if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
        return nullptr;
    }
    return &(*list)[static_cast<std::size_t>(index)];
}

// An unknown type or direction counts as having no buses rather than as an error.
int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) {
    const std::vector<Bus>* list = getBusList(type, dir);
    return list == nullptr ? 0 : static_cast<int32>(list->size());
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& info) {
    const Bus* bus = getBus(type, dir, index);
    if (bus == nullptr) return kInvalidArgument;
    info.mediaType = type;
    info.direction = dir;
    // An arrangement has one bit per speaker, so the number of set bits is the channel count:
    // binary 11 gives 2, and an empty arrangement gives 0. Past the null check the type is audio
    // or event, so the other branch serves event buses.
    info.channelCount =
        type == kAudio ? static_cast<int32>(std::popcount(bus->arrangement)) : bus->channelCount;
    copyName(bus->name, info.name);
    info.busType = bus->busType;
    info.flags = bus->flags;
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state) {
    Bus* bus = getBus(type, dir, index);
    if (bus == nullptr) return kInvalidArgument;
    // Only the flag is recorded; any nonzero state counts as active.
    bus->active = state != 0;
    return kResultTrue;
}

// Accepts the change without recording it; an effect that prepares or frees resources on
// activation does so in an override.
tresult PLUGIN_API SingleComponentEffect::setActive(TBool) {
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*) {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream*) {
    return kNotImplemented;
}

// All checks come before the first write, so a refused call leaves every arrangement as it was.
// Values are stored without judging them; an effect limited to certain layouts must override this.
tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs,
                                                             int32 numIns,
                                                             SpeakerArrangement* outputs,
                                                             int32 numOuts) {
    if (numIns < 0 || numOuts < 0) return kInvalidArgument;
    // A null array is allowed only together with a count of 0.
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr)) {
        return kInvalidArgument;
    }
    // More arrangements than buses: the host asks for a layout this effect does not have.
    if (static_cast<std::size_t>(numIns) > audioInputs.size() ||
        static_cast<std::size_t>(numOuts) > audioOutputs.size()) {
        return kResultFalse;
    }
    // Fewer arrangements than buses is accepted: with three inputs and numIns = 1, only the first
    // changes.
    for (int32 i = 0; i < numIns; ++i)
        audioInputs[static_cast<std::size_t>(i)].arrangement = inputs[i];
    for (int32 i = 0; i < numOuts; ++i) {
        audioOutputs[static_cast<std::size_t>(i)].arrangement = outputs[i];
    }
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr) {
    // The media type is fixed to audio, so an index that exists only among the event buses is
    // refused.
    const Bus* bus = getBus(kAudio, dir, index);
    if (bus == nullptr) return kInvalidArgument;
    arr = bus->arrangement;
    return kResultTrue;
}

// Offers 32-bit samples only; a subclass that also handles 64-bit ones must override this along
// with process.
tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() {
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) {
    // The structure is copied, so the host's own need not outlive the call. Its values are stored
    // unchecked and read back through getProcessSetup.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) {
    return kResultOk;
}

// Reports success without touching the output buffers, so a subclass must write them itself.
tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) {
    return kResultOk;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() {
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setComponentState(IBStream*) {
    return kNotImplemented;
}

// Must be overridden together with getParameterInfo: the host asks for indexes below this count,
// and the base refuses them all.
int32 PLUGIN_API SingleComponentEffect::getParameterCount() {
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32, ParameterInfo&) {
    return kInvalidArgument;  // no parameter has any index
}

tresult PLUGIN_API SingleComponentEffect::getParamStringByValue(ParamID, ParamValue, String128) {
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getParamValueByString(ParamID, TChar*, ParamValue&) {
    return kResultFalse;
}

// Plain and normalized values are the same here, and plainParamToNormalized is the matching
// inverse. A subclass that changes one must change the other, or values will not survive the round
// trip.
ParamValue PLUGIN_API SingleComponentEffect::normalizedParamToPlain(ParamID,
                                                                    ParamValue valueNormalized) {
    return valueNormalized;
}

ParamValue PLUGIN_API SingleComponentEffect::plainParamToNormalized(ParamID,
                                                                    ParamValue plainValue) {
    return plainValue;
}

ParamValue PLUGIN_API SingleComponentEffect::getParamNormalized(ParamID) {
    return 0.0;
}

// Refuses every id, in line with a parameter count of 0.
tresult PLUGIN_API SingleComponentEffect::setParamNormalized(ParamID, ParamValue) {
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::setComponentHandler(IComponentHandler* handler) {
    // Setting the same handler again leaves its reference count alone. Null passes through the
    // code below and simply drops the current handler.
    if (handler == componentHandler) return kResultTrue;
    // Take the new reference before giving the old one back, in case they share an object.
    if (handler != nullptr) handler->addRef();
    if (componentHandler != nullptr) componentHandler->release();
    componentHandler = handler;
    return kResultTrue;
}

// Null tells the host that there is no editor view.
IPlugView* PLUGIN_API SingleComponentEffect::createView(FIDString) {
    return nullptr;
}

tresult PLUGIN_API SingleComponentEffect::setKnobMode(KnobMode mode) {
    knobMode = mode;
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::openHelp(TBool) {
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::openAboutBox(TBool) {
    return kResultFalse;
}

// The other side is only checked for null and not stored, so no reference is taken and disconnect
// has nothing to undo.
tresult PLUGIN_API SingleComponentEffect::connect(IConnectionPoint* other) {
    return other == nullptr ? kInvalidArgument : kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::disconnect(IConnectionPoint* other) {
    return other == nullptr ? kInvalidArgument : kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::notify(IMessage*) {
    return kResultOk;
}

// An edit is a sequence of beginEdit, any number of performEdit calls and endEdit for the same id,
// which the host can treat as one gesture. Nothing here enforces that order.
tresult SingleComponentEffect::beginEdit(ParamID id) {
    return componentHandler != nullptr ? componentHandler->beginEdit(id) : kResultFalse;
}

// The value goes to the host as given and must already be normalized; the controller's own value
// is not changed by this call.
tresult SingleComponentEffect::performEdit(ParamID id, ParamValue valueNormalized) {
    return componentHandler != nullptr ? componentHandler->performEdit(id, valueNormalized)
                                       : kResultFalse;
}

tresult SingleComponentEffect::endEdit(ParamID id) {
    return componentHandler != nullptr ? componentHandler->endEdit(id) : kResultFalse;
}

namespace {

// Copies the name, so the view need not outlive the call. The new bus starts inactive, with the
// arrangement and channel count at their defaults for the caller to set.
Bus& appendBus(std::vector<Bus>& list, std::u16string_view name, BusType type, uint32 flags) {
    Bus bus;
    bus.name.assign(name);
    bus.busType = type;
    bus.flags = flags;
    // The returned reference is valid only until the next bus joins the same list, because growth
    // may move the elements.
    return list.emplace_back(std::move(bus));
}

}  // namespace

// Only the arrangement is set; channelCount stays 0 because getBusInfo works out an audio bus's
// channels from its speakers. The bus takes the next index in its list, so the order of calls is
// the order the host sees.
Bus& SingleComponentEffect::addAudioInput(std::u16string_view name, SpeakerArrangement arr,
                                          BusType type, uint32 flags) {
    Bus& bus = appendBus(audioInputs, name, type, flags);
    bus.arrangement = arr;
    return bus;
}

Bus& SingleComponentEffect::addAudioOutput(std::u16string_view name, SpeakerArrangement arr,
                                           BusType type, uint32 flags) {
    Bus& bus = appendBus(audioOutputs, name, type, flags);
    bus.arrangement = arr;
    return bus;
}

// An event bus is the reverse case: the channel count is stored and reported as it is, while the
// arrangement stays empty.
Bus& SingleComponentEffect::addEventInput(std::u16string_view name, int32 channels, BusType type,
                                          uint32 flags) {
    Bus& bus = appendBus(eventInputs, name, type, flags);
    bus.channelCount = channels;
    return bus;
}

// Inputs and outputs are numbered separately, so the first event output has index 0 whatever
// inputs exist.
Bus& SingleComponentEffect::addEventOutput(std::u16string_view name, int32 channels, BusType type,
                                           uint32 flags) {
    Bus& bus = appendBus(eventOutputs, name, type, flags);
    bus.channelCount = channels;
    return bus;
}

}  // namespace Steinberg::Vst
