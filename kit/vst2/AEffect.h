#pragma once
// The VST 2-style contract between a plug-in object and its host: the plug-in record the host
// holds, the operation codes in both directions and the records they carry. Both hosts of this
// project are our own, so only the numbers and fields the plug-in side and our hosts use are
// here; nothing is laid out for binary compatibility with other programs, except where a record
// size is part of the contract (event records, time record, file-type record).

#include <cstddef>
#include <cstdint>

using VstInt16 = std::int16_t;
using VstInt32 = std::int32_t;
using VstIntPtr = std::intptr_t;

struct AEffect;

// The host's side of the contract: (plug-in record, opcode, index, value, pointer, option).
using audioMasterCallback = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* ptr, float opt);

// Entry points a host calls on the plug-in record.
using AEffectDispatcherProc = VstIntPtr (*)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                            VstIntPtr value, void* ptr, float opt);
using AEffectSetParameterProc = void (*)(AEffect* effect, VstInt32 index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, VstInt32 index);
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void (*)(AEffect* effect, double** inputs, double** outputs,
                                          VstInt32 sampleFrames);

// Bits of AEffect::flags.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanMono = 1 << 3,  // accepts a single channel
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,  // state travels as one opaque chunk
    effFlagsIsSynth = 1 << 8,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// The plug-in record: what a host reads and calls. `object` points back to the C++ plug-in
// object; `user` belongs to the host (the VST 3 wrapper keeps itself there).
struct AEffect {
    AEffectDispatcherProc dispatcher = nullptr;
    AEffectSetParameterProc setParameter = nullptr;
    AEffectGetParameterProc getParameter = nullptr;
    AEffectProcessProc processReplacing = nullptr;
    AEffectProcessDoubleProc processDoubleReplacing = nullptr;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    VstInt32 numInputs = 0;
    VstInt32 numOutputs = 0;
    VstInt32 flags = 0;
    VstInt32 initialDelay = 0;  // in sample frames
    VstInt32 uniqueID = 0;      // four-character code
    VstInt32 version = 1;
    void* object = nullptr;
    void* user = nullptr;
};

// Requests a host sends to the plug-in through AEffect::dispatcher.
enum AEffectOpcodes : VstInt32 {
    effOpen = 0,
    effClose = 1,  // also deletes the plug-in object
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
};

// Requests the plug-in sends to its host through the audioMasterCallback.
enum AudioMasterOpcodes : VstInt32 {
    audioMasterAutomate = 0,  // index: parameter, opt: normalised value
    audioMasterVersion = 1,
    audioMasterWantMidi = 6,       // value: 1 = wants MIDI events
    audioMasterGetTime = 7,        // answers a VstTimeInfo pointer, or 0
    audioMasterProcessEvents = 8,  // ptr: VstEvents
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,  // index: width, value: height
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetVendorString = 32,   // ptr: text buffer of `value` bytes
    audioMasterGetProductString = 33,  // ptr: text buffer of `value` bytes
    audioMasterVendorSpecific = 35,
    audioMasterBeginEdit = 43,  // index: parameter
    audioMasterEndEdit = 44,    // index: parameter
};

// Answers of audioMasterGetCurrentProcessLevel.
enum VstProcessLevels : VstInt32 {
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelOffline = 4,
};

enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// Four-character codes as the contract carries them ('prch' = 0x70726368).
constexpr VstInt32 fourCharCode(char a, char b, char c, char d) {
    return static_cast<VstInt32>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

// ---- Events ------------------------------------------------------------------------------

enum VstEventTypes : VstInt32 {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// Common head of every event record; `byteSize` is the size of the whole record.
struct VstEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;  // offset in the current block, in sample frames
    VstInt32 flags;
    char data[16];
};

// A block of events: `numEvents` pointers follow in `events` (the block is allocated with room
// for as many as it holds).
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
};

// Slot i of a block that holds more than the two declared slots (the block is allocated with
// room for all of its events).
inline VstEvent*& vstEventSlot(VstEvents* events, VstInt32 i) {
    auto* slots = reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(events) + offsetof(VstEvents, events));
    return slots[i];
}
inline VstEvent* vstEventAt(const VstEvents* events, VstInt32 i) {
    return vstEventSlot(const_cast<VstEvents*>(events), i);
}

struct VstMidiEvent {
    VstInt32 type;  // kVstMidiType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;  // sample frames, 0 when unknown
    VstInt32 noteOffset;
    char midiData[4];  // status and up to two data bytes; the fourth is 0
    char detune;       // cents, -64..63
    char noteOffVelocity;
    char reserved1;  // between the plug-in and the standalone host: the MIDI port index
    char reserved2;
};

struct VstMidiSysexEvent {
    VstInt32 type;  // kVstSysExType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;  // bytes at sysexDump
    VstIntPtr resvd1;    // between the plug-in and the standalone host: the MIDI port index
    char* sysexDump;
    VstIntPtr resvd2;
};

static_assert(sizeof(VstEvent) == 32);
static_assert(sizeof(VstMidiEvent) == 32);
static_assert(sizeof(void*) != 8 || sizeof(VstMidiSysexEvent) == 48);

