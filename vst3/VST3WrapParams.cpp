/*
 * Presents the plug-in object to the host as one list of parameters: its own, then a program
 * parameter, then pseudo-parameters for MIDI pitch bend, aftertouch and controllers. Host values
 * pass through toPlug and plug-in values through toHost. For the plug-in's own parameters,
 * setParamNormalized changes only the value cache, while applyInputParameterChanges sets the
 * plug-in and then updates that cache, from which getParamNormalized answers. Pseudo-parameters
 * become MIDI messages on either path. Edits made by the plug-in travel the other way, through
 * handlerQueue. The units and the program list follow the same numbering.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "core/ValueCurve.h"
#include "vst3/ModuleState.h"
#include "vst3/VST3Wrap.h"
#include "vst3/VST3WrapHandler.h"
#include "vst3/VST3WrapText.h"

namespace Steinberg::Vst {

namespace {

// Plain values of the MIDI pseudo-parameters: 0.5 is the centre (8192, or 64).
double pseudoToPlain(double v, double centre) {
    // Two straight pieces meet at the centre, because the range has one value fewer above it than
    // below. With centre 8192, 0.5 gives 8192 and 1.0 gives 8191 + 8192 = 16383; a single line up
    // to 16383 would put 0.5 at 8191.5.
    const double plain = v <= 0.5 ? v * 2.0 * centre : (2.0 * v - 1.0) * (centre - 1.0) + centre;
    // Fractions are cut, not rounded: with centre 64, 0.75 gives 0.5 * 63 + 64 = 95.5, so 95.
    return std::trunc(plain);
}
double pseudoToNormalized(double p, double centre) {
    // The inverse of pseudoToPlain on whole values: with centre 64, 127 gives 63 * 0.5 / 63 + 0.5
    // = 1.0 and 64 gives 64 / 128 = 0.5.
    return p > centre ? (p - centre) * 0.5 / (centre - 1.0) + 0.5 : p / (2.0 * centre);
}
constexpr double kPitchBendCentre = 8192.0;
constexpr double kControllerCentre = 64.0;

// The number at the start of text, after blanks (spaces, tabs) and an optional sign, as much of
// the text as forms one, read in the C locale whatever the host set; none when the text starts
// with no finite number.
std::optional<double> readNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "inf" and "nan" without reporting an error, hence the separate test for a
    // finite value.
    if (result.ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
    return value;
}

void copyTitle(const std::string& text, String128 out) {
    utf8ToUtf16(text, out, 128);
}

}  // namespace

// ---- Identifier space --------------------------------------------------------------------------

bool VST3Wrap::isPitchBendId(ParamID id) const {
    // The upper bound follows pseudoChannels(): when that is 1, only the base id itself matches.
    return hasPitchBendParams() && id >= kPitchBendId &&
           id < kPitchBendId + static_cast<ParamID>(pseudoChannels());
}

bool VST3Wrap::isAftertouchId(ParamID id) const {
    return hasAftertouchParams() && id >= kAftertouchId &&
           id < kAftertouchId + static_cast<ParamID>(pseudoChannels());
}

bool VST3Wrap::isControllerId(ParamID id) const {
    return hasControllerParams() && id >= kControllerId &&
           id < kControllerId + static_cast<ParamID>(controllerCount());
}

bool VST3Wrap::isPseudoId(ParamID id) const {
    return isPitchBendId(id) || isAftertouchId(id) || isControllerId(id);
}

bool VST3Wrap::isExposedId(ParamID id) const {
    // The cast makes the comparison unsigned, as ParamID is. beginEdit, performEdit and endEdit
    // refuse ids that fail this test before they reach the queue.
    return id < static_cast<ParamID>(numParams) || id == kProgramId || isPseudoId(id);
}

int32 VST3Wrap::midiUnitId() const {
    // The plug-in's units have the ids 1 to n, so the MIDI unit takes n + 1: with three unit names
    // it is 4. getUnitInfo must number it the same way.
    return plug->getNumUnitNames() + 1;
}

ParamValue VST3Wrap::toHost(ParamID id, double plugValue) const {
    // The last argument picks the direction, true towards the host. The value passes through
    // float, so a host's double may not come back bit for bit.
    return plug->convertIntegerRange(static_cast<VstInt32>(id), static_cast<float>(plugValue),
                                     true);
}

float VST3Wrap::toPlug(ParamID id, double hostValue) const {
    return plug->convertIntegerRange(static_cast<VstInt32>(id), static_cast<float>(hostValue),
                                     false);
}

ParamValue VST3Wrap::heldHostValue(ParamID id, ParamValue hostValue) const {
    const auto index = static_cast<VstInt32>(id);
    // Goes to the plug-in's form, through heldValue, and back, so the host is told the value the
    // plug-in would keep and not the one it sent.
    return toHost(id, plug->heldValue(index, toPlug(id, hostValue)));
}

void VST3Wrap::refreshValueCache() {
    // Each slot is a separate atomic. A thread reading during the loop can find some values new
    // and others old, but none half written.
    for (int32 i = 0; i < numParams; ++i)
        valueCache[static_cast<std::size_t>(i)].store(
            toHost(static_cast<ParamID>(i), plug->getParameter(i)), std::memory_order_relaxed);
}

int32 PLUGIN_API VST3Wrap::getParameterCount() {
    // The extra one is the program parameter. The groups counted here must match the order in
    // which getParameterInfo walks them: with 10 plug-in parameters, index 10 is the program and
    // index 11 the first pseudo-parameter.
    int32 count = numParams + 1;
    if (hasPitchBendParams()) count += pseudoChannels();
    if (hasAftertouchParams()) count += pseudoChannels();
    if (hasControllerParams()) count += controllerCount();
    return count;
}

// The host reports "reset to default" with the value we give here, possibly snapped first to
// the grid of stepCount steps. The default is the value the plug-in held when it was made, so
// that a reset gives what a new instance has (the generic insert-effect parameters start at
// their algorithm's values, and the default files a new instance reads may change any value).
// The plug-in's integer parameters spread d + 1 values over its normalised range while hosts
// see d or d + 1 steps, so that value, converted, does not always survive the snap: take the
// grid point next to it that brings the plug-in back to its plain value.
ParamValue VST3Wrap::hostDefault(int32 index, int32 steps) const {
    const float plugDefault = startValues[static_cast<std::size_t>(index)];
    const auto id = static_cast<ParamID>(index);
    const double converted = toHost(id, plugDefault);
    // Without steps there is no grid to snap to, so the converted value stands.
    if (steps <= 0) return converted;
    const float target = plug->normalizedToPlain(index, plugDefault);
    // For example, 0.26 on a grid of 10 steps gives 2.6, nearest point 3; the loop then tries 3,
    // 4, 2, 5 and 1 in that order, leaving out points outside 0 to steps.
    const long nearest = std::lround(converted * steps);
    for (const long offset : {0L, 1L, -1L, 2L, -2L}) {
        const long j = nearest + offset;
        if (j < 0 || j > steps) continue;
        const double v = static_cast<double>(j) / steps;
        // The test is made on plain values, after the trip through toPlug, because that is what
        // the plug-in would end up with when the host sends this grid point.
        if (std::fabs(plug->normalizedToPlain(index, toPlug(id, v)) - target) < 1e-4f) return v;
    }
    // No point within two steps brings the plain value back, so the unsnapped default is given.
    return converted;
}

tresult PLUGIN_API VST3Wrap::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= getParameterCount()) return kResultFalse;
    // Fields not set below stay zero or empty: the units text, and the default value of the
    // aftertouch and controller entries.
    std::memset(&info, 0, sizeof(info));
    if (paramIndex < numParams) {
        char name[128] = {};
        plug->getParameterName(paramIndex, name, sizeof(name));
        info.id = static_cast<ParamID>(paramIndex);
        copyTitle(name, info.title);
        copyTitle(name, info.shortTitle);
        int32 steps = plug->getParameterNumSteps(paramIndex);
        // A count of 5 is reported as 4 once moduleInitialised() is true, while a count of 1 stays
        // 1. hostDefault must get this same reduced number, as it is the grid the host snaps to.
        if (steps > 1 && moduleInitialised()) --steps;
        info.stepCount = steps;
        info.defaultNormalizedValue = hostDefault(paramIndex, steps);
        // A plug-in without unit names has all its parameters in unit 0, the root.
        info.unitId = plug->getNumUnitNames() > 0 ? plug->getParameterGroup(paramIndex) : 0;
        info.flags = ParameterInfo::kCanAutomate;
        // The bypass parameter is recognised by its exact name, including case; renaming it would
        // take the flag away.
        if (std::strcmp(name, "Bypass") == 0) info.flags |= ParameterInfo::kIsBypass;
        return kResultOk;
    }
    // From here rest is the position after the plug-in's own parameters. Each group that does not
    // contain it subtracts its size, so the next group starts at 0 again.
    int32 rest = paramIndex - numParams;
    if (rest == 0) {
        info.id = kProgramId;
        copyTitle("Program", info.title);
        copyTitle("Program", info.shortTitle);
        info.stepCount = numPrograms;
        info.defaultNormalizedValue = 0.0;
        info.unitId = kRootUnitId;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange;
        return kResultOk;
    }
    --rest;
    const bool perChannel = midiPerChannel != 0;
    info.unitId = midiUnitId();
    info.stepCount = 0;
    // The pseudo-parameters carry no flags, so they are not offered to the host for automation.
    info.flags = 0;
    if (hasPitchBendParams()) {
        if (rest < pseudoChannels()) {
            info.id = kPitchBendId + static_cast<ParamID>(rest);
            const std::string title =
                perChannel ? "Pitch Bend Chan " + std::to_string(rest + 1) : "Pitch Bend";
            copyTitle(title, info.title);
            copyTitle(title, info.shortTitle);
            // 0.5 is the bend's rest position, plain 8192; the zero left by memset would mean
            // fully down.
            info.defaultNormalizedValue = 0.5;
            return kResultOk;
        }
        rest -= pseudoChannels();
    }
    if (hasAftertouchParams()) {
        if (rest < pseudoChannels()) {
            info.id = kAftertouchId + static_cast<ParamID>(rest);
            const std::string title =
                perChannel ? "Aftertouch Chan " + std::to_string(rest + 1) : "Aftertouch";
            copyTitle(title, info.title);
            copyTitle(title, info.shortTitle);
            return kResultOk;
        }
        rest -= pseudoChannels();
    }
    if (hasControllerParams() && rest < controllerCount()) {
        info.id = kControllerId + static_cast<ParamID>(rest);
        // Controllers are laid out 128 to a channel: rest 130 is 130 % 128 = 2 on channel 130 /
        // 128 + 1 = 2, titled "CC2 Chan 2". getMidiControllerAssignment and sendMidiFromParameter
        // rely on the same layout.
        std::string title = "CC" + std::to_string(rest % 128);
        if (perChannel) title += " Chan " + std::to_string(rest / 128 + 1);
        copyTitle(title, info.title);
        copyTitle(title, info.shortTitle);
        return kResultOk;
    }
    return kResultFalse;
}

// ---- Values and texts --------------------------------------------------------------------------

ParamValue PLUGIN_API VST3Wrap::normalizedParamToPlain(ParamID id, ParamValue v) {
    if (isPitchBendId(id)) return pseudoToPlain(v, kPitchBendCentre);
    if (isAftertouchId(id) || isControllerId(id)) return pseudoToPlain(v, kControllerCentre);
    // Program p is held as p / numPrograms: with 8 programs, 0.25 gives program 2.
    if (id == kProgramId) return std::trunc(numPrograms * v);
    return plug->normalizedToPlain(static_cast<VstInt32>(id), toPlug(id, v));
}

ParamValue PLUGIN_API VST3Wrap::plainParamToNormalized(ParamID id, ParamValue p) {
    if (isPitchBendId(id)) return pseudoToNormalized(p, kPitchBendCentre);
    if (isAftertouchId(id) || isControllerId(id)) return pseudoToNormalized(p, kControllerCentre);
    // The test avoids a division by zero in a plug-in without programs.
    if (id == kProgramId) return numPrograms > 0 ? p / numPrograms : 0.0;
    return toHost(id, plug->plainToNormalized(static_cast<VstInt32>(id), static_cast<float>(p)));
}

tresult PLUGIN_API VST3Wrap::getParamStringByValue(ParamID id, ParamValue v, String128 string) {
    if (string == nullptr) return kInvalidArgument;
    std::string text;
    if (isPitchBendId(id)) {
        // Pitch bend is shown as a position from -1 to 1 with 0 at rest, not as its plain value of
        // 0 to 16383.
        text = fixedDecimalText(2.0 * v - 1.0, 6);
    } else if (id == kProgramId) {
        // Programs count from 0 inside and from 1 in the text: with 8 programs, 0.25 is program 2
        // and reads "3".
        text = std::to_string(truncToInt32(normalizedParamToPlain(id, v)) + 1);
    } else if (isAftertouchId(id) || isControllerId(id)) {
        text = std::to_string(truncToInt32(normalizedParamToPlain(id, v)));
    } else {
        char buffer[128] = {};
        plug->formatParameterValue(static_cast<VstInt32>(id), toPlug(id, v), buffer, sizeof(buffer),
                                   0, -1);
        text = buffer;
    }
    utf8ToUtf16(text, string, 128);
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::getParamValueByString(ParamID id, TChar* string,
                                                   ParamValue& valueNormalized) {
    // A null string becomes an empty text, which holds no number and so ends in kResultFalse.
    std::string text = string != nullptr ? utf16ToUtf8(string, 128) : std::string();
    double scale = 1.0;
    if (const std::size_t k = text.find('k'); k != std::string::npos) {
        // "2k5" and "2.5k" both read as 2500.
        text[k] = '.';
        // With the k replaced, "2k5" is "2.5" and "2.5k" is "2.5.", where reading stops at the
        // second dot; both give 2.5, scaled here to 2500.
        scale = 1000.0;
    }
    // A text that is no number stands for no value: the host keeps the one it has.
    const std::optional<double> number = readNumber(text);
    // valueNormalized is left untouched on this path.
    if (!number) return kResultFalse;
    valueNormalized = plainParamToNormalized(id, *number * scale);
    return kResultOk;
}

ParamValue PLUGIN_API VST3Wrap::getParamNormalized(ParamID id) {
    // The program is asked of the plug-in at each call and has no cache slot, so a change from
    // either side shows at once.
    if (id == kProgramId) return plainParamToNormalized(id, plug->getProgram());
    if (id < static_cast<ParamID>(numParams)) return valueCache[id].load(std::memory_order_relaxed);
    if (isPitchBendId(id)) {
        const double v = pitchBendCache[id - kPitchBendId].load(std::memory_order_relaxed);
        // A negative slot means that no value has come yet. The answer is then the default
        // getParameterInfo gives: 0.5 for the bend, and 0 for aftertouch and controllers below.
        return v < 0.0 ? 0.5 : v;
    }
    if (isAftertouchId(id)) {
        const double v = aftertouchCache[id - kAftertouchId].load(std::memory_order_relaxed);
        return v < 0.0 ? 0.0 : v;
    }
    if (isControllerId(id)) {
        const double v = controllerCache[id - kControllerId].load(std::memory_order_relaxed);
        return v < 0.0 ? 0.0 : v;
    }
    return toHost(id, plug->getParameter(static_cast<VstInt32>(id)));
}

tresult PLUGIN_API VST3Wrap::setParamNormalized(ParamID id, ParamValue value) {
    if (isPseudoId(id)) {
        // The message goes out at once. If the same value also arrives through
        // applyInputParameterChanges, the cache slot keeps it from being sent twice.
        sendMidiFromParameter(id, value);
    } else if (id == kProgramId) {
        // While this is set, programChangedByPlugin returns early, so a change the host asked for
        // is not reported back to it as an edit by the plug-in.
        programChangeFromHost.store(true, std::memory_order_release);
        plug->setProgram(truncToInt32(numPrograms * value));
        programChangeFromHost.store(false, std::memory_order_release);
    } else if (id < static_cast<ParamID>(numParams)) {
        // The plug-in hears of host values only through the process call; the host reads back
        // what the plug-in will keep of the value (its step, what its device holds), as a state
        // saved afterwards gives it back.
        valueCache[id].store(heldHostValue(id, value), std::memory_order_relaxed);
    }
    return kResultOk;
}

void VST3Wrap::applyInputParameterChanges(IParameterChanges* changes) {
    if (changes == nullptr) return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr) continue;
        // Only the last point of each queue is used and its offset is ignored: a parameter takes
        // one new value per call, whatever curve the host sent.
        const int32 points = queue->getPointCount();
        if (points <= 0) continue;
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue->getPoint(points - 1, offset, value) != kResultOk) continue;
        const ParamID id = queue->getParameterId();
        if (isPseudoId(id)) {
            sendMidiFromParameter(id, value);
            continue;
        }
        // Ids from numParams up must leave here, before the code below uses the id as an index
        // into valueCache.
        if (id >= static_cast<ParamID>(numParams)) {
            plug->setParameter(static_cast<VstInt32>(id), toPlug(id, value));
            continue;
        }
        const auto index = static_cast<VstInt32>(id);
        const float current = plug->getParameter(index);
        const float held = plug->heldValue(index, toPlug(id, value));
        // Hosts send values back that the plug-in holds already (a session being loaded sends
        // every saved control). Setting one again would replace the plug-in's own normalised
        // form of an integer value with the canonical one, changing its saved state, and send
        // the device a message for nothing.
        if (toHost(id, current) == value || current == held) {
            // Stored even though the plug-in is not touched, because setParamNormalized may have
            // put another value in the slot.
            valueCache[id].store(toHost(id, current), std::memory_order_relaxed);
            continue;
        }
        // The plug-in gets what it keeps of the value (its step, what its device holds), and
        // the host reads back what it then holds, as a state saved afterwards gives it back.
        plug->setParameter(index, held);
        valueCache[id].store(toHost(id, plug->getParameter(index)), std::memory_order_relaxed);
    }
}

void VST3Wrap::sendMidiFromParameter(ParamID id, ParamValue value) {
    unsigned char message[3] = {};
    std::atomic<double>* slot = nullptr;
    if (isPitchBendId(id)) {
        // The clamp holds the result to 14 bits when a host sends a value outside 0 to 1; a larger
        // number would lose its upper bits below.
        const int p = std::clamp(truncToInt32(normalizedParamToPlain(id, value)), 0, 16383);
        // Without separate channels, a single parameter serves them all and its messages go out on
        // the first channel.
        const auto s = midiPerChannel ? id - kPitchBendId : 0u;
        message[0] = static_cast<unsigned char>(0xE0 + s);
        // MIDI sends the low seven bits first: value 0.75 gives plain 12287, which is 95 * 128 +
        // 127, so the data bytes are 127 and then 95.
        message[1] = static_cast<unsigned char>(p & 0x7F);
        message[2] = static_cast<unsigned char>((p >> 7) & 0x7F);
        slot = &pitchBendCache[s];
    } else if (isAftertouchId(id)) {
        const int p = std::clamp(truncToInt32(normalizedParamToPlain(id, value)), 0, 127);
        const auto s = midiPerChannel ? id - kAftertouchId : 0u;
        // Channel pressure has one data byte, so the third byte of the message stays 0.
        message[0] = static_cast<unsigned char>(0xD0 + s);
        message[1] = static_cast<unsigned char>(p);
        slot = &aftertouchCache[s];
    } else if (isControllerId(id)) {
        const int p = std::clamp(truncToInt32(normalizedParamToPlain(id, value)), 0, 127);
        // The mask works as a range limit only while controllerCount() is a power of two. For k =
        // 130, the bits above the lowest seven give channel 1, status 0xB1, and the lowest seven
        // give controller 2.
        const ParamID k = (id - kControllerId) & static_cast<ParamID>(controllerCount() - 1);
        message[0] = static_cast<unsigned char>(0xB0 + (k >> 7));
        message[1] = static_cast<unsigned char>(k & 0x7F);
        message[2] = static_cast<unsigned char>(p);
        slot = &controllerCache[k];
    } else {
        return;
    }
    // A value the host repeats is not sent again (a never-set slot holds -1).
    if (slot->exchange(value, std::memory_order_relaxed) == value) return;

    // Zero-initialised, so the event's frame offset is 0: the message applies from the start of
    // the block.
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    midi.byteSize = sizeof(VstMidiEvent);
    for (int i = 0; i < 3; ++i) midi.midiData[i] = static_cast<char>(message[i]);
    VstEvents list{};
    list.numEvents = 1;
    // The list points at the local event, so both are valid only until processEvents returns.
    list.events[0] = reinterpret_cast<VstEvent*>(&midi);
    plug->processEvents(&list);
}

// ---- Reports to the host -----------------------------------------------------------------------

tresult VST3Wrap::beginEdit(ParamID id) {
    if (!isExposedId(id)) return kResultFalse;
    return handlerQueue->beginEdit(id);
}

tresult VST3Wrap::performEdit(ParamID id, ParamValue valueNormalized) {
    if (!isExposedId(id)) return kResultFalse;
    const tresult result = handlerQueue->performEdit(id, valueNormalized);
    // kResultOk also covers a report that is only queued, so the cache can be ahead of the host
    // for a moment. Other failures leave the old value. Program and pseudo ids have no slot in
    // this cache.
    if ((result == kResultOk || result == kInvalidArgument) && id < static_cast<ParamID>(numParams))
        valueCache[id].store(valueNormalized, std::memory_order_relaxed);
    return result;
}

tresult VST3Wrap::endEdit(ParamID id) {
    if (!isExposedId(id)) return kResultFalse;
    return handlerQueue->endEdit(id);
}

tresult VST3Wrap::restartComponent(int32 flags) {
    return handlerQueue->restartComponent(flags);
}

void VST3Wrap::programChangedByPlugin(VstInt32 program) {
    if (programChangeFromHost.load(std::memory_order_acquire)) return;
    // The three calls make one complete gesture, so the host sees the program change as a finished
    // edit.
    beginEdit(kProgramId);
    // Uses the same scale as plainParamToNormalized: program 2 of 8 is sent as 0.25.
    performEdit(kProgramId, numPrograms > 0 ? static_cast<double>(program) / numPrograms : 0.0);
    endEdit(kProgramId);
}

tresult PLUGIN_API VST3Wrap::getMidiControllerAssignment(int32, int16 channel,
                                                         CtrlNumber controller, ParamID& id) {
    if (channel < 0 || channel > 15) return kResultFalse;
    // With shared parameters, every channel gets the id of the first one, so the host routes all
    // sixteen to the same parameter.
    const auto ch = static_cast<ParamID>(midiPerChannel ? channel : 0);
    // Pitch bend and aftertouch have controller numbers above 127 in VST3, so they need their own
    // tests; when switched off, they fall through to kResultFalse.
    if (controller == kPitchBend && midiPitchBend) {
        id = kPitchBendId + ch;
        return kResultOk;
    }
    if (controller == kAfterTouch && midiAftertouch) {
        id = kAftertouchId + ch;
        return kResultOk;
    }
    if (controller >= 0 && controller <= 127 && midiControllers) {
        // Channel 1, counted from 0, with controller 2 gives an offset of 130, which
        // sendMidiFromParameter turns back into status 0xB1 and controller 2.
        id = kControllerId + static_cast<ParamID>(controller) + 128 * ch;
        return kResultOk;
    }
    return kResultFalse;
}

// ---- Units and the program list ----------------------------------------------------------------

int32 PLUGIN_API VST3Wrap::getUnitCount() {
    // The added 1 is the root unit, which is there even when the plug-in names no units.
    return plug->getNumUnitNames() + 1 + (hasMidiUnit() ? 1 : 0);
}

tresult PLUGIN_API VST3Wrap::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    const int32 units = plug->getNumUnitNames();
    info.parentUnitId = kRootUnitId;
    info.programListId = 0;
    // Index and id are the same number here, while the plug-in counts its unit names from 0. Index
    // 0 and any index out of range get the root unit; no index makes the call fail.
    if (unitIndex >= 1 && unitIndex <= units) {
        info.id = unitIndex;
        utf8ToUtf16(plug->getUnitName(unitIndex - 1), info.name, 128);
    } else if (unitIndex == units + 1 && hasMidiUnit()) {
        info.id = units + 1;
        utf8ToUtf16("MIDI", info.name, 128);
    } else {
        info.id = kRootUnitId;
        // Replaces the parent set at the top, since the root cannot be its own parent.
        info.parentUnitId = kNoParentUnitId;
        utf8ToUtf16("Unit", info.name, 128);
    }
    return kResultOk;
}

int32 PLUGIN_API VST3Wrap::getProgramListCount() {
    return 1;
}

tresult PLUGIN_API VST3Wrap::getProgramListInfo(int32, ProgramListInfo& info) {
    // Must equal the programListId that getUnitInfo gives, as that is how the host connects units
    // to this list. The list index is ignored because there is only one.
    info.id = 0;
    utf8ToUtf16("Presets", info.name, 128);
    info.programCount = plug->getAeffect()->numPrograms;
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::getProgramName(ProgramListID, int32 programIndex, String128 name) {
    if (name == nullptr) return kInvalidArgument;
    // Zeroed first, so the host gets an empty name if the plug-in writes nothing for this index.
    char text[128] = {};
    plug->getProgramNameIndexed(0, programIndex, text, sizeof(text));
    utf8ToUtf16(text, name, 128);
    return kResultOk;
}

tresult PLUGIN_API VST3Wrap::getProgramInfo(ProgramListID, int32, CString, String128) {
    return kResultFalse;
}

tresult PLUGIN_API VST3Wrap::hasProgramPitchNames(ProgramListID, int32) {
    return kResultFalse;
}

tresult PLUGIN_API VST3Wrap::getProgramPitchName(ProgramListID, int32, int16, String128) {
    return kResultFalse;
}

UnitID PLUGIN_API VST3Wrap::getSelectedUnit() {
    return kRootUnitId;
}

tresult PLUGIN_API VST3Wrap::selectUnit(UnitID unitId) {
    // Selection never moves from the root, which getSelectedUnit always reports, so a request for
    // another unit is refused.
    return unitId == kRootUnitId ? kResultOk : kResultFalse;
}

tresult PLUGIN_API VST3Wrap::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) {
    return kResultFalse;
}

tresult PLUGIN_API VST3Wrap::setUnitProgramData(int32, int32, IBStream*) {
    return kResultOk;
}

}  // namespace Steinberg::Vst
