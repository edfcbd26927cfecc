#pragma once
// The plug-in object's base classes. A host creates the object with its audioMasterCallback,
// drives it through the record from getAeffect() (dispatcher, parameter and process entry
// points) or, being our own code, through the virtual operations directly. Operations that
// write text take the size of the caller's buffer and never write past it.

#include <cstddef>
#include <memory>

#include "kit/vst2/AEffEditor.h"
#include "kit/vst2/AEffect.h"

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Answers the dispatcher requests of AEffectOpcodes; effClose deletes the object, so an
    // object a host closes that way must have been created with new.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // Audio: `process` adds into the outputs, the replacing forms overwrite them.
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames);

    // Parameters carry normalised values (0..1).
    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);
    // setParameter, then the host is told of the edit (audioMasterAutomate).
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32 index, char* text, std::size_t size);
    virtual void getParameterDisplay(VstInt32 index, char* text, std::size_t size);
    virtual void getParameterName(VstInt32 index, char* text, std::size_t size);

    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(const char* name);
    virtual void getProgramName(char* name, std::size_t size);

    // The whole state as one block: getChunk hands out memory the object keeps; answers sizes.
    virtual VstInt32 getChunk(void** data, bool isPreset = false);
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false);

    AEffect* getAeffect() { return &cEffect; }
    // The object owns its editor from here on; a previous editor is deleted.
    virtual void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor.get(); }

    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 count) { cEffect.numInputs = count; }
    void setNumOutputs(VstInt32 count) { cEffect.numOutputs = count; }
    void setInitialDelay(VstInt32 frames) { cEffect.initialDelay = frames; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    // Host requests.
    VstInt32 getMasterVersion();

protected:
    // Calls the host; answers 0 without a host callback.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void setFlag(VstInt32 flag, bool state);

    audioMasterCallback audioMaster;
    std::unique_ptr<AEffEditor> editor;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect;
};

class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // Events from the host (MIDI, SysEx); answers 1 when they were taken.
    virtual VstInt32 processEvents(VstEvents* events);

    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text,
                                       std::size_t size);
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties);
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties);

    virtual bool getEffectName(char* text, std::size_t size);
    virtual bool getVendorString(char* text, std::size_t size);
    virtual bool getProductString(char* text, std::size_t size);
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);
    virtual VstInt32 canDo(const char* text);
    virtual VstInt32 getPlugCategory() { return kPlugCategUnknown; }

    void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }

    // Host requests.
    // Tells the host the object wants MIDI events (audioMasterWantMidi with `filter`).
    void wantEvents(VstInt32 filter = 1);
    // The host's time record, or null; `filter` names the fields wanted.
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    bool sendVstEventsToHost(VstEvents* events);
    // Tells the host that counts or the initial delay changed.
    bool ioChanged();
    bool sizeWindow(VstInt32 width, VstInt32 height);
    VstInt32 getCurrentProcessLevel();
    // Ask the host's name; the buffer is cleared first, so it holds "" when the host answers
    // nothing.
    bool getHostVendorString(char* text, std::size_t size);
    bool getHostProductString(char* text, std::size_t size);
    virtual VstIntPtr hostVendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt);
    // Edit gestures around automated changes of parameter `index`.
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);

private:
    bool askHostText(VstInt32 opcode, char* text, std::size_t size);
};