// ---- Pins, rectangles, files, time -------------------------------------------------------

enum VstPinPropertiesFlags : VstInt32 {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// Speaker arrangement numbers of VstPinProperties::arrangementType.
enum VstSpeakerArrangementType : VstInt32 {
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
    kSpeakerArr30Music = 7,
    kSpeakerArr40Music = 11,
};

struct VstPinProperties {
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
};

// An editor rectangle in pixels at zoom 1.
struct ERect {
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// One file type a file selector offers. The extension fields hold a whole extension as a
// product names its files ("TobracePreset"), not only the three-letter kind.
struct VstFileType {
    static constexpr std::size_t kExtensionSize = 128;
    char name[128];
    char macType[kExtensionSize];
    char dosType[kExtensionSize];
    char unixType[kExtensionSize];
    char mimeType1[128];
    char mimeType2[128];
};

// A key as the editor receives it: a printable character (`character`, lower case for letters)
// or a virtual key (`virt`, one of VstVirtualKey), and the modifier keys held (VstModifierKey).
struct VstKeyCode {
    VstInt32 character;
    unsigned char virt;
    unsigned char modifier;
};

enum VstVirtualKey : unsigned char {
    VKEY_BACK = 1,
    VKEY_TAB,
    VKEY_CLEAR,
    VKEY_RETURN,
    VKEY_PAUSE,
    VKEY_ESCAPE,
    VKEY_SPACE,
    VKEY_NEXT,
    VKEY_END,
    VKEY_HOME,
    VKEY_LEFT,
    VKEY_UP,
    VKEY_RIGHT,
    VKEY_DOWN,
    VKEY_PAGEUP,
    VKEY_PAGEDOWN,
    VKEY_SELECT,
    VKEY_PRINT,
    VKEY_ENTER,
    VKEY_SNAPSHOT,
    VKEY_INSERT,
    VKEY_DELETE,
    VKEY_HELP,
    VKEY_NUMPAD0,
    VKEY_NUMPAD1,
    VKEY_NUMPAD2,
    VKEY_NUMPAD3,
    VKEY_NUMPAD4,
    VKEY_NUMPAD5,
    VKEY_NUMPAD6,
    VKEY_NUMPAD7,
    VKEY_NUMPAD8,
    VKEY_NUMPAD9,
    VKEY_MULTIPLY,
    VKEY_ADD,
    VKEY_SEPARATOR,
    VKEY_SUBTRACT,
    VKEY_DECIMAL,
    VKEY_DIVIDE,
    VKEY_F1,
    VKEY_F2,
    VKEY_F3,
    VKEY_F4,
    VKEY_F5,
    VKEY_F6,
    VKEY_F7,
    VKEY_F8,
    VKEY_F9,
    VKEY_F10,
    VKEY_F11,
    VKEY_F12,
    VKEY_NUMLOCK,
    VKEY_SCROLL,
    VKEY_SHIFT,
    VKEY_CONTROL,
    VKEY_ALT,
    VKEY_EQUALS,
};

// Bits of VstKeyCode::modifier.
enum VstModifierKey : unsigned char {
    MODIFIER_SHIFT = 1 << 0,
    MODIFIER_ALTERNATE = 1 << 1,
    MODIFIER_COMMAND = 1 << 2,  // the Super key here
    MODIFIER_CONTROL = 1 << 3,
};

// VstFileSelect::command and ::type.
enum VstFileSelectCommand : VstInt32 {
    kVstFileLoad = 0,
    kVstFileSave,
    kVstMultipleFilesLoad,
    kVstDirectorySelect,
};
enum VstFileSelectType : VstInt32 {
    kVstFileType = 0,
};

// What a file selector is asked to do and where it answers. returnPath points at the caller's
// buffer of sizeReturnPath bytes; an answer that does not fit is refused.
struct VstFileSelect {
    VstInt32 command;
    VstInt32 type;
    VstInt32 macCreator;
    VstInt32 nbFileTypes;
    VstFileType* fileTypes;
    char title[1024];
    char* initialPath;
    char* returnPath;
    VstInt32 sizeReturnPath;
    char** returnMultiplePaths;
    VstInt32 nbReturnPath;
    VstIntPtr reserved;
    char future[116];
};

// Bits of VstTimeInfo::flags.
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstClockValid = 1 << 15,
};

struct VstTimeInfo {
    double samplePos;  // sample frames since the song start
    double sampleRate;
    double nanoSeconds;  // system time
    double ppqPos;       // quarter notes since the song start
    double tempo;        // beats per minute
    double barStartPos;  // quarter notes
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};
static_assert(sizeof(VstTimeInfo) == 88);

// Copies a zero-terminated text into a buffer of `size` bytes, cutting it to fit and always
// terminating it (nothing is written when size is 0). A null source copies as "".
inline void vstCopyText(char* dst, std::size_t size, const char* src) {
    if (!dst || size == 0) return;
    std::size_t i = 0;
    if (src)
        for (; i + 1 < size && src[i]; ++i) dst[i] = src[i];
    dst[i] = '\0';
}
