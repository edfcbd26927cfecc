/*
 * Keeps a VST 2 plug-in's parameters, programs and A/B snapshots in step with each other, the host
 * and the editor. An ordinary value change runs through setParameter, which writes the instance's
 * current value, the current program and the active A/B slot together, sets a change bit and then
 * tells onStateChanged and the editor. setProgram and recallABSlot first switch their index and
 * then replay the stored record along that same path, with applyingProgram raised meanwhile. The
 * audio calls check the host's process level, hand the block to the processing body and count its
 * frames.
 */
#include "core/PlugBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ValueCurve.h"

namespace {

// The normalised default of a product table row. The row's `normalized` is written from every
// instance's constructor and read by getParameterDefault from any thread, so it is accessed
// atomically (every writer stores the same value).
float normalizedDefault(const ParamInfo& row) {
    return valueCurveToNormalized(row.kind, row.min, row.max, row.value);
}

// Relaxed order is enough, because each row's number stands alone and no other data is published
// through it.
void storeTableDefault(ParamInfo& row, float normalized) {
    std::atomic_ref<float>(row.normalized).store(normalized, std::memory_order_relaxed);
}

float loadTableDefault(ParamInfo& row) {
    return std::atomic_ref<float>(row.normalized).load(std::memory_order_relaxed);
}

constexpr std::size_t kHostVendorLength = 64;

}  // namespace

// The record holds the larger of the two counts: 100 parameters and 120 values give 120 entries,
// of which the last 20 stay 0. A non-null table must have at least numParams rows; with a null
// table all entries stay 0.
ProgramRecord::ProgramRecord(ParamInfo* table, std::int32_t numParams, std::int32_t numValues)
    : values(static_cast<std::size_t>(std::max({numValues, numParams, 0})), 0.0f) {
    for (std::int32_t i = 0; i < numParams && table; ++i) {
        const float normalized = normalizedDefault(table[i]);
        storeTableDefault(table[i], normalized);
        values[static_cast<std::size_t>(i)] = normalized;
    }
}

// ---- Construction ------------------------------------------------------------------------------

PlugBase::PlugBase(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams,
                   VstInt32 uniqueId, ParamInfo* paramTable, VstInt32 numProgramValues)
    : AudioEffectX(audioMaster, std::max<VstInt32>(numPrograms, 0),
                   paramTable ? std::max<VstInt32>(numParams, 0) : 0),
      paramTable(paramTable),
      numProgramValues(numProgramValues) {
    setNumInputs(2);
    setNumOutputs(2);
    setUniqueID(uniqueId);
    canProcessReplacing();
    canMono();
    canDoubleReplacing();

    setChannelNames({{0, "Left", "Mid"}, {1, "Right", "Side"}});

    // this-> selects the base class member, clamped to 0 or more and 0 without a table, over the
    // constructor argument of the same name. That is why the loops below never touch a null
    // paramTable.
    params = std::make_unique<ParamInfo[]>(static_cast<std::size_t>(this->numParams));
    programs.reserve(static_cast<std::size_t>(this->numPrograms));
    // Every program starts at the defaults (makeProgramRecord writes them).
    for (VstInt32 p = 0; p < this->numPrograms; ++p) programs.push_back(makeProgramRecord());

    for (VstInt32 i = 0; i < this->numParams; ++i) {
        ParamInfo& row = paramTable[i];
        const float normalized = normalizedDefault(row);
        // Needed here too, since with zero programs no record was made that would have written the
        // table's defaults.
        storeTableDefault(row, normalized);
        ParamInfo& param = params[static_cast<std::size_t>(i)];
        std::memcpy(param.name, row.name, sizeof param.name);
        // A table field may fill all 32 bytes without a terminating zero; the copy gives up its
        // last byte to have one.
        param.name[sizeof param.name - 1] = '\0';
        std::memcpy(param.unit, row.unit, sizeof param.unit);
        param.unit[sizeof param.unit - 1] = '\0';
        param.value = row.value;
        param.min = row.min;
        param.max = row.max;
        param.kind = row.kind;
        param.normalized = normalized;
        param.group = row.group;
    }

    // One bit per parameter, rounded up to whole 64-bit words: 64 parameters take one word, 65
    // take two. Atomics can be neither copied nor moved, so the vector is built at its full size
    // and moved in as a whole.
    changedParams = std::vector<std::atomic<std::uint64_t>>(
        static_cast<std::size_t>(this->numParams + 63) / 64);
}

