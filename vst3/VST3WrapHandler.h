#pragma once
// Reports for the host's component handler (edits, gestures, restart requests) reach it on the
// host's UI thread only: the thread that called initialize. A report raised on another thread
// (the audio thread applying a MIDI-mapped controller, the SysEx sender, the private timer
// thread) is queued, in the order each thread raised its reports, and delivered by a timer on
// the host's run loop: the loop of an attached view while there is one, else the loop the host
// context offers. Without any loop the report goes out on the thread that raised it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "kit/vst3/Gui.h"
#include "kit/vst3/Host.h"

namespace Steinberg::Vst {

class HandlerQueue {
public:
    // Period of the delivery timer, in milliseconds.
    static constexpr Linux::TimerInterval kDeliveryPeriodMs = 10;

    // The source answers the handler to use at delivery time (null: the report is dropped).
    using HandlerSource = IComponentHandler* (*)(void* owner);
    HandlerQueue(HandlerSource source, void* owner);
    ~HandlerQueue();
    HandlerQueue(const HandlerQueue&) = delete;
    HandlerQueue& operator=(const HandlerQueue&) = delete;

    // On the host's UI thread: it becomes the delivery thread; the timer goes to the current
    // view loop, else to the run loop `hostContext` offers (it may be null).
    void start(FUnknown* hostContext);
    // On the UI thread: removes the timer and delivers what is still queued.
    void stop();

    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue value);
    tresult endEdit(ParamID id);
    tresult restartComponent(int32 flags);
    // A restart request raised inside a call of the host's (setState): it never reaches the
    // host before that call has returned. While a loop carries the timer it goes out at the
    // timer's next turn, on the UI thread; without one, at once, as there is no later turn.
    tresult restartComponentLater(int32 flags);

    // Delivers every queued report (UI thread; the timer calls it).
    void deliverPending();
    bool onUiThread() const;
    // The loop that carries the delivery timer now, or null.
    Linux::IRunLoop* timerLoop() const { return loop; }

private:
    struct Report {
        enum Kind : std::uint8_t { kBegin, kPerform, kEnd, kRestart } kind;
        ParamID id;
        ParamValue value;
        int32 flags;
    };
    struct Timer;
    struct Pending;

    tresult submit(const Report& report);
    tresult deliver(const Report& report);
    // Moves the timer to `next` (null: no timer).
    void moveTimer(Linux::IRunLoop* next);
    void followViewLoop(Linux::IRunLoop* viewLoop);

    HandlerSource source;
    void* owner;
    std::unique_ptr<Pending> pending;
    std::atomic<std::thread::id> uiThread{};
    std::atomic<bool> started{false};
    // True while a loop carries the timer; read by the threads that raise reports.
    std::atomic<bool> timerActive{false};
    Timer* timer = nullptr;                  // one reference held
    Linux::IRunLoop* loop = nullptr;         // the loop holding the timer, one reference
    Linux::IRunLoop* contextLoop = nullptr;  // the host context's loop, one reference
    std::uint64_t listenerId = 0;
};

}  // namespace Steinberg::Vst
