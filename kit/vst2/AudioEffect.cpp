/*
 * Connects a host's C-style AEffect record to C++ objects. Host calls enter through the plain
 * functions stored in the record, which recover the object from the record's `object` field and
 * forward to its virtual methods, so overrides in derived classes are reached. Traffic the other
 * way goes through callHost, which passes the same record back to identify the plug-in.
 * AudioEffect supplies the record, the request switch and neutral defaults; AudioEffectX adds
 * event handling and further host requests. The effClose request ends the object's life, so
 * neither it nor its record may be used afterwards.
 */
#include "kit/vst2/AudioEffect.h"

#include <cstdint>
#include <cstring>

namespace {

// The cast is valid because the constructor stores `this` as an AudioEffect pointer, whatever the
// derived class. A null record or a null `object` gives null, which each entry function turns into
// a zero answer or no action.
AudioEffect* objectOf(AEffect* effect) {
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

VstIntPtr dispatchEntry(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                        void* ptr, float opt) {
    AudioEffect* object = objectOf(effect);
    return object ? object->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void setParameterEntry(AEffect* effect, VstInt32 index, float value) {
    if (AudioEffect* object = objectOf(effect)) object->setParameter(index, value);
}

float getParameterEntry(AEffect* effect, VstInt32 index) {
    AudioEffect* object = objectOf(effect);
    return object ? object->getParameter(index) : 0.0f;
}

void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    if (AudioEffect* object = objectOf(effect)) object->processReplacing(inputs, outputs, frames);
}

void processDoubleReplacingEntry(AEffect* effect, double** inputs, double** outputs,
                                 VstInt32 frames) {
    if (AudioEffect* object = objectOf(effect))
        object->processDoubleReplacing(inputs, outputs, frames);
}

}  // namespace

// ---- AudioEffect ---------------------------------------------------------------------------

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    // The record holds plain function pointers, which cannot point at member functions, hence the
    // free entry functions.
    cEffect.dispatcher = dispatchEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.processReplacing = processReplacingEntry;
    cEffect.processDoubleReplacing = processDoubleReplacingEntry;
    // The record carries its own copy of the counts; changing the member alone would not change
    // what is read from the record.
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.version = 1;
    cEffect.object = this;
}

AudioEffect::~AudioEffect() = default;

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    (void)opt;
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            // close() runs first, while the derived object is still whole. Deletion also destroys
            // cEffect and the owned editor, so the answer is a constant and no member may be
            // touched after this.
            delete this;
            return 1;
        case effEditGetRect:
            if (!editor || !ptr) return 0;
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen:
            // Groups as (editor && open) ? 1 : 0, so a missing editor answers 0 without a call.
            return editor && editor->open(ptr) ? 1 : 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        case effGetChunk:
            // A non-zero `index` asks for a preset chunk; the answer is the byte size, and the
            // block's address comes back through `ptr`.
            return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk:
            // The size travels in `value`; a size no chunk can have is refused here.
            if (value < 0 || value > INT32_MAX) return 0;
            // The range check makes this narrowing exact: 2147483647 passes, while 2147483648 in a
            // 64-bit `value` is refused before it could wrap to a negative size.
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        default:
            return 0;
    }
}

void AudioEffect::process(float**, float**, VstInt32) {}

void AudioEffect::processReplacing(float**, float**, VstInt32) {}

void AudioEffect::processDoubleReplacing(double**, double**, VstInt32) {}

void AudioEffect::setParameter(VstInt32, float) {}

float AudioEffect::getParameter(VstInt32) {
    return 0.0f;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    // The value is applied before the host hears of it, so a host that reads the parameter back
    // during the callback gets what this setParameter call left.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::getParameterLabel(VstInt32, char* text, std::size_t size) {
    vstCopyText(text, size, "");
}

void AudioEffect::getParameterDisplay(VstInt32, char* text, std::size_t size) {
    vstCopyText(text, size, "");
}

void AudioEffect::getParameterName(VstInt32, char* text, std::size_t size) {
    vstCopyText(text, size, "");
}