PlugBase::~PlugBase() {
    // The editor may still look at the object while it goes, so it goes first.
    setEditor(nullptr);
}

// Reads paramTable, numParams and numProgramValues, so these must be set before the constructor
// body calls it.
ProgramRecord PlugBase::makeProgramRecord() {
    return ProgramRecord(paramTable, numParams, numProgramValues);
}

// Discards earlier snapshots and fills the new ones with the defaults, not with the current
// values. Pointers obtained from currentABRecord before this call are no longer valid. A count of
// 0 leaves no slots, and currentABRecord then answers null.
void PlugBase::allocateABSlots(VstInt32 count) {
    abSlots.clear();
    for (VstInt32 k = 0; k < count; ++k) abSlots.push_back(makeProgramRecord());
    currentABSlot = 0;
}

// setCurrentProgramIndex stores any index as it comes, so the range is checked here; callers must
// expect null.
ProgramRecord* PlugBase::currentProgramRecord() {
    if (curProgram < 0 || curProgram >= static_cast<VstInt32>(programs.size())) return nullptr;
    return &programs[static_cast<std::size_t>(curProgram)];
}

ProgramRecord* PlugBase::currentABRecord() {
    if (currentABSlot < 0 || currentABSlot >= numABSlots()) return nullptr;
    return &abSlots[static_cast<std::size_t>(currentABSlot)];
}

// ---- Changed-parameter bits --------------------------------------------------------------------

bool PlugBase::markParamChanged(VstInt32 index) {
    // The index must be valid already. Index 70 selects bit 6 of word 1.
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    // fetch_or returns the word as it was before, so when several threads mark the same parameter
    // only one of them is told that its mark was the first.
    const auto before = changedParams[static_cast<std::size_t>(index / 64)].fetch_or(bit);
    return (before & bit) == 0;
}

bool PlugBase::isParamChanged(VstInt32 index) const {
    if (!validParam(index)) return false;
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    return (changedParams[static_cast<std::size_t>(index / 64)].load() & bit) != 0;
}

// After this the next set of a parameter counts as a first change again, and markParamChanged
// answers true for it.
void PlugBase::clearChangedParams() {
    for (auto& word : changedParams) word.store(0);
}

// ---- Host notifications
// --------------------------------------------------------------------------

void PlugBase::hostBeginEdit(VstInt32 index) {
    // gesturesOff silences only the begin and end calls; the value itself still travels. The
    // qualified name goes straight to the kit and bypasses this class's own beginEdit.
    if (!gesturesOff) AudioEffectX::beginEdit(index);
}

void PlugBase::hostEndEdit(VstInt32 index) {
    if (!gesturesOff) AudioEffectX::endEdit(index);
}

void PlugBase::applyParameterValue(VstInt32 index, float normalized, bool notifyHost) {
    if (notifyHost)
        setParameterWithEdit(index, normalized, true);  // the host's gesture only, no undo entry
    else
        setParameter(index, normalized);
}

// ---- Kit operations
// ------------------------------------------------------------------------------

VstIntPtr PlugBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    // The editor idles from the process-wide timer, not from the host.
    if (opcode == effEditIdle) return 0;
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
}

void PlugBase::resume() {
    updateProcessLevel();
    wantEvents(1);
    // The bits are cleared before the hook runs, so onStateChanged already sees a clean slate.
    clearChangedParams();
    onStateChanged(true);
}

void PlugBase::setSampleRate(float rate) {
    // A zero rate is ignored entirely: the previous rate stays and no state change is reported.
    if (rate == 0.0f) return;
    AudioEffectX::setSampleRate(rate);
    onStateChanged(false);
}

void PlugBase::addProcessedFrames(VstInt32 frames) {
    // Adding as unsigned lets the counter wrap where signed addition would be undefined:
    // 2147483647 plus 1 frame gives -2147483648.
    processedFrames = static_cast<VstInt32>(static_cast<std::uint32_t>(processedFrames) +
                                            static_cast<std::uint32_t>(frames));
}

void PlugBase::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    // Checked before the block, so onOfflineChanged has run by the time the body processes with
    // the new mode.
    updateProcessLevel();
    // The last argument is 0 here and 1 in process, which is the only difference between the two.
    // The frames are counted afterwards, so the body still sees the position at the start of its
    // block.
    processBody(inputs, outputs, sampleFrames, 0.0f);
    addProcessedFrames(sampleFrames);
}

