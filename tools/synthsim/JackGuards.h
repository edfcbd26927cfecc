#pragma once
// What keeps a JACK client of the tools and tests honest about the server: a watchdog for the
// libjack calls that wait on the server, and a count of the server's xruns.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace synthsim {

// While a guard lives, a watchdog thread waits for it to go. A call into libjack that waits on
// the server (client open, activate, deactivate, close, connect) cannot be cancelled, and a
// server that stops answering would hold it for good; so when the guard is still there after
// its limit, the watchdog prints what hung and ends the process at once. A stuck server costs
// half a minute and says why, instead of eating a test run's time.
class JackCallGuard {
public:
    // Well above the test server's worst wait for an answer: after a client's process died
    // without closing, it opens no client for about 15 s (scripts/services.sh).
    static constexpr std::chrono::seconds kCallLimit{30};

    // what: the call and the client, as the message shall name them ("jack_client_close() of
    // JACK client qvpeer-12-0").
    explicit JackCallGuard(const std::string& what, std::chrono::seconds limit = kCallLimit);
    ~JackCallGuard();
    JackCallGuard(const JackCallGuard&) = delete;
    JackCallGuard& operator=(const JackCallGuard&) = delete;

private:
    std::uint64_t id_;
};

// "<call> of JACK client <name> (server <server>)": what a guard names.
std::string jackCallName(const char* call, const std::string& client);

// Counts the xruns the server reports: cycles that ended late, in which a late client may have
// missed MIDI. Notifications reach only an activated client, so this is one of its own, without
// ports (it moves no port index) and without a process callback (it takes no part in the cycle).
class JackXrunCounter {
public:
    // Opens and activates the client under clientName; ok() tells, error() says why not.
    explicit JackXrunCounter(const std::string& clientName);
    ~JackXrunCounter();
    JackXrunCounter(const JackXrunCounter&) = delete;
    JackXrunCounter& operator=(const JackXrunCounter&) = delete;

    bool ok() const { return client_ != nullptr; }
    const std::string& error() const { return error_; }
    // Xruns reported since the client was activated.
    std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }

private:
    static int onXrun(void* self);

    std::string name_;
    std::string error_;
    jack_client_t* client_ = nullptr;
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace synthsim
