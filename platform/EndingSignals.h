#pragma once
// The requests from outside to end the program (Ctrl+C in its terminal, a TERM from the session
// or a HUP when the terminal goes), taken on the program's own loop instead of in a signal
// handler.

#include "platform/WakeEvent.h"  // WaitHandle

namespace platform {

class EndingSignals {
public:
    // Takes those requests over for the whole process: make it before any thread starts, so
    // every thread leaves them to handle().
    EndingSignals();
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Ready while a request waits; kNoWaitHandle where the system sends none (a Windows
    // program ends through its window).
    WaitHandle handle() const { return handle_; }
    // Takes what arrived; true when at least one request did.
    bool take();

private:
    WaitHandle handle_ = kNoWaitHandle;
};

}  // namespace platform