void PlugBase::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    updateProcessLevel();
    processBody(inputs, outputs, sampleFrames, 1.0f);
    addProcessedFrames(sampleFrames);
}

void PlugBase::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    updateProcessLevel();
    processDoubleBody(inputs, outputs, sampleFrames, 0.0);
    addProcessedFrames(sampleFrames);
}

// Takes one of two routes. A selector value that names another A/B slot, arriving outside a recall
// or program change, switches the slot and returns. Anything else is stored as an ordinary value.
// An invalid index stores nothing but is still passed on to the editor.
void PlugBase::setParameter(VstInt32 index, float value) {
    // An abParamIndex of -1 means there is no selector, so an index of -1 must not match it.
    const bool isABSelector = abParamIndex != -1 && index == abParamIndex;
    if (isABSelector && !applyingProgram) {
        const VstInt32 slot = truncToInt32(normalizedToPlain(index, value));
        if (slot != getCurrentABSlot()) {
            if (validParam(index)) {
                // The selector's own value is set here because recallABSlot leaves that parameter
                // out of its replay.
                ParamInfo& param = params[static_cast<std::size_t>(index)];
                param.value = static_cast<float>(slot);
                param.normalized = plainToNormalized(index, param.value);
            }
            recallABSlot(slot);
            if (editor) editor->setParameter(index, value);
            return;
        }
    }
    if (validParam(index)) {
        const auto i = static_cast<std::size_t>(index);
        const float plain = normalizedToPlain(index, value);
        {
            // Stored atomically: products read the current values on other threads (a SysEx
            // sender reads what it sends while the editor or the host sets new values).
            std::lock_guard guard(valueStoreLock(i));
            // The four writes share one lock, so whoever holds it sees matching values. A reader
            // without it gets each float whole, but may catch the new normalised value beside the
            // old plain one.
            std::atomic_ref<float>(params[i].normalized).store(value, std::memory_order_relaxed);
            // Edits go into the current program and the active slot at once, so coming back to
            // either later finds the edited values without a separate store step.
            if (ProgramRecord* program = currentProgramRecord())
                std::atomic_ref<float>(program->values[i]).store(value, std::memory_order_relaxed);
            if (ProgramRecord* slot = currentABRecord())
                std::atomic_ref<float>(slot->values[i]).store(value, std::memory_order_relaxed);
            std::atomic_ref<float>(params[i].value).store(plain, std::memory_order_relaxed);
        }
        // Runs after the lock is released, so an override may read values or take the lock itself.
        // It receives true only for the first change of this parameter since the bits were last
        // cleared.
        onStateChanged(markParamChanged(index));
    }
    // While a program or slot is being applied, the selector's value is not passed to the editor
    // from here.
    if (editor && !(isABSelector && applyingProgram)) editor->setParameter(index, value);
}

float PlugBase::getParameter(VstInt32 index) {
    if (!validParam(index)) return 0.0f;
    return std::atomic_ref<float>(params[static_cast<std::size_t>(index)].normalized)
        .load(std::memory_order_relaxed);
}

// Answers what the given value becomes once moved to the parameter's steps, without storing it.
float PlugBase::heldValue(VstInt32 index, float normalized) {
    return validParam(index) ? quantised(index, normalized) : normalized;
}

float PlugBase::quantised(VstInt32 index, float normalized) {
    // A continuous value has no step to move to: the way through its plain value would only
    // add float rounding, and a state saved and loaded again would not give the same value.
    if (getParameterNumSteps(index) == 0)
        return normalized >= 0.0f ? std::min(normalized, 1.0f) : 0.0f;  // NaN gives 0
    // Going to the plain value and back moves a stepped parameter onto the normalised position of
    // its step.
    return plainToNormalized(index, normalizedToPlain(index, normalized));
}

// Changes the record itself, so the snapshot keeps the stepped values afterwards.
void PlugBase::quantiseStoredValues(ProgramRecord& record) {
    for (VstInt32 i = 0; i < numParams; ++i) {
        float& value = record.values[static_cast<std::size_t>(i)];
        value = quantised(i, value);
    }
}

