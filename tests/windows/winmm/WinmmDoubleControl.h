#pragma once
// The test double's own functions, beside the multimedia functions it stands in for: test
// programs that have loaded it register simulated synthesizers of their own (synthsim::SynthSim
// on Windows) behind a pair of ports. A program finds them with GetProcAddress on the loaded
// winmm.dll (the typedefs below), or links the double's import library.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(QV_WINMM_DOUBLE_BUILD)
#define QV_WINMM_DOUBLE_API __declspec(dllexport)
#else
#define QV_WINMM_DOUBLE_API __declspec(dllimport)
#endif

// A synthesizer behind the output port and the input port of its name. The double calls these
// on threads of its own, never two at once for one synthesizer, and never after
// qvDoubleUnregisterSynth has returned.
typedef struct QvDoubleSynth {
    void* context;
    // Bytes the program sent to the output port, once they have crossed the cable (at the byte
    // rate): one short message or one SysEx message (as the program handed it over) a call.
    void (*receive)(void* context, const unsigned char* data, size_t size);
    // One message given to qvDoubleSynthSend has reached the program, or was lost on the way.
    void (*delivered)(void* context);
} QvDoubleSynth;

// Registers a synthesizer under `name` (cut to 31 characters): its ports appear after those of
// the configuration file. Answers its id (> 0), or 0 when a port of that name exists already.
QV_WINMM_DOUBLE_API int qvDoubleRegisterSynth(const char* name, const QvDoubleSynth* synth);
// Removes its ports; open handles to them keep working as far as the program knows, but nothing
// more arrives and what is sent is dropped.
QV_WINMM_DOUBLE_API void qvDoubleUnregisterSynth(int id);
// Sends bytes (one or more whole messages) from the synthesizer to the program through its
// input port, behind what is already on the way; `delivered` follows once. 0 when the id is
// not registered (and `delivered` does not follow).
QV_WINMM_DOUBLE_API int qvDoubleSynthSend(int id, const unsigned char* data, size_t size);
// Writes one line to the double's log: "<event> <details>".
QV_WINMM_DOUBLE_API void qvDoubleLog(const char* line);
// From now on each piece of SysEx input waits `milliseconds` (0: none) between taking the buffer
// it fills and the program's callback, as a busy system thread would; a stop, reset or close of
// the input meanwhile waits for the callback to return. Answers how many pieces began such a
// wait so far.
QV_WINMM_DOUBLE_API int qvDoubleHoldInput(int milliseconds);
// The interface version (1): a program can tell the double from the system's winmm.dll.
QV_WINMM_DOUBLE_API int qvDoubleVersion(void);

typedef int (*QvDoubleRegisterSynthFn)(const char*, const QvDoubleSynth*);
typedef void (*QvDoubleUnregisterSynthFn)(int);
typedef int (*QvDoubleSynthSendFn)(int, const unsigned char*, size_t);
typedef void (*QvDoubleLogFn)(const char*);
typedef int (*QvDoubleHoldInputFn)(int);
typedef int (*QvDoubleVersionFn)(void);

#ifdef __cplusplus
}
#endif
