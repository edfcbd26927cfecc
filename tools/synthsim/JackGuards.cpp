/*
 * Runs one background watchdog for the whole process and counts xruns through a JACK client of its
 * own. A JackCallGuard arms a watch when it is made and disarms it when it is destroyed; the
 * watchdog thread sleeps until the earliest deadline still armed and aborts the process when that
 * passes. JackXrunCounter puts such guards around opening, activating and closing its client.
 * Callers and the watchdog thread share the watches, so both touch them only under the lock.
 */
#include "tools/synthsim/JackGuards.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace synthsim {

namespace {

// One thread for every guard of the process, asleep until the earliest limit.
class Watchdog {
public:
    // Never destroyed: a guard may still be made by a static destructor while the process ends.
    static Watchdog& instance() {
        static Watchdog* const watchdog = new Watchdog;
        return *watchdog;
    }

    // The wake-up is needed because the thread may be asleep with no limit, when nothing was
    // armed, or until a later deadline: a 5 s watch armed during a 30 s wait would otherwise be
    // noticed too late.
    std::uint64_t arm(const std::string& what, std::chrono::seconds limit) {
        std::lock_guard<std::mutex> hold(lock_);
        const std::uint64_t id = next_++;
        watches_.emplace(id, Watch{what, std::chrono::steady_clock::now() + limit, limit});
        changed_.notify_one();
        return id;
    }
    void disarm(std::uint64_t id) {
        std::lock_guard<std::mutex> hold(lock_);
        // Needs no wake-up: the thread wakes at the old deadline, looks for the earliest watch
        // again and goes back to sleep.
        watches_.erase(id);
    }

private:
    struct Watch {
        std::string what;
        std::chrono::steady_clock::time_point deadline;
        std::chrono::seconds limit;
    };

    Watchdog() {
        // Started in the body, when the lock, the condition and the map are already constructed.
        std::thread([this] { run(); }).detach();
    }

    void run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            if (watches_.empty()) {
                changed_.wait(hold);
                continue;
            }
            // The map is ordered by id, not by deadline, and limits may differ, so the earliest
            // has to be searched for.
            auto first = watches_.begin();
            for (auto it = watches_.begin(); it != watches_.end(); ++it)
                if (it->second.deadline < first->second.deadline) first = it;
            if (std::chrono::steady_clock::now() >= first->second.deadline) {
                std::fprintf(stderr,
                             "watchdog: %s has not returned after %lld s; ending the process\n",
                             first->second.what.c_str(),
                             static_cast<long long>(first->second.limit.count()));
                std::fflush(stderr);
                // Ends the process without running destructors, which could enter the stuck server
                // again.
                std::abort();
            }
            // By value: the watch may go while this waits.
            const auto deadline = first->second.deadline;
            changed_.wait_until(hold, deadline);
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::map<std::uint64_t, Watch> watches_;  // under lock_
    std::uint64_t next_ = 1;                  // under lock_
};

}  // namespace

JackCallGuard::JackCallGuard(const std::string& what, std::chrono::seconds limit)
    : id_(Watchdog::instance().arm(what, limit)) {}

JackCallGuard::~JackCallGuard() {
    Watchdog::instance().disarm(id_);
}

std::string jackCallName(const char* call, const std::string& client) {
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    return std::string(call) + " of JACK client " + client + " (server " +
           (server != nullptr && *server != '\0' ? server : "default") + ")";
}

JackXrunCounter::JackXrunCounter(const std::string& clientName) : name_(clientName) {
    jack_status_t status{};
    {
        JackCallGuard guard(jackCallName("jack_client_open()", name_));
        client_ = jack_client_open(name_.c_str(), JackNoStartServer, &status);
    }
    if (client_ == nullptr) {
        error_ = "cannot open JACK client " + name_ + " (status " +
                 std::to_string(static_cast<int>(status)) + ")";
        return;
    }
    // Set before activation, since JACK takes callbacks only for an inactive client.
    bool active = jack_set_xrun_callback(client_, &onXrun, this) == 0;
    if (active) {
        JackCallGuard guard(jackCallName("jack_activate()", name_));
        active = jack_activate(client_) == 0;
    }
    if (!active) {
        error_ = "cannot activate JACK client " + name_;
        JackCallGuard guard(jackCallName("jack_client_close()", name_));
        jack_client_close(client_);
        // Makes ok() false and keeps the destructor from closing the client a second time.
        client_ = nullptr;
    }
}

JackXrunCounter::~JackXrunCounter() {
    if (client_ == nullptr) return;
    JackCallGuard guard(jackCallName("jack_client_close()", name_));
    jack_client_close(client_);  // deactivates first
}

int JackXrunCounter::onXrun(void* self) {
    // Relaxed order is enough, as the number stands alone and announces no other data.
    static_cast<JackXrunCounter*>(self)->count_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

}  // namespace synthsim