void PlugBase::setProgram(VstInt32 program) {
    if (program < 0 || program >= numPrograms) return;
    // Remembered before the flag is raised: it tells a call made in the middle of another recall
    // from one made on its own. Only the former also applies the selector parameter.
    const bool wasApplying = applyingProgram;
    applyingProgram = true;
    // Must precede the loop. setParameter writes into the current program, so with the old index
    // the incoming values would overwrite the program being left.
    curProgram = program;
    hostVendorSpecific(fourCharCode('p', 'r', 'c', 'h'), program, nullptr, 0.0f);
    ProgramRecord& record = programs[static_cast<std::size_t>(program)];
    for (VstInt32 i = 0; i < numParams; ++i) {
        if (i == abParamIndex && !wasApplying) continue;
        float& value = record.values[static_cast<std::size_t>(i)];
        // The stepped value is written back to the record before it is applied. The replay also
        // reaches the active A/B slot through setParameter, so that slot takes over the program's
        // values.
        value = quantised(i, value);
        applyParameterValue(i, value, true);
    }
    applyingProgram = false;
    // One closing notice covers the whole program, after the flag is down again, so an override
    // sees normal operation.
    onStateChanged(true);
}

void PlugBase::setProgramName(const char* name) {
    ProgramRecord* program = currentProgramRecord();
    // A null name or a missing current program leaves all names as they were.
    if (name && program) vstCopyText(program->name, sizeof program->name, name);
}

void PlugBase::getProgramName(char* name, std::size_t size) {
    const ProgramRecord* program = currentProgramRecord();
    // Without a current program the caller receives an empty text, not an untouched buffer.
    vstCopyText(name, size, program ? program->name : "");
}

void PlugBase::setProgramNameIndexed(const char* name, VstInt32 index) {
    if (!name || index < 0 || index >= static_cast<VstInt32>(programs.size())) return;
    ProgramRecord& program = programs[static_cast<std::size_t>(index)];
    vstCopyText(program.name, sizeof program.name, name);
}

bool PlugBase::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text,
                                     std::size_t size) {
    (void)category;
    if (index < 0 || index >= static_cast<VstInt32>(programs.size())) return false;
    vstCopyText(text, size, programs[static_cast<std::size_t>(index)].name);
    return true;
}

void PlugBase::getParameterLabel(VstInt32 index, char* text, std::size_t size) {
    // Units are part of the display text.
    (void)index;
    (void)text;
    (void)size;
}

void PlugBase::getParameterDisplay(VstInt32 index, char* text, std::size_t size) {
    // A precision of -1 lets the formatter choose the decimals by unit and size.
    getParameterDisplayText(index, text, size, 0, -1);
}

void PlugBase::getParameterName(VstInt32 index, char* text, std::size_t size) {
    // An invalid index leaves the caller's buffer untouched.
    if (validParam(index)) vstCopyText(text, size, params[static_cast<std::size_t>(index)].name);
}

bool PlugBase::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    const VstInt32 count = cEffect.numOutputs;
    if (!properties || index < 0 || index >= count) return false;
    std::snprintf(properties->label, sizeof properties->label, "Output %d", index + 1);
    // The stereo flag is set only for exactly two channels, though the arrangement below is stereo
    // for any count other than one.
    properties->flags = kVstPinIsActive | kVstPinUseSpeaker | (count == 2 ? kVstPinIsStereo : 0);
    properties->arrangementType = count == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
    return true;
}

bool PlugBase::getInputProperties(VstInt32 index, VstPinProperties* properties) {
    const VstInt32 count = cEffect.numInputs;
    if (!properties || index < 0 || index >= count) return false;
    std::snprintf(properties->label, sizeof properties->label, "Input %d", index + 1);
    properties->flags = kVstPinIsActive | kVstPinUseSpeaker | (count == 2 ? kVstPinIsStereo : 0);
    static constexpr VstInt32 kArrangements[4] = {kSpeakerArrMono, kSpeakerArrStereo,
                                                  kSpeakerArr30Music, kSpeakerArr40Music};
    // The count is at least 1 here, since the index passed the range test. Two inputs give entry
    // 1, stereo; five wrap round to entry 0, mono.
    properties->arrangementType = kArrangements[(count - 1) % 4];
    // These hosts mis-route inputs that name their speakers.
    char vendor[kHostVendorLength];
    getHostVendorString(vendor, sizeof vendor);
    if (std::strcmp(vendor, "Ableton") == 0 || std::strcmp(vendor, "Cakewalk, Inc") == 0)
        properties->flags &= ~kVstPinUseSpeaker;
    return true;
}