void AudioEffect::setProgramName(const char*) {}

void AudioEffect::getProgramName(char* name, std::size_t size) {
    vstCopyText(name, size, "");
}

VstInt32 AudioEffect::getChunk(void** data, bool isPreset) {
    (void)isPreset;
    // Clears the caller's pointer so that a size of 0 never comes with a stale address.
    if (data) *data = nullptr;
    return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) {
    return 0;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    // An editor registers itself when it is made; handing the same one over again keeps it.
    if (newEditor != editor.get()) editor.reset(newEditor);
    setFlag(effFlagsHasEditor, newEditor != nullptr);
}

VstInt32 AudioEffect::getMasterVersion() {
    const VstIntPtr version = callHost(audioMasterVersion);
    // A zero answer, which callHost also gives without a callback, is reported as version 1; a
    // host answering 2400 yields 2400.
    return version ? static_cast<VstInt32>(version) : 1;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// Touches only the given bits: with flags 5, clearing 4 leaves 1, and setting 2 gives 7.
void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

// ---- AudioEffectX --------------------------------------------------------------------------

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
    // Events are taken here because the base switch would answer 0 for them. A null list never
    // reaches processEvents, so overrides get a non-null pointer.
    if (opcode == effProcessEvents) return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
}

VstInt32 AudioEffectX::processEvents(VstEvents*) {
    return 0;
}

bool AudioEffectX::getProgramNameIndexed(VstInt32, VstInt32, char*, std::size_t) {
    return false;
}

bool AudioEffectX::getInputProperties(VstInt32, VstPinProperties*) {
    return false;
}

bool AudioEffectX::getOutputProperties(VstInt32, VstPinProperties*) {
    return false;
}

bool AudioEffectX::getEffectName(char*, std::size_t) {
    return false;
}

bool AudioEffectX::getVendorString(char*, std::size_t) {
    return false;
}

bool AudioEffectX::getProductString(char*, std::size_t) {
    return false;
}

VstIntPtr AudioEffectX::vendorSpecific(VstInt32, VstIntPtr, void*, float) {
    return 0;
}

VstInt32 AudioEffectX::canDo(const char*) {
    return 0;
}

void AudioEffectX::wantEvents(VstInt32 filter) {
    callHost(audioMasterWantMidi, 0, filter);
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter) {
    // The host's answer is an address carried as an integer; 0, also the result without a
    // callback, becomes null, so callers must check before reading.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
    // Only an answer of exactly 1 counts as success here, unlike the neighbouring requests, which
    // accept any non-zero value.
    return callHost(audioMasterProcessEvents, 0, 0, events) == 1;
}

bool AudioEffectX::ioChanged() {
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height) {
    // Width travels in the `index` argument and height in `value`.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstInt32 AudioEffectX::getCurrentProcessLevel() {
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

// The buffer is cleared before the host is asked, the host writes at most `size` bytes (the
// size travels in `value`), and the text is terminated whatever it wrote.
bool AudioEffectX::askHostText(VstInt32 opcode, char* text, std::size_t size) {
    // Size 0 must be turned away, since `size - 1` below would wrap around and write far outside
    // the buffer.
    if (!text || size == 0) return false;
    std::memset(text, 0, size);
    const bool answered = callHost(opcode, 0, static_cast<VstIntPtr>(size), text) != 0;
    // With a size of 64 this sets text[63], so a host that fills all 64 bytes loses the last one
    // but the text still ends inside the buffer.
    text[size - 1] = '\0';
    return answered;
}

bool AudioEffectX::getHostVendorString(char* text, std::size_t size) {
    return askHostText(audioMasterGetVendorString, text, size);
}

bool AudioEffectX::getHostProductString(char* text, std::size_t size) {
    return askHostText(audioMasterGetProductString, text, size);
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return callHost(audioMasterVendorSpecific, index, value, ptr, opt);
}

bool AudioEffectX::beginEdit(VstInt32 index) {
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index) {
    return callHost(audioMasterEndEdit, index) != 0;
}
