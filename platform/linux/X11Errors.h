#pragma once
// Protocol errors on the project's own X connections. Xlib's default handler ends the process;
// while one of our displays is registered, a process-wide handler prints errors on our displays
// and carries on (a host must not die of a window that vanished under us), and passes errors on
// other displays to the handler that was installed before. Lost connections of our displays are
// left to their own exit handlers (XSetIOErrorExitHandler). While a display has an ErrorTrap
// set, its errors are only counted (a request that may fail by nature, such as focusing or
// destroying a window that just went away).

struct _XDisplay;

namespace platform {

void registerDisplay(_XDisplay* display);
void unregisterDisplay(_XDisplay* display);

// Requests inside an ErrorTrap that fail are not reported; failed() says whether any did (it
// waits for the server's answers).
class ErrorTrap {
public:
    explicit ErrorTrap(_XDisplay* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    bool failed();

private:
    _XDisplay* display_;
    int errorsBefore_ = 0;
};

}  // namespace platform