bool PlugBase::getEffectName(char* text, std::size_t size) {
    return getProductString(text, size);
}

bool PlugBase::getVendorString(char* text, std::size_t size) {
    vstCopyText(text, size, "ZelkAudio");
    return true;
}

VstIntPtr PlugBase::vendorSpecific(VstInt32, VstIntPtr, void*, float) {
    return 0;
}

VstInt32 PlugBase::getPlugCategory() {
    return kPlugCategEffect;
}

// ---- Parameter queries
// ---------------------------------------------------------------------------

float PlugBase::getParameterDefault(VstInt32 index) {
    // Read from the shared product table, because the normalized field of the instance's copy
    // holds the current value, not the default.
    return validParam(index) ? loadTableDefault(paramTable[index]) : 0.0f;
}

float PlugBase::plainToNormalized(VstInt32 index, float plain) {
    if (!validParam(index)) return 0.0f;
    // The limits and kind come from the instance's copy, not from the product table.
    const ParamInfo& param = params[static_cast<std::size_t>(index)];
    return valueCurveToNormalized(param.kind, param.min, param.max, plain);
}

float PlugBase::normalizedToPlain(VstInt32 index, float normalized) {
    if (!validParam(index)) return 0.0f;
    const ParamInfo& param = params[static_cast<std::size_t>(index)];
    return valueCurveToPlain(param.kind, param.min, param.max, normalized);
}

float PlugBase::getParameterNormalized(VstInt32 index) {
    return getParameter(index);
}

float PlugBase::getParameterPlain(VstInt32 index) {
    if (!validParam(index)) return 0.0f;
    // Returns the plain value stored by the last set; nothing is converted here.
    return std::atomic_ref<float>(params[static_cast<std::size_t>(index)].value)
        .load(std::memory_order_relaxed);
}

VstInt32 PlugBase::getParameterKind(VstInt32 index) {
    return validParam(index) ? params[static_cast<std::size_t>(index)].kind : -1;
}

float PlugBase::getParameterMin(VstInt32 index) {
    return validParam(index) ? params[static_cast<std::size_t>(index)].min : 0.0f;
}

float PlugBase::getParameterMax(VstInt32 index) {
    // Together with getParameterMin an invalid index answers the range 0 to 1.
    return validParam(index) ? params[static_cast<std::size_t>(index)].max : 1.0f;
}

VstInt32 PlugBase::getParameterNumSteps(VstInt32 index) {
    if (!validParam(index)) return 0;
    const ParamInfo& param = params[static_cast<std::size_t>(index)];
    return valueCurveNumSteps(param.kind, param.min, param.max);
}

VstInt32 PlugBase::getParameterStepMultiple(VstInt32 index) {
    return validParam(index) ? valueCurveStepMultiple(params[static_cast<std::size_t>(index)].kind)
                             : 1;
}

VstInt32 PlugBase::getParameterGroup(VstInt32 index) {
    return validParam(index) ? params[static_cast<std::size_t>(index)].group : 0;
}

// Converts between a value on the parameter's own normalised scale and its linear position between
// min and max. Only the three integer kinds listed are converted; other kinds and invalid indices
// return the value unchanged.
float PlugBase::convertIntegerRange(VstInt32 index, float value, bool toLinear) {
    if (!validParam(index)) return value;
    const ParamInfo& param = params[static_cast<std::size_t>(index)];
    if (param.kind != kCurveInteger && param.kind != kCurveIntegerSteps6 &&
        param.kind != kCurveIntegerSteps12)
        return value;
    // With min 0 and max 10, a plain value of 5 lies at 5 / 10 = 0.5. On the way back 0.5 * 10 + 0
    // gives 5 again, which is then normalised.
    const float range = param.max - param.min;
    if (toLinear) {
        // A parameter with a single value sits at 0 on either scale.
        if (range == 0.0f) return 0.0f;
        return (normalizedToPlain(index, value) - param.min) / range;
    }
    return plainToNormalized(index, value * range + param.min);
}

void PlugBase::getParameterDisplayText(VstInt32 index, char* text, std::size_t size, VstInt32 arg,
                                       VstInt32 precision) {
    if (!validParam(index)) return;
    formatParameterValue(index, params[static_cast<std::size_t>(index)].normalized, text, size, arg,
                         precision);
}

// Formats any normalised value, not just the current one, without changing the parameter. The kind
// is tested first and the unit after it, so an integer parameter in Hz never switches to kHz. An
// invalid index leaves the buffer untouched.
void PlugBase::formatParameterValue(VstInt32 index, float normalized, char* text, std::size_t size,
                                    VstInt32 arg, VstInt32 precision) {
    (void)arg;
    if (!validParam(index)) return;
    const ParamInfo& param = params[static_cast<std::size_t>(index)];
    const float plain = normalizedToPlain(index, normalized);
    const std::string unit = fieldText(param.unit);
    // A negative precision selects the fallback of the branch; 0 or more overrides it.
    const auto digits = [precision](VstInt32 fallback) {
        return precision < 0 ? fallback : precision;
    };
    std::string out;
    if (param.kind == kCurveInteger || param.kind == kCurveIntegerSteps6 ||
        param.kind == kCurveIntegerSteps12) {
        // Integer kinds always show a whole number and ignore the precision.
        out = std::to_string(truncToInt32(plain)) + " " + unit;
    } else if (param.kind == kCurveTwoState) {
        // The state words kept in the unit field are not used here; 0.5 and above reads "On".
        out = plain < 0.5f ? "Off" : "On";
    } else if (unit == "Hz") {
        // The limit itself still shows in Hz: 1000 gives "1000 Hz", 1500 gives "1.5 kHz". The sign
        // is ignored when choosing the range.
        if (std::fabs(plain) <= 1000.0f)
            out = fixedDecimalText(plain, digits(0)) + " Hz";
        else
            out = fixedDecimalText(plain * 0.001, digits(1)) + " kHz";
    } else if (unit == "dB") {
        out = fixedDecimalText(plain, digits(2)) + " dB";
    } else if (unit == "%") {
        out = fixedDecimalText(plain, digits(0)) + " %";
    } else {
        // From 999.995 on, two decimals would round up to 1000.00, so the decimals are dropped:
        // 12.5 shows "12.50" and 1234 shows "1234", each followed by the unit.
        out = fixedDecimalText(plain, digits(std::fabs(plain) < 999.995f ? 2 : 0)) + " " + unit;
    }
    vstCopyText(text, size, out.c_str());
}

const char* PlugBase::getDefaultStatePath() {
    return nullptr;
}

// ---- Programs and A/B snapshots --------------------------------------------------------------

void PlugBase::recallABSlot(VstInt32 slot) {
    // An invalid slot changes nothing and sends no notice.
    if (slot < 0 || slot >= numABSlots()) return;
    // Raised so that setParameter does not take its selector branch and start another recall from
    // within this one.
    applyingProgram = true;
    // Switched before the replay, because setParameter writes into the active slot: the values
    // must land in the slot being recalled, not in the one being left. The current program
    // receives them as well.
    currentABSlot = slot;
    ProgramRecord& record = abSlots[static_cast<std::size_t>(slot)];
    // The whole record is moved to its steps first, since setParameter stores a normalised value
    // just as it is given.
    quantiseStoredValues(record);
    for (VstInt32 i = 0; i < numParams; ++i)
        if (i != abParamIndex)
            applyParameterValue(i, record.values[static_cast<std::size_t>(i)], notifyHostOnRecall);
    // Once all parameters are applied, the editor gets each value as it is now held, which covers
    // any that changed again during the replay.
    if (editor)
        for (VstInt32 i = 0; i < numParams; ++i)
            if (i != abParamIndex) editor->setParameter(i, getParameter(i));
    applyingProgram = false;
    onStateChanged(true);
}

// Copies the current values into the slot without making it the active one. Edits already reach
// the active slot through setParameter, so this matters for filling another slot.
void PlugBase::storeABSlot(VstInt32 slot) {
    if (slot < 0 || slot >= numABSlots()) return;
    ProgramRecord& record = abSlots[static_cast<std::size_t>(slot)];
    for (VstInt32 i = 0; i < numParams; ++i)
        record.values[static_cast<std::size_t>(i)] = params[static_cast<std::size_t>(i)].normalized;
}

VstInt32 PlugBase::getCurrentABSlot() {
    return currentABSlot;
}

void PlugBase::setCurrentProgramIndex(VstInt32 index) {
    // Moves the index only; no values are applied and nobody is notified, unlike setProgram. Later
    // edits go into the program selected here.
    curProgram = index;
}

void PlugBase::setABParameterIndex(VstInt32 index) {
    // -1 switches the selector off, after which setParameter treats every index as an ordinary
    // parameter.
    abParamIndex = index;
}

void PlugBase::selectABSlotAutomated(VstInt32 slot) {
    // Without a selector parameter there is nothing to automate.
    if (abParamIndex == -1) return;
    // The slot travels as the selector's normalised value; setParameter turns it back into a slot
    // number and does the recall.
    setParameterAutomated(abParamIndex, plainToNormalized(abParamIndex, static_cast<float>(slot)));
}

void PlugBase::onTimerTick() {}

// ---- Edits
// ---------------------------------------------------------------------------------------

void PlugBase::setParameterPlain(VstInt32 index, float plain, bool skipUndo) {
    setParameterWithEdit(index, plainToNormalized(index, plain), skipUndo);
}

// Wraps the edit in an undo group of its own; setParameterPlain leaves grouping to its caller.
void PlugBase::setParameterPlainAsUndoGroup(VstInt32 index, float plain, bool skipUndo) {
    beginUndoGroup();
    setParameterPlain(index, plain, skipUndo);
    endUndoGroup();
}

void PlugBase::setParameterWithEdit(VstInt32 index, float normalized, bool skipUndo) {
    // Either way the value is set between a begin and an end call. The short route uses the kit's
    // gesture directly and obeys gesturesOff; the other goes through this object's beginEdit and
    // endEdit.
    if (skipUndo) {
        hostBeginEdit(index);
        setParameterAutomated(index, normalized);
        hostEndEdit(index);
        return;
    }
    beginEdit(index);
    setParameterAutomated(index, normalized);
    endEdit(index);
}

void PlugBase::setParameterAsUndoGroup(VstInt32 index, float normalized, bool skipUndo) {
    beginUndoGroup();
    setParameterWithEdit(index, normalized, skipUndo);
    endUndoGroup();
}

void PlugBase::setParameterFromRawValue(VstInt32 index, VstInt32 raw, VstInt32 width) {
    VstInt32 value = raw;
    // Raw data arrives without a sign, so it is reinterpreted only when the parameter can be
    // negative: width 1 and raw 200 give -56, width 2 and raw 65535 give -1. With a minimum of 0
    // the 200 stays 200, and other widths pass unchanged.
    if (getParameterMin(index) < 0.0f) {
        if (width == 1)
            value = static_cast<std::int8_t>(raw);
        else if (width == 2)
            value = static_cast<std::int16_t>(raw);
    }
    setParameterPlain(index, static_cast<float>(value), false);
}

// ---- Host layer
// ----------------------------------------------------------------------------------

float PlugBase::getGainReduction(VstInt32) {
    return -1.0f;
}

bool PlugBase::supportsAnyChannelCount() {
    return false;
}

void PlugBase::setChannelNames(const std::vector<ChannelName>& names) {
    channelNames = names;
}

void PlugBase::onOfflineChanged(bool) {}

// Polled from resume and from the three processing calls. The hook runs only when the mode flips,
// not on each block.
VstInt32 PlugBase::updateProcessLevel() {
    const VstInt32 level = getCurrentProcessLevel();
    const bool nowOffline = level == kVstProcessLevelOffline;
    if (nowOffline != offline) {
        // Set before the hook, so an override that reads offline finds the new state.
        offline = nowOffline;
        onOfflineChanged(offline);
    }
    return level;
}

void PlugBase::setChannelContext(const char*) {}

VstInt32 PlugBase::getNumUnitNames() {
    return static_cast<VstInt32>(unitNames.size());
}

const char* PlugBase::getUnitName(VstInt32 i) {
    // An index out of range gives an empty text, never null.
    if (i < 0 || i >= static_cast<VstInt32>(unitNames.size())) return "";
    return unitNames[static_cast<std::size_t>(i)].c_str();
}

bool PlugBase::acceptsChunk(const void*, VstInt32, bool) {
    return true;
}

void PlugBase::setFlag1(bool state) {
    hostFlag1 = state;
}

void PlugBase::setFlag2(bool state) {
    hostFlag2 = state;
}

// Hook for derived classes. It receives true after resume, a program change, a slot recall or a
// parameter's first change since the bits were cleared, and false for further changes of that
// parameter or a new sample rate.
void PlugBase::onStateChanged(bool) {}
