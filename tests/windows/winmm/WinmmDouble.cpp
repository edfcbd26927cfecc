// A test-only winmm.dll: the multimedia MIDI functions the programs call, over ports that a
// configuration file and the test program's own simulated synthesizers give, with the MIDI
// cable's byte rate both ways. See WinmmDoubleControl.h for the test programs' side and
// README.md in this folder for the configuration file and the log.
#define _WINMM_
#define QV_WINMM_DOUBLE_BUILD
#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/windows/winmm/WinmmDoubleControl.h"
#include "tools/synthsim/SynthEngine.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

// The zero of the log's time stamps. Each process that loads the DLL has its own, so the stamps of
// two processes can't be compared with each other.
const Clock::time_point loadTime = Clock::now();
// MAXPNAMELEN is 32, so this is 31 and leaves room for the terminating null in the caps. Names are
// cut to this length before they are stored or compared, so two names that differ only after it
// count as the same port.
constexpr std::size_t kNameLength = MAXPNAMELEN - 1;
// The caps' maker and product: none that a program would know.
constexpr WORD kMakerId = 0xFFFF;
constexpr WORD kProductId = 0xFFFF;

// UTF-8 to UTF-16 in two passes: the first call measures, the second fills. The explicit length
// keeps a terminating null out of the result.
std::wstring widen(const std::string& text) {
    // The conversion fails for a length of zero, so empty text is answered here.
    if (text.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          size);
    return wide;
}

// A Unix path is read through Wine's drive of the root.
std::wstring systemPath(const std::wstring& path) {
    // Used for the configuration file's path and for the log's. "/tmp/a.conf" becomes
    // "Z:\tmp\a.conf"; a path that starts with anything else passes unchanged.
    if (path.empty() || path[0] != L'/') return path;
    std::wstring result = L"Z:" + path;
    std::replace(result.begin(), result.end(), L'/', L'\\');
    return result;
}

// Gives the variable's value as UTF-8, or empty text when it is unset, empty or too long for the
// buffer.
std::string environment(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD length = ::GetEnvironmentVariableW(name, buffer, 4096);
    // For a value that doesn't fit, the call returns the size it would need, which is 4096 or
    // more. The buffer can't be used then.
    if (length == 0 || length >= 4096) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), text.data(), size, nullptr,
                          nullptr);
    return text;
}

// The number of bytes of a message that starts with this status byte (running status aside).
std::size_t messageLength(std::uint8_t status) {
    // The mask joins the two kinds of channel message that have one data byte, 0xC0 and 0xD0: 0xC5
    // and 0xD2 both give 0xC0, hence 2. 0x90 gives 0x80 and 0xE3 gives 0xE0, hence 3.
    if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        // The real-time bytes from 0xF8 and the system messages without data. 0xF0 would give 1
        // here as well, so callers must deal with system exclusive before they ask.
        default:
            return 1;
    }
}

// ---------------------------------------------------------------------------------------------
// The log: one line an event, appended by opening and closing the file, as several processes
// may write it.

std::mutex logLock;
std::wstring logPath;  // under logLock

// Called at every reading of the configuration, so taking the "log" line out of the file turns the
// log off. logLock is the innermost lock: it is often taken with the double's lock held, and
// nothing else is locked under it.
void setLogPath(const std::wstring& path) {
    std::lock_guard<std::mutex> hold(logLock);
    logPath = path;
}

// Writes "milliseconds process-id text". An event is dropped silently when there is no log path or
// the file can't be opened, so logging doesn't change what a program gets back.
void writeLog(const std::string& line) {
    std::lock_guard<std::mutex> hold(logLock);
    if (logPath.empty()) return;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - loadTime).count();
    const std::string text =
        std::to_string(ms) + " " + std::to_string(::GetCurrentProcessId()) + " " + line + "\n";
    // With append access alone, each write lands at the file's current end, even if another
    // process has written since the opening. The wide sharing mode keeps one process from locking
    // out the others, or a test that reads the log meanwhile.
    HANDLE file = ::CreateFileW(logPath.c_str(), FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

// ---------------------------------------------------------------------------------------------
// Timed work: one thread runs each task when it is due, in the order of due time and then of
// scheduling, outside every lock of the double.

class Scheduler {
public:
    // Queues a task from any thread; a due time already past means as soon as the thread is free.
    // The thread starts with the first task, under the lock, so there can't be two of them.
    void at(Clock::time_point due, std::function<void()> task) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // The running number settles ties. With a byte rate of 0 the cable takes no time and
            // several messages may be due at the same instant; they still go in the order they
            // were sent.
            tasks_.push(Task{due, next_++, std::move(task)});
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        // Wakes the thread even while it waits for a later task, as the new one may be due first.
        changed_.notify_all();
    }

private:
    struct Task {
        Clock::time_point due;
        std::uint64_t order;
        std::function<void()> run;
        // The queue is built with std::greater, which puts the smallest task on top: the earliest
        // due and, among equals, the lowest number.
        bool operator>(const Task& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };
    // Runs until the process ends. After every wait it starts over and looks at the top again,
    // because a task with an earlier due time may have come in, or the wake may have had no cause.
    void run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            if (tasks_.empty()) {
                changed_.wait(hold);
                continue;
            }
            // A copy, since the lock is free during the wait and a push may then move the queue's
            // elements.
            const auto due = tasks_.top().due;
            if (Clock::now() < due) {
                changed_.wait_until(hold, due);
                continue;
            }
            // top() gives constant access only, so the function is copied. The task leaves the
            // queue before it runs.
            std::function<void()> task = tasks_.top().run;
            tasks_.pop();
            // A task may call back into the program, which may send and so come to at() on this
            // same thread. Holding this non-recursive lock would deadlock there. As there is one
            // thread, a slow task delays all those after it.
            hold.unlock();
            task();
            hold.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::priority_queue<Task, std::vector<Task>, std::greater<Task>> tasks_;
    std::uint64_t next_ = 0;
    std::thread thread_;  // never joined: it lives as long as the process
};

// ---------------------------------------------------------------------------------------------
// What stands behind the ports of one name.

struct Endpoint {
    // Synth has an engine of its own, Registered calls functions of the test program, and None is
    // a bare port: it accepts what is sent to it and never sends.
    enum class Kind { Synth, Registered, None };
    Kind kind = Kind::None;
    std::string name;
    std::uint8_t model = 0;
    std::uint8_t deviceId = 0;
    // Set when the configuration no longer lists the port or the test program unregisters it. Open
    // handles and scheduled tasks still share the endpoint, so it isn't freed under them; they
    // look at this flag and drop the data.
    std::atomic<bool> gone{false};
    // The cables' next free moment, each way (under the double's lock).
    Clock::time_point toDeviceFree{};
    // The clock's epoch at first, which lies in the past, so the first message starts at once.
    // Each direction has its own moment, so traffic one way doesn't slow the other.
    Clock::time_point toProgramFree{};
    // Kind::Synth: the simulated synthesizer of the configuration file.
    std::unique_ptr<synthsim::SynthEngine> engine;
    // How many more dumps to refuse. Set again at each reading of the configuration and counted
    // down by the engine's filter, which doesn't take the double's lock; hence atomic.
    std::atomic<int> nakDumps{0};
    // Kind::Registered: the test program's own.
    int id = 0;
    // A copy of the test program's structure. What its context points to stays the test program's
    // and must last until unregistering has returned.
    QvDoubleSynth callbacks{};
};

// An entry of the input or output list, where its position is the device number programs use. A
// synthesizer has one entry in each list, both with the same endpoint.
struct Port {
    std::string name;
    std::shared_ptr<Endpoint> endpoint;
};

// The notification a program chose when it opened a port. Small enough to copy under the lock and
// call after the lock is released, which is how the deliveries use it.
struct Callback {
    DWORD type = CALLBACK_NULL;
    DWORD_PTR target = 0;
    DWORD_PTR instance = 0;

    // The forms differ in what they carry. A function gets everything; a window or thread message
    // has room for the handle and the first value only, so the time is left out; an event only
    // says that something happened.
    void operator()(HANDLE handle, UINT message, DWORD_PTR first, DWORD_PTR second) const {
        switch (type) {
            case CALLBACK_FUNCTION:
                if (target)
                    reinterpret_cast<void(CALLBACK*)(HANDLE, UINT, DWORD_PTR, DWORD_PTR,
                                                     DWORD_PTR)>(target)(handle, message, instance,
                                                                         first, second);
                break;
            // Posted and not sent, so the program handles it later on its own thread and this call
            // doesn't wait.
            case CALLBACK_WINDOW:
                ::PostMessageW(reinterpret_cast<HWND>(target), message,
                               reinterpret_cast<WPARAM>(handle), static_cast<LPARAM>(first));
                break;
            case CALLBACK_THREAD:
                ::PostThreadMessageW(static_cast<DWORD>(target), message,
                                     reinterpret_cast<WPARAM>(handle), static_cast<LPARAM>(first));
                break;
            case CALLBACK_EVENT:
                ::SetEvent(reinterpret_cast<HANDLE>(target));
                break;
            default:
                break;
        }
    }
};

// An open input. The map holds one share and a delivery in progress another, so closing doesn't
// free it under the delivering thread. Apart from the two delivery members, its state changes
// under the double's lock.
struct InHandle {
    UINT_PTR id = 0;
    std::shared_ptr<Endpoint> endpoint;
    std::string name;
    Callback callback;
    // The program's own memory, not copied. A buffer must stay valid from its adding until it
    // comes back with MHDR_DONE.
    std::deque<MIDIHDR*> buffers;  // queued, in order
    bool started = false;
    // The value of milliseconds() at the start of input. Callbacks get times relative to it, and
    // unsigned subtraction stays right when the counter wraps.
    DWORD startTime = 0;
    // For a delivery that collected the handle before it left the map: it checks this once it has
    // the lock.
    bool closed = false;
    // Held by the thread that hands the program data, from taking a buffer (or a short message)
    // to the callback's return. Stopping, resetting and closing wait for it, as the system's
    // calls do: once they return, no callback with data for the handle runs, and the program may
    // free its buffers. Taken before the double's lock, never while holding it.
    std::mutex delivering;
    // The delivering thread's id, or 0 when there is none, which is no valid thread id.
    std::atomic<DWORD> deliveringThread{0};
};

// Waits for the delivery to the handle under way on another thread, and keeps the next from
// starting while it is held. On the delivering thread itself (a program that stops or resets
// from its callback, which the system forbids) it waits for nothing.
std::unique_lock<std::mutex> waitForDelivery(InHandle& handle) {
    // This needs no lock: only the thread itself stores its own id, so the comparison can't come
    // out true by a race. The empty lock returned lets the caller go on, where locking the mutex a
    // second time would deadlock.
    if (handle.deliveringThread.load() == ::GetCurrentThreadId()) return {};
    return std::unique_lock<std::mutex>(handle.delivering);
}

// A delivery in progress on this thread.
class Delivery {
public:
    // Members are set up in the order of declaration, so the mutex is already held when the id is
    // stored.
    explicit Delivery(InHandle& handle) : handle_(handle), hold_(handle.delivering) {
        handle_.deliveringThread.store(::GetCurrentThreadId());
    }
    // The body runs before hold_ lets go of the mutex. In the other order, this could wipe out the
    // id of the next delivering thread.
    ~Delivery() { handle_.deliveringThread.store(0); }
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

private:
    InHandle& handle_;
    std::lock_guard<std::mutex> hold_;
};

// An open output. Tasks for messages still on the cable share it, so short messages sent before a
// close still reach the device.
struct OutHandle {
    UINT_PTR id = 0;
    std::shared_ptr<Endpoint> endpoint;
    std::string name;
    Callback callback;
    HANDLE marker = nullptr;        // the named object that says the port is open
    // Not owned. A header's presence here decides who hands it back, the end of its sending or a
    // reset, so that it comes back once.
    std::vector<MIDIHDR*> playing;  // long messages on the cable
    // The last channel message's status byte, or 0 when there is none to repeat.
    std::uint8_t runningStatus = 0;
    bool closed = false;
};

DWORD milliseconds() {
    LARGE_INTEGER frequency, counter;
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    // Dividing the frequency first avoids a multiplication that could overflow. At 10 MHz there
    // are 10000 ticks in a millisecond, so a counter of 123456789 gives 12345. The result wraps
    // after about 49.7 days.
    return static_cast<DWORD>(counter.QuadPart / (frequency.QuadPart / 1000));
}

// Handles are plain numbers that are looked up in a map and not pointers, so an old or foreign
// handle is simply not found.
HANDLE asHandle(UINT_PTR id) {
    return reinterpret_cast<HANDLE>(id);
}

// ---------------------------------------------------------------------------------------------

class Double {
public:
    // The variable is read once, for the life of the process. Later changes to the file it names
    // are seen, but not a change of the variable.
    Double() {
        config_ = environment(L"QV_WINMM_DOUBLE");
        std::lock_guard<std::recursive_mutex> hold(lock_);
        refresh();
    }

    // Recursive, because methods that hold it call others that take it too. It is not held while a
    // program's or synthesizer's callback runs.
    std::recursive_mutex& lock() { return lock_; }

    // Under the lock: reads the configuration file again when it changed.
    void refresh();

    // Use the lists under the lock only: refresh() rebuilds them, which ends references into them
    // and may change the device numbers.
    std::vector<Port>& ins() { return ins_; }
    std::vector<Port>& outs() { return outs_; }

    int registerSynth(const std::string& name, const QvDoubleSynth& callbacks);
    void unregisterSynth(int id);
    bool synthSend(int id, Bytes bytes);

    MMRESULT openIn(HMIDIIN* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags);
    MMRESULT openOut(HMIDIOUT* handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
    std::shared_ptr<InHandle> findIn(HMIDIIN handle);
    std::shared_ptr<OutHandle> findOut(HMIDIOUT handle);
    MMRESULT closeIn(HMIDIIN handle);
    MMRESULT closeOut(HMIDIOUT handle);
    MMRESULT addBuffer(HMIDIIN handle, MIDIHDR* header, UINT size);
    MMRESULT resetIn(HMIDIIN handle);
    MMRESULT stopIn(HMIDIIN handle);
    MMRESULT shortMsg(HMIDIOUT handle, DWORD message);
    MMRESULT longMsg(HMIDIOUT handle, MIDIHDR* header, UINT size);
    MMRESULT resetOut(HMIDIOUT handle);

    // Takes effect from the next buffer a delivery takes. A negative time counts as none.
    void setInputHold(long ms) { inputHold_.store(std::max(0L, ms)); }
    // The total since the start. A test can wait for it to rise and then knows that a delivery is
    // inside its wait with a buffer in hand.
    int inputHolds() const { return inputHolds_.load(); }

private:
    // A port line of the file as read. The fields are compared with those of the last reading to
    // tell whether a running endpoint can be kept.
    struct Entry {
        Endpoint::Kind kind;
        bool in = false, out = false;
        std::string name;
        std::uint8_t model = 0, deviceId = 0;
    };
    // What the file's synthesizers are made to hold at every reading, in the file's order.
    struct MemoryLine {
        // Sounds fills a bank's 128 places with named sounds, Empty erases its sounds and
        // performances, and PerformanceName names the performance in the edit buffer, where the
        // bank isn't used.
        enum class What { Sounds, Empty, PerformanceName } what;
        int bank = 0;
        std::string text;
    };
    // Every reading starts from these defaults, so a line taken out of the file restores the
    // default and doesn't leave the last value in force.
    struct Settings {
        // MIDI's 31250 bits a second, with ten bits on the cable for each byte.
        long byteRate = 3125;
        long replyDelay = 5;
        synthsim::ReplyMode mode = synthsim::ReplyMode::Answer;
        int nakDumps = 0;
        std::vector<MemoryLine> memory;
        std::wstring log;
    };
    void parse(const std::string& text, std::vector<Entry>& entries, Settings& settings);
    void startSynth(const std::shared_ptr<Endpoint>& endpoint);
    static void fillMemory(synthsim::SynthDevice& device, const std::vector<MemoryLine>& lines);
    // How long the cable is busy with so many bytes: 3 bytes at 3125 a second take 3 * 1000000 /
    // 3125 = 960 microseconds. A rate of 0 makes the cable instant and is caught before the
    // division.
    Clock::duration cableTime(std::size_t bytes) const {
        if (byteRate_ <= 0) return Clock::duration::zero();
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::microseconds(static_cast<std::int64_t>(bytes) * 1000000 / byteRate_));
    }
    // Sends bytes from the device behind `endpoint` to the program; `done` follows delivery.
    void toProgram(const std::shared_ptr<Endpoint>& endpoint, Bytes bytes,
                   std::function<void()> done);
    void deliver(const std::shared_ptr<Endpoint>& endpoint, const Bytes& bytes);
    void deliverTo(const std::shared_ptr<InHandle>& handle, const Bytes& bytes);
    // Bytes the program sent reach the device behind `endpoint`.
    void toDevice(const std::shared_ptr<Endpoint>& endpoint, const std::string& name,
                  const Bytes& bytes);
    void queueOut(const std::shared_ptr<OutHandle>& handle, Bytes bytes, MIDIHDR* header);

    // Order of locks: a handle's delivering mutex first, then this one, then the log's.
    // callbackLock_ also comes before this one, since a synthesizer's callback may send.
    std::recursive_mutex lock_;
    std::string config_;
    bool loaded_ = false;
    FILETIME configTime_{};
    // No real size and not the mark for a missing file either, so the first refresh always reads
    // the configuration.
    ULONGLONG configSize_ = ~0ULL;
    // Runs in step with entries_: the same index means the same line of the file. Both must be
    // replaced together.
    std::vector<std::shared_ptr<Endpoint>> configured_;  // in the file's order
    std::vector<Entry> entries_;
    // In the order of registration; their ports are listed after the file's.
    std::vector<std::shared_ptr<Endpoint>> registered_;
    std::vector<Port> ins_, outs_;
    long byteRate_ = 3125;
    std::atomic<long> inputHold_{0};  // ms a delivery waits between taking a buffer and the callback
    std::atomic<int> inputHolds_{0};  // deliveries that began such a wait
    // Starts at 1 because 0 tells the test program that registering failed. Ids are not used
    // again.
    int nextSynthId_ = 1;
    // Inputs and outputs draw from the same counter, so the handle of one kind is never found
    // among the other.
    UINT_PTR nextHandle_ = 0x4d00;
    std::map<UINT_PTR, std::shared_ptr<InHandle>> inHandles_;
    std::map<UINT_PTR, std::shared_ptr<OutHandle>> outHandles_;
    // Not recursive, so a synthesizer's callback must not unregister a synthesizer: that waits for
    // this lock, which the callback's own thread holds.
    std::mutex callbackLock_;  // held while a registered synthesizer's callback runs
    Scheduler scheduler_;
};

// Made at the first call of a function that needs it; C++ has other threads wait while the first
// one builds it.
Double& theDouble() {
    // Never destroyed: its threads and the program's may run until the process ends.
    static Double* instance = new Double;
    return *instance;
}

// Reads the file line by line, a keyword and its values. Unknown keywords and incomplete port
// lines are passed over. For a setting given twice the last one counts, while port and memory
// lines add up in order.
void Double::parse(const std::string& text, std::vector<Entry>& entries, Settings& settings) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // A '#' starts a comment anywhere in a line, so names and paths can't contain one.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        if (key == "synth" || key == "in" || key == "out") {
            Entry entry;
            entry.kind = key == "synth" ? Endpoint::Kind::Synth : Endpoint::Kind::None;
            // "synth" is neither "in" nor "out" and so gets both directions; the other two get
            // just their own.
            entry.in = key != "out";
            entry.out = key != "in";
            // A single word, so a port name in the file can't contain spaces.
            words >> entry.name;
            if (entry.name.empty()) continue;
            entry.name = entry.name.substr(0, kNameLength);
            int model = 0, id = 0;
            // Both numbers are optional and 0 when left out; the device id is read only after a
            // model. They are kept to 7 bits, as MIDI data bytes must be: an id of 130 becomes 2.
            if (words >> model) {
                if (words >> id) entry.deviceId = static_cast<std::uint8_t>(id & 0x7F);
            }
            entry.model = static_cast<std::uint8_t>(model & 0x7F);
            entries.push_back(entry);
        } else if (key == "byte-rate") {
            words >> settings.byteRate;
        } else if (key == "reply-delay") {
            words >> settings.replyDelay;
        } else if (key == "reply-mode") {
            // Any other word, or none, means the normal answers.
            std::string mode;
            words >> mode;
            if (mode == "nak")
                settings.mode = synthsim::ReplyMode::Nak;
            else if (mode == "reject")
                settings.mode = synthsim::ReplyMode::Reject;
            else if (mode == "silent")
                settings.mode = synthsim::ReplyMode::Silent;
            else
                settings.mode = synthsim::ReplyMode::Answer;
        } else if (key == "nak-dumps") {
            words >> settings.nakDumps;
        } else if (key == "sounds" || key == "empty") {
            MemoryLine memory{key == "sounds" ? MemoryLine::What::Sounds : MemoryLine::What::Empty, 0, {}};
            // A bank outside 0 to 127 or without a number drops the line, which keeps the later
            // conversion to a byte exact.
            if (!(words >> memory.bank) || memory.bank < 0 || memory.bank > 127) continue;
            words >> memory.text;
            settings.memory.push_back(memory);
        } else if (key == "perf-name") {
            MemoryLine memory{MemoryLine::What::PerformanceName, 0, {}};
            // The whole rest of the line, so the name may have spaces inside and at its end. The
            // file is read in binary, which leaves a carriage return on lines with Windows
            // endings; that is removed.
            std::getline(words >> std::ws, memory.text);
            while (!memory.text.empty() && memory.text.back() == '\r') memory.text.pop_back();
            settings.memory.push_back(memory);
        } else if (key == "log") {
            std::string rest;
            std::getline(words >> std::ws, rest);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r')) rest.pop_back();
            settings.log = systemPath(widen(rest));
        }
    }
}

// Called before the device lists are used, so an edited file takes effect without a restart. It
// compares the file's time and size with the last ones, applies the new text if either differs,
// and rebuilds both port lists each time, since registered synthesizers may have changed too.
void Double::refresh() {
    if (!config_.empty()) {
        WIN32_FILE_ATTRIBUTE_DATA attributes{};
        const std::wstring path = systemPath(widen(config_));
        FILETIME time{};
        ULONGLONG size = ~0ULL - 1;  // a missing file: no ports
        if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) {
            time = attributes.ftLastWriteTime;
            size =
                (static_cast<ULONGLONG>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
        }
        // An edit that keeps both the size and the time stamp is not noticed.
        if (size != configSize_ || CompareFileTime(&time, &configTime_) != 0) {
            configTime_ = time;
            configSize_ = size;
            std::string text;
            if (FILE* file = _wfopen(path.c_str(), L"rb")) {
                char buffer[4096];
                std::size_t got;
                while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                    text.append(buffer, got);
                std::fclose(file);
            }
            std::vector<Entry> entries;
            Settings settings;
            parse(text, entries, settings);
            // Before the log lines below, so that they go to the file the new text names.
            setLogPath(settings.log);
            if (!loaded_) writeLog("load");
            loaded_ = true;
            byteRate_ = std::max(0L, settings.byteRate);
            std::vector<std::shared_ptr<Endpoint>> kept;
            // Looks for an old endpoint with exactly the same line and keeps it, with its open
            // handles, pending traffic and the synthesizer's state. A line that changed in any
            // field gets a new endpoint.
            for (const Entry& entry : entries) {
                std::shared_ptr<Endpoint> endpoint;
                for (std::size_t i = 0; i < configured_.size(); ++i) {
                    const Entry& old = entries_[i];
                    if (configured_[i] && old.kind == entry.kind && old.in == entry.in &&
                        old.out == entry.out && old.name == entry.name &&
                        old.model == entry.model && old.deviceId == entry.deviceId) {
                        endpoint = configured_[i];
                        // Taken out of the old list, so that two identical lines get an endpoint
                        // each and what is left at the end is what the file no longer has.
                        configured_[i].reset();
                        break;
                    }
                }
                if (!endpoint) {
                    endpoint = std::make_shared<Endpoint>();
                    endpoint->kind = entry.kind;
                    endpoint->name = entry.name;
                    endpoint->model = entry.model;
                    endpoint->deviceId = entry.deviceId;
                    if (entry.kind == Endpoint::Kind::Synth) startSynth(endpoint);
                }
                // Settings go to kept synthesizers as well as new ones. So any change to the file
                // restores the count of refused dumps and writes the memory lines again, over what
                // a program stored in those places.
                if (endpoint->engine) {
                    endpoint->engine->setReplyDelay(std::chrono::milliseconds(settings.replyDelay));
                    endpoint->engine->device().setReplyMode(settings.mode);
                    endpoint->nakDumps.store(settings.nakDumps);
                    fillMemory(endpoint->engine->device(), settings.memory);
                }
                kept.push_back(endpoint);
            }
            // The endpoints no line claimed. Their open handles stay valid until closed, but data
            // either way is now dropped.
            for (const auto& gone : configured_)
                if (gone) gone->gone.store(true);
            configured_ = std::move(kept);
            entries_ = std::move(entries);
            // Counts lines, so a synthesizer is one here though it gives an input and an output.
            writeLog("config " + std::to_string(entries_.size()) + " ports");
        }
    }
    // Device numbers follow from this order: the file's ports, then the registered ones. They may
    // shift after a change, which doesn't disturb open handles, as these hold the endpoint and not
    // the number.
    ins_.clear();
    outs_.clear();
    for (std::size_t i = 0; i < configured_.size(); ++i) {
        if (entries_[i].in) ins_.push_back({entries_[i].name, configured_[i]});
        if (entries_[i].out) outs_.push_back({entries_[i].name, configured_[i]});
    }
    for (const auto& endpoint : registered_) {
        ins_.push_back({endpoint->name, endpoint});
        outs_.push_back({endpoint->name, endpoint});
    }
}

// Applies the lines in the file's order, so "empty 0" followed by "sounds 0 Pad" leaves a full
// bank, and the reverse an empty one.
void Double::fillMemory(synthsim::SynthDevice& device, const std::vector<MemoryLine>& lines) {
    for (const MemoryLine& line : lines) {
        const auto bank = static_cast<std::uint8_t>(line.bank);
        switch (line.what) {
            case MemoryLine::What::Sounds:
                for (int slot = 0; slot < 128; ++slot) {
                    char number[8];
                    // Three digits after the line's text: "Pad" gives Pad000 to Pad127, so a test
                    // can tell from a name which place it came from.
                    std::snprintf(number, sizeof number, "%03d", slot);
                    device.storeObject({kObjectSound, static_cast<std::uint8_t>(slot), bank},
                                       synthsim::keyboardSoundBody(line.text + number));
                }
                break;
            case MemoryLine::What::Empty:
                for (int slot = 0; slot < 128; ++slot) {
                    const auto program = static_cast<std::uint8_t>(slot);
                    device.eraseObject({kObjectSound, program, bank});
                    device.eraseObject(objectAddress(kObjectPerformance, bank, program));
                }
                break;
            case MemoryLine::What::PerformanceName: {
                SysexBytes body = synthsim::defaultPerformanceBody();
                const std::size_t length = std::min<std::size_t>(line.text.size(), 16);
                // The name takes bytes 8 to 23 of the body, which must be at least 24 long. The
                // field is cleared first, so a shorter name isn't followed by the rest of the
                // default one; a longer name is cut at 16.
                std::fill(body.begin() + 8, body.begin() + 24, std::uint8_t{0});
                std::copy_n(line.text.begin(), length, body.begin() + 8);
                device.storeObject(synthsim::kEditBufferAddress, std::move(body));
                break;
            }
        }
    }
}

// The name a sound, performance or drum kit record carries (4 bytes after the tag of its "PGP1",
// "PRF1" or "DRM1" chunk), trimmed; empty for any other record.
std::string recordName(const SysexBytes& body) {
    struct Chunk {
        const char* tag;
        std::size_t length;
    };
    // The first tag found, in this order, decides; a drum kit's name is 11 characters long, the
    // others 16.
    for (const Chunk& chunk : {Chunk{"PGP1", 16}, Chunk{"PRF1", 16}, Chunk{"DRM1", 11}}) {
        const auto found = std::search(body.begin(), body.end(), chunk.tag, chunk.tag + 4);
        if (found == body.end()) continue;
        // The first byte after the tag's own four: a tag at 4 puts a 16-character name at 8 to 23.
        const std::size_t at = static_cast<std::size_t>(found - body.begin()) + 4;
        // A record cut off inside its name gives no name, so nothing is read past the end.
        if (at + chunk.length > body.size()) return {};
        std::string name;
        // Anything but printable ASCII becomes a space. Zero padding at the end therefore goes
        // with the trailing spaces, and a name can't break the log's line.
        for (std::size_t i = at; i < at + chunk.length; ++i)
            name += body[i] >= 0x20 && body[i] < 0x7F ? char(body[i]) : ' ';
        while (!name.empty() && name.back() == ' ') name.pop_back();
        return name;
    }
    return {};
}

// What a dump carried, for the log: its object, a hash of the whole message, so that a test can
// see a dump go out and come back unchanged, and the record's name in quotes.
std::string dumpSummary(const SysexBytes& message) {
    DumpMessage dump;
    // Any other message adds nothing to the log line.
    if (parseDumpMessage(message.data(), message.size(), dump) != DumpMessageError::None) return {};
    // The 32-bit FNV-1a hash: each byte is mixed in by exclusive or, then multiplied. It covers
    // the header too, so the same object sent under another device id has another hash.
    std::uint32_t hash = 2166136261u;
    for (const std::uint8_t byte : message) hash = (hash ^ byte) * 16777619u;
    char text[48];
    // Three numbers of up to 12 characters with their spaces, 2 for " #" and 8 hexadecimal digits
    // make 46 at most, so the text fits with its null.
    std::snprintf(text, sizeof text, " %d %d %d #%08x", dump.address.kind, dump.address.x,
                  dump.address.y, static_cast<unsigned>(hash));
    return text + (" \"" + recordName(dump.body) + "\"");
}

// Creates the engine and ties it to the double: the listener logs what was handled, the filter
// refuses dumps on request, and the answers go back over the cable to the program.
void Double::startSynth(const std::shared_ptr<Endpoint>& endpoint) {
    endpoint->engine = std::make_unique<synthsim::SynthEngine>(endpoint->deviceId, endpoint->model);
    synthsim::SynthEngine* engine = endpoint->engine.get();
    // The endpoint owns the engine and the engine holds these functions. A shared pointer in them
    // would close a circle, and neither would ever be freed.
    std::weak_ptr<Endpoint> weak = endpoint;
    const std::string name = endpoint->name;
    engine->setListener([name](const SysexBytes& message, synthsim::Outcome outcome,
                               const std::vector<SysexBytes>& replies) {
        // A stored message is itself the dump; for an answered request the dump is the first
        // reply. Other outcomes are logged with the size alone.
        std::string dump;
        if (outcome == synthsim::Outcome::Stored)
            dump = dumpSummary(message);
        else if (outcome == synthsim::Outcome::Answered && !replies.empty())
            dump = dumpSummary(replies.front());
        writeLog("handled " + name + " " + std::string(synthsim::outcomeName(outcome)) + " " +
                 std::to_string(message.size()) + dump);
    });
    // The next n dumps for this device are answered with NAK and not stored.
    auto filter = [weak](const SysexBytes& message, synthsim::Outcome& outcome,
                         std::vector<SysexBytes>& replies) {
        auto self = weak.lock();
        // The length comes first because the bytes up to index 5 are read. The rest picks out
        // dumps for this model and device id; for anything else the filter returns false and makes
        // no reply.
        if (!self || message.size() < 7 || message[1] != kSysexManufacturer ||
            message[2] != kSysexFamily || message[3] != self->model ||
            message[4] != self->deviceId || message[5] != kSysexDump)
            return false;
        // Takes one from the count if there is any, even if the count is changed on another thread
        // meanwhile: a failed exchange loads the new value and tries again. From 2 it stores 1 and
        // refuses the dump; from 0 it lets the dump through and never goes below.
        int left = self->nakDumps.load();
        while (left > 0 && !self->nakDumps.compare_exchange_weak(left, left - 1)) {
        }
        if (left <= 0) return false;
        SysexBytes nak;
        self->engine->device().appendNak(nak);
        replies.push_back(std::move(nak));
        outcome = synthsim::Outcome::BadChecksum;
        return true;
    };
    std::string error;
    engine->start(
        [this, weak, engine](SysexBytes answer) {
            auto self = weak.lock();
            // Every answer ends in answerWritten(): here at once, as there is no port left to send
            // to, otherwise after the cable's time has passed.
            if (!self) {
                engine->answerWritten();
                return;
            }
            // The scheduled task holds the endpoint, and with it the engine, until the last call
            // has been made.
            toProgram(self, std::move(answer), [engine] { engine->answerWritten(); });
        },
        error, filter);
}

// Adds an input and an output of this name and returns the new id, or 0 when a port of either
// direction has the name already.
int Double::registerSynth(const std::string& fullName, const QvDoubleSynth& callbacks) {
    const std::string name = fullName.substr(0, kNameLength);
    std::lock_guard<std::recursive_mutex> hold(lock_);
    // First, so that the names are compared with the file as it is now. The second refresh below
    // puts the new ports into the lists.
    refresh();
    for (const auto* list : {&ins_, &outs_})
        for (const Port& port : *list)
            if (port.name == name) return 0;
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->kind = Endpoint::Kind::Registered;
    endpoint->name = name;
    endpoint->id = nextSynthId_++;
    endpoint->callbacks = callbacks;
    registered_.push_back(endpoint);
    refresh();
    writeLog("register " + name);
    return endpoint->id;
}

// An unknown id is ignored. Otherwise the ports leave the lists at once, and the call returns when
// no callback of the synthesizer can run any more, so the test program may then free its context.
void Double::unregisterSynth(int id) {
    {
        // Released before the wait below: a callback still running may want to send, which needs
        // this lock, and each would wait for the other.
        std::lock_guard<std::recursive_mutex> hold(lock_);
        auto found = std::find_if(registered_.begin(), registered_.end(),
                                  [&](const auto& endpoint) { return endpoint->id == id; });
        if (found == registered_.end()) return;
        (*found)->gone.store(true);
        writeLog("unregister " + (*found)->name);
        registered_.erase(found);
        refresh();
    }
    // No callback of it starts after this, and none runs.
    std::lock_guard<std::mutex> wait(callbackLock_);
}

// Puts bytes from a registered synthesizer on the cable to the program. True means the id was
// known and the bytes are scheduled, not that they have arrived.
bool Double::synthSend(int id, Bytes bytes) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    auto found = std::find_if(registered_.begin(), registered_.end(),
                              [&](const auto& endpoint) { return endpoint->id == id; });
    if (found == registered_.end()) return false;
    std::weak_ptr<Endpoint> weak = *found;
    // Runs after the delivery, even if no program had the input open, so the test program can pace
    // its sending by it.
    toProgram(*found, std::move(bytes), [this, weak] {
        auto endpoint = weak.lock();
        if (!endpoint) return;
        std::lock_guard<std::mutex> calling(callbackLock_);
        // The flag is read with callbackLock_ held. Unregistering sets it first and then waits for
        // that lock, so a callback is either seen and waited for or doesn't start.
        if (!endpoint->gone.load() && endpoint->callbacks.delivered)
            endpoint->callbacks.delivered(endpoint->callbacks.context);
    });
    return true;
}

// Models the cable: a block starts when the one before has passed and arrives as a whole when its
// last byte would. Two blocks of 3 bytes sent together at 3125 bytes a second are due after 960
// and 1920 microseconds. `done` runs even if the bytes were dropped.
void Double::toProgram(const std::shared_ptr<Endpoint>& endpoint, Bytes bytes,
                       std::function<void()> done) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto start = std::max(Clock::now(), endpoint->toProgramFree);
    const auto due = start + cableTime(bytes.size());
    endpoint->toProgramFree = due;
    scheduler_.at(due, [this, endpoint, bytes = std::move(bytes), done = std::move(done)] {
        deliver(endpoint, bytes);
        done();
    });
}

// Gives the bytes to each open handle of the port. The handles are collected under the lock and
// served after it is released, because a delivery must take the handle's own mutex first.
void Double::deliver(const std::shared_ptr<Endpoint>& endpoint, const Bytes& bytes) {
    std::vector<std::shared_ptr<InHandle>> handles;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (endpoint->gone.load()) {
            writeLog("dropped " + endpoint->name + " " + std::to_string(bytes.size()) +
                     " port gone");
            return;
        }
        for (const auto& [id, handle] : inHandles_)
            if (handle->endpoint == endpoint) handles.push_back(handle);
    }
    // Nobody listens, so the bytes are gone, as on a real cable; the log tells this from a port
    // that was removed.
    if (handles.empty())
        writeLog("lost " + endpoint->name + " " + std::to_string(bytes.size()) + " port not open");
    for (const auto& handle : handles) deliverTo(handle, bytes);
}

// Splits the block into messages: short ones go packed in the callback's argument, system
// exclusive goes through the queued buffers. The delivery is claimed anew for each short message
// and each buffer, so a stop, reset or close can come in between.
void Double::deliverTo(const std::shared_ptr<InHandle>& handle, const Bytes& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::uint8_t status = bytes[at];
        if (status != 0xF0) {
            // A short message; stray data bytes are skipped.
            if (status < 0x80) {
                ++at;
                continue;
            }
            // A message cut off by the end of the block goes out with the bytes there are.
            const std::size_t length = std::min(messageLength(status), bytes.size() - at);
            DWORD packed = 0;
            // The first byte is the lowest, as MIM_DATA has it: 90 3C 40 becomes 0x00403C90.
            for (std::size_t i = 0; i < length; ++i) packed |= DWORD(bytes[at + i]) << (8 * i);
            at += length;
            Callback callback;
            DWORD time = 0;
            // Before the double's lock, and held to the end of this pass so that it covers the
            // callback too.
            const Delivery delivery(*handle);
            {
                std::lock_guard<std::recursive_mutex> hold(lock_);
                // The handle was collected before this lock was taken and may have been closed
                // since. The rest of the block is dropped with it.
                if (handle->closed) return;
                if (!handle->started) {
                    writeLog("lost " + handle->name + " " + std::to_string(length) +
                             " not started");
                    // The position is already past this message, so the next one is looked at
                    // afresh: the program may have started the input by then.
                    continue;
                }
                callback = handle->callback;
                time = milliseconds() - handle->startTime;
            }
            writeLog("sent " + handle->name + " " + std::to_string(length));
            callback(asHandle(handle->id), MIM_DATA, packed, time);
            continue;
        }
        // Finds the message's end. 0xF7 belongs to it, and real-time bytes from 0xF8 may stand
        // inside. Another status byte breaks it off: in F0 01 90 3C 40 the first message is F0 01
        // and a note follows. Without an end it runs to the end of the block.
        std::size_t end = at + 1;
        while (end < bytes.size() && bytes[end] != 0xF7 &&
               !(bytes[end] >= 0x80 && bytes[end] < 0xF8))
            ++end;
        if (end < bytes.size() && bytes[end] == 0xF7) ++end;
        // Fills the queued buffers in order, each handed back when full or at the message's end.
        std::size_t sent = 0;
        // One buffer a pass. A 300-byte message with 128-byte buffers queued fills them with 128,
        // 128 and 44 bytes and makes three callbacks.
        while (at < end) {
            Callback callback;
            MIDIHDR* header = nullptr;
            DWORD time = 0;
            long holdMs = 0;
            const Delivery delivery(*handle);
            {
                std::lock_guard<std::recursive_mutex> hold(lock_);
                if (handle->closed) return;
                // Without a buffer the rest of the message is lost, even if its start was
                // delivered. Moving to the end makes the outer loop go on with the next message.
                if (!handle->started || handle->buffers.empty()) {
                    const std::string why = handle->started ? "no buffer queued" : "not started";
                    writeLog("lost " + handle->name + " " + std::to_string(end - at) + " " + why);
                    at = end;
                    break;
                }
                header = handle->buffers.front();
                handle->buffers.pop_front();
                // addBuffer() sets the recorded count to 0 and refuses a buffer without length, so
                // at least one byte is copied and the loop always moves on.
                const std::size_t count = std::min<std::size_t>(
                    end - at, header->dwBufferLength - header->dwBytesRecorded);
                std::memcpy(header->lpData + header->dwBytesRecorded, bytes.data() + at, count);
                header->dwBytesRecorded += static_cast<DWORD>(count);
                at += count;
                sent += count;
                // Before the callback, since addBuffer() refuses a header that is still marked as
                // queued and the program may add it again from there.
                header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
                callback = handle->callback;
                time = milliseconds() - handle->startTime;
                holdMs = inputHold_.load();
            }
            if (holdMs > 0) {
                // The buffer is the program's again only once the callback has it: a stop, reset
                // or close meanwhile waits for this delivery.
                writeLog("holding " + handle->name + " " + std::to_string(holdMs));
                // Counted before the sleep, so a test that sees the number rise can act while the
                // buffer is out of the queue and not yet returned.
                inputHolds_.fetch_add(1);
                // The handle's delivery stays claimed but the double's lock is free, so other
                // calls go on. This is the scheduler's thread, so all other traffic waits as well.
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            }
            // Outside the lock: the program queues the buffer again from its callback.
            callback(asHandle(handle->id), MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header), time);
        }
        // One line for the whole message, however many buffers it took; after a loss it gives the
        // bytes that did get through.
        if (sent > 0) writeLog("sent " + handle->name + " " + std::to_string(sent));
    }
}

// Runs on the scheduler's thread without the double's lock, as the device may send an answer from
// inside the call.
void Double::toDevice(const std::shared_ptr<Endpoint>& endpoint, const std::string& name,
                      const Bytes& bytes) {
    if (endpoint->gone.load()) {
        writeLog("dropped " + name + " " + std::to_string(bytes.size()) + " port gone");
        return;
    }
    switch (endpoint->kind) {
        case Endpoint::Kind::Synth:
            endpoint->engine->feed(bytes);
            break;
        case Endpoint::Kind::Registered: {
            std::lock_guard<std::mutex> calling(callbackLock_);
            // Checked again under this lock, because the synthesizer may have been unregistered
            // since the check above.
            if (!endpoint->gone.load() && endpoint->callbacks.receive)
                endpoint->callbacks.receive(endpoint->callbacks.context, bytes.data(),
                                            bytes.size());
            break;
        }
        case Endpoint::Kind::None:
            break;
    }
}

// Checks the arguments, makes the handle and reports MIM_OPEN before it returns. Nothing is
// received until the input is started; data before that is logged as lost.
MMRESULT Double::openIn(HMIDIIN* result, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                        DWORD flags) {
    if (!result) return MMSYSERR_INVALPARAM;
    // The callback's kind only; other flags are accepted and have no effect.
    const DWORD type = flags & CALLBACK_TYPEMASK;
    if (type != CALLBACK_NULL && type != CALLBACK_FUNCTION && type != CALLBACK_WINDOW &&
        type != CALLBACK_THREAD && type != CALLBACK_EVENT)
        return MMSYSERR_INVALFLAG;
    std::shared_ptr<InHandle> handle;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // The number must be looked up in the list as it is now, under the same lock.
        refresh();
        // This also refuses MIDI_MAPPER, which is the largest UINT.
        if (device >= ins_.size()) return MMSYSERR_BADDEVICEID;
        handle = std::make_shared<InHandle>();
        handle->id = nextHandle_++;
        handle->endpoint = ins_[device].endpoint;
        handle->name = ins_[device].name;
        handle->callback = {type, callback, instance};
        // Nothing keeps an input from being opened more than once; each handle then gets the data.
        inHandles_[handle->id] = handle;
        *result = static_cast<HMIDIIN>(asHandle(handle->id));
    }
    writeLog("open in " + handle->name);
    // Outside the lock, as the program may call back in. The handle is already stored in the
    // caller's variable, so the callback can use it.
    handle->callback(asHandle(handle->id), MIM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

// Like openIn(), except that an output can be open only once, across all processes that share the
// named object.
MMRESULT Double::openOut(HMIDIOUT* result, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                         DWORD flags) {
    if (!result) return MMSYSERR_INVALPARAM;
    const DWORD type = flags & CALLBACK_TYPEMASK;
    if (type != CALLBACK_NULL && type != CALLBACK_FUNCTION && type != CALLBACK_WINDOW &&
        type != CALLBACK_THREAD && type != CALLBACK_EVENT)
        return MMSYSERR_INVALFLAG;
    std::shared_ptr<OutHandle> handle;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        refresh();
        if (device >= outs_.size()) return MMSYSERR_BADDEVICEID;
        const std::string& name = outs_[device].name;
        // Open in this or another process: the named object exists.
        std::wstring object = L"qv-winmm-double-out-" + widen(name);
        // Windows reads a backslash in an object's name as the end of a namespace prefix, so it
        // can't stay in a port's name here.
        std::replace(object.begin(), object.end(), L'\\', L'_');
        // Nobody ever locks this mutex; its existence alone is the sign. Windows removes it with
        // its last handle, so a process that ends without closing the port doesn't block it.
        HANDLE marker = ::CreateMutexW(nullptr, FALSE, object.c_str());
        // An existing object also yields a handle, told apart only by the last error, which has to
        // be read before another call changes it. That handle must be closed, or it would keep the
        // object alive after the owner is done.
        if (!marker || ::GetLastError() == ERROR_ALREADY_EXISTS) {
            if (marker) ::CloseHandle(marker);
            writeLog("refused out " + name + " allocated");
            return MMSYSERR_ALLOCATED;
        }
        handle = std::make_shared<OutHandle>();
        handle->id = nextHandle_++;
        handle->endpoint = outs_[device].endpoint;
        handle->name = name;
        handle->callback = {type, callback, instance};
        handle->marker = marker;
        outHandles_[handle->id] = handle;
        *result = static_cast<HMIDIOUT>(asHandle(handle->id));
    }
    writeLog("open out " + handle->name);
    handle->callback(asHandle(handle->id), MOM_OPEN, 0, 0);
    return MMSYSERR_NOERROR;
}

// Null for a handle that is unknown or closed. The shared pointer keeps the handle's data alive
// for the caller even if another thread closes it meanwhile.
std::shared_ptr<InHandle> Double::findIn(HMIDIIN handle) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = inHandles_.find(reinterpret_cast<UINT_PTR>(handle));
    return found == inHandles_.end() ? nullptr : found->second;
}

std::shared_ptr<OutHandle> Double::findOut(HMIDIOUT handle) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto found = outHandles_.find(reinterpret_cast<UINT_PTR>(handle));
    return found == outHandles_.end() ? nullptr : found->second;
}

// Waits for a delivery in progress, then takes the handle out of the map. It refuses while buffers
// are queued, so a program has to reset the input first to get them back.
MMRESULT Double::closeIn(HMIDIIN id) {
    std::shared_ptr<InHandle> handle = findIn(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    // Before the double's lock: the delivering thread takes that lock while it holds this one, and
    // the reverse order would deadlock.
    const auto delivered = waitForDelivery(*handle);
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        // Another thread may have closed the handle during the wait; then this call must not close
        // it a second time.
        if (!findIn(id)) return MMSYSERR_INVALHANDLE;
        if (!handle->buffers.empty()) return MIDIERR_STILLPLAYING;
        handle->closed = true;
        inHandles_.erase(handle->id);
    }
    writeLog("close in " + handle->name);
    // The handle is already out of the map, so calls the program makes with it from here get
    // MMSYSERR_INVALHANDLE.
    handle->callback(asHandle(handle->id), MIM_CLOSE, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT Double::closeOut(HMIDIOUT id) {
    std::shared_ptr<OutHandle> handle;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        handle = findOut(id);
        if (!handle) return MMSYSERR_INVALHANDLE;
        // Counts long messages only. Short ones still on the cable don't hold up the close.
        if (!handle->playing.empty()) return MIDIERR_STILLPLAYING;
        handle->closed = true;
        outHandles_.erase(handle->id);
        ::CloseHandle(handle->marker);
        handle->marker = nullptr;
    }
    writeLog("close out " + handle->name);
    handle->callback(asHandle(handle->id), MOM_CLOSE, 0, 0);
    return MMSYSERR_NOERROR;
}

// Queues a prepared buffer, which is allowed before the input is started. The program must not
// touch it until it comes back.
MMRESULT Double::addBuffer(HMIDIIN id, MIDIHDR* header, UINT size) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto handle = findIn(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(MIDIHDR) || !header->lpData || header->dwBufferLength == 0)
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    // Filling begins at this count, so a buffer used before starts again at its beginning.
    header->dwBytesRecorded = 0;
    handle->buffers.push_back(header);
    return MMSYSERR_NOERROR;
}

// Ends the receiving but keeps the queued buffers, which are used again after the next start;
// resetIn() also returns them.
MMRESULT Double::stopIn(HMIDIIN id) {
    const std::shared_ptr<InHandle> handle = findIn(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    const auto delivered = waitForDelivery(*handle);
    std::lock_guard<std::recursive_mutex> hold(lock_);
    handle->started = false;
    return MMSYSERR_NOERROR;
}

// Stops the input and returns every queued buffer through MIM_LONGDATA, in order. Their recorded
// count is 0, by which a program can tell them from data.
MMRESULT Double::resetIn(HMIDIIN id) {
    const std::shared_ptr<InHandle> handle = findIn(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    // The buffer a delivery holds comes back through its own callback first.
    const auto delivered = waitForDelivery(*handle);
    std::deque<MIDIHDR*> returned;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        if (!findIn(id)) return MMSYSERR_INVALHANDLE;
        handle->started = false;
        // The swap leaves an empty queue, so a buffer that the program adds again from a callback
        // below is queued anew and not returned twice.
        returned.swap(handle->buffers);
        for (MIDIHDR* header : returned)
            header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    }
    const DWORD time = milliseconds() - handle->startTime;
    for (MIDIHDR* header : returned)
        handle->callback(asHandle(handle->id), MIM_LONGDATA, reinterpret_cast<DWORD_PTR>(header),
                         time);
    return MMSYSERR_NOERROR;
}

// Puts bytes on the cable to the device; the caller holds the double's lock, which guards the
// cable's free moment. The header is null for a short message, which needs no notice when it is
// done.
void Double::queueOut(const std::shared_ptr<OutHandle>& handle, Bytes bytes, MIDIHDR* header) {
    const auto endpoint = handle->endpoint;
    const auto start = std::max(Clock::now(), endpoint->toDeviceFree);
    const auto due = start + cableTime(bytes.size());
    endpoint->toDeviceFree = due;
    scheduler_.at(due, [this, handle, endpoint, header, bytes = std::move(bytes)] {
        if (header) {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            auto found = std::find(handle->playing.begin(), handle->playing.end(), header);
            // Handed back already by a reset: the rest of it did not go out.
            if (found == handle->playing.end()) return;
        }
        // Without the lock, so a reset can take the header back while the device handles the
        // bytes.
        toDevice(endpoint, handle->name, bytes);
        if (!header) return;
        Callback callback;
        {
            std::lock_guard<std::recursive_mutex> hold(lock_);
            // Looked up a second time for that reason. Whoever takes the header out of the list
            // reports MOM_DONE, so the program gets it once.
            auto found = std::find(handle->playing.begin(), handle->playing.end(), header);
            if (found == handle->playing.end()) return;
            handle->playing.erase(found);
            header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
            callback = handle->callback;
        }
        callback(asHandle(handle->id), MOM_DONE, reinterpret_cast<DWORD_PTR>(header), 0);
    });
}

// Unpacks up to three bytes from the message, lowest first, fills in a running status and sends.
// The device always gets the status byte, and the cable's time counts it.
MMRESULT Double::shortMsg(HMIDIOUT id, DWORD message) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto handle = findOut(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    Bytes bytes;
    std::uint8_t status = message & 0xFF;
    std::size_t first = 1;
    // After a 90 message, 0x403C has no status of its own: the stored 0x90 is used and the data is
    // read from byte 0, which gives 90 3C 40.
    if (status < 0x80) {
        // Running status: the first byte is data.
        if (handle->runningStatus == 0) return MIDIERR_BADOPENMODE;
        status = handle->runningStatus;
        first = 0;
    } else if (status < 0xF0) {
        handle->runningStatus = status;
    } else if (status < 0xF8) {
        // System messages below 0xF8 end running status, as MIDI has it; real-time bytes leave it
        // alone.
        handle->runningStatus = 0;
    }
    // System exclusive has no fixed length and has to go through longMsg().
    if (status == 0xF0 || status == 0xF7) return MMSYSERR_INVALPARAM;
    bytes.push_back(status);
    // The status byte is in already, so this adds one or two data bytes or none. The mask keeps a
    // stray high bit from looking like a new status.
    for (std::size_t i = first; bytes.size() < messageLength(status); ++i)
        bytes.push_back(static_cast<std::uint8_t>((message >> (8 * i)) & 0x7F));
    queueOut(handle, std::move(bytes), nullptr);
    return MMSYSERR_NOERROR;
}

// Sends a prepared buffer as it is, without looking at its content. The call returns at once;
// MOM_DONE follows when the last byte has gone over the cable.
MMRESULT Double::longMsg(HMIDIOUT id, MIDIHDR* header, UINT size) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    const auto handle = findOut(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    if (!header || size < sizeof(MIDIHDR) || (!header->lpData && header->dwBufferLength))
        return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    const auto* data = reinterpret_cast<const std::uint8_t*>(header->lpData);
    // Must be in the list when the task runs, which takes a header not found there as reset.
    handle->playing.push_back(header);
    // The bytes are copied, so the task doesn't read the program's buffer, which a reset may have
    // handed back by then.
    queueOut(handle, Bytes(data, data + header->dwBufferLength), header);
    return MMSYSERR_NOERROR;
}

// Returns all long messages at once. Their tasks stay scheduled but no longer find the header, so
// nothing more of them is sent. Short messages still go out, and the cable stays busy for as long
// as it was booked.
MMRESULT Double::resetOut(HMIDIOUT id) {
    std::shared_ptr<OutHandle> handle;
    std::vector<MIDIHDR*> returned;
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        handle = findOut(id);
        if (!handle) return MMSYSERR_INVALHANDLE;
        returned.swap(handle->playing);
        for (MIDIHDR* header : returned)
            header->dwFlags = (header->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        handle->runningStatus = 0;
    }
    for (MIDIHDR* header : returned)
        handle->callback(asHandle(handle->id), MOM_DONE, reinterpret_cast<DWORD_PTR>(header), 0);
    return MMSYSERR_NOERROR;
}

template <typename Caps>
void fillName(Caps& caps, const std::string& name) {
    // Decided when compiled, by the field's character size, so one template serves both the A and
    // the W structures.
    if constexpr (sizeof(caps.szPname[0]) == sizeof(wchar_t)) {
        const std::wstring wide = widen(name);
        wcsncpy(caps.szPname, wide.c_str(), MAXPNAMELEN - 1);
    } else {
        // The name in the system's code page, as the A functions give it.
        const std::wstring wide = widen(name);
        ::WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, caps.szPname, MAXPNAMELEN, nullptr,
                              nullptr);
    }
    // Ends the name in every case, also when the copy above filled the field without a null.
    caps.szPname[MAXPNAMELEN - 1] = 0;
}

template <typename Caps>
MMRESULT inCaps(UINT_PTR device, Caps* caps, UINT size) {
    if (!caps) return MMSYSERR_INVALPARAM;
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    // Under the same lock as the lookup, so the number is checked against the list it is then used
    // on.
    d.refresh();
    if (device >= d.ins().size()) return MMSYSERR_BADDEVICEID;
    Caps full{};
    full.wMid = kMakerId;
    full.wPid = kProductId;
    full.vDriverVersion = 0x0100;
    fillName(full, d.ins()[device].name);
    // A program may pass a smaller structure than this one; it gets the first part and nothing is
    // written past its size.
    std::memcpy(caps, &full, std::min<std::size_t>(size, sizeof full));
    return MMSYSERR_NOERROR;
}

template <typename Caps>
MMRESULT outCaps(UINT_PTR device, Caps* caps, UINT size) {
    if (!caps) return MMSYSERR_INVALPARAM;
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    d.refresh();
    if (device >= d.outs().size()) return MMSYSERR_BADDEVICEID;
    Caps full{};
    full.wMid = kMakerId;
    full.wPid = kProductId;
    full.vDriverVersion = 0x0100;
    // A hardware port, for which the voice and note counts stay 0; the mask stands for all 16
    // channels.
    full.wTechnology = MOD_MIDIPORT;
    full.wChannelMask = 0xFFFF;
    fillName(full, d.outs()[device].name);
    std::memcpy(caps, &full, std::min<std::size_t>(size, sizeof full));
    return MMSYSERR_NOERROR;
}

// Only marks the header, as there is no driver that would need the memory locked. addBuffer() and
// longMsg() insist on the mark.
MMRESULT prepare(MIDIHDR* header, UINT size) {
    if (!header || size < sizeof(MIDIHDR) || !header->lpData) return MMSYSERR_INVALPARAM;
    header->dwFlags |= MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT unprepare(MIDIHDR* header, UINT size) {
    if (!header || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
    // A queued buffer still belongs to the double, and the program must not free it yet. The
    // callers hold the double's lock, under which this flag changes.
    if (header->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    header->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

const char* errorText(MMRESULT error) {
    switch (error) {
        case MMSYSERR_NOERROR:
            return "The specified command was carried out.";
        case MMSYSERR_BADDEVICEID:
            return "The specified device ID is out of range.";
        case MMSYSERR_ALLOCATED:
            return "The specified resource is already allocated.";
        case MMSYSERR_INVALHANDLE:
            return "The specified device handle is invalid.";
        case MMSYSERR_INVALPARAM:
            return "An invalid parameter was passed.";
        case MMSYSERR_INVALFLAG:
            return "An invalid flag was passed.";
        case MIDIERR_UNPREPARED:
            return "The header was not prepared.";
        case MIDIERR_STILLPLAYING:
            return "The buffer is still in the queue.";
        case MIDIERR_NODEVICE:
            return "No MIDI port was found.";
        default:
            return "An error occurred.";
    }
}

template <typename Char>
MMRESULT copyErrorText(MMRESULT error, Char* text, UINT count) {
    if (!text || count == 0) return MMSYSERR_INVALPARAM;
    const char* source = errorText(error);
    UINT i = 0;
    // The texts are plain ASCII, so each character converts directly to either type. The count
    // includes the null: 5 gives "The " and the null, 1 just the null.
    for (; source[i] && i + 1 < count; ++i) text[i] = static_cast<Char>(source[i]);
    text[i] = 0;
    return MMSYSERR_NOERROR;
}

}  // namespace

extern "C" {

// --- MIDI input -------------------------------------------------------------------------------

UINT WINAPI midiInGetNumDevs(void) {
    // The file is looked at on every count, so the number can change between two calls and a
    // device number from before may then mean another port.
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    d.refresh();
    return static_cast<UINT>(d.ins().size());
}

MMRESULT WINAPI midiInGetDevCapsA(UINT_PTR device, LPMIDIINCAPSA caps, UINT size) {
    return inCaps(device, caps, size);
}

MMRESULT WINAPI midiInGetDevCapsW(UINT_PTR device, LPMIDIINCAPSW caps, UINT size) {
    return inCaps(device, caps, size);
}

MMRESULT WINAPI midiInGetErrorTextA(MMRESULT error, LPSTR text, UINT count) {
    return copyErrorText(error, text, count);
}

MMRESULT WINAPI midiInGetErrorTextW(MMRESULT error, LPWSTR text, UINT count) {
    return copyErrorText(error, text, count);
}

MMRESULT WINAPI midiInOpen(LPHMIDIIN handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                           DWORD flags) {
    return theDouble().openIn(handle, device, callback, instance, flags);
}

MMRESULT WINAPI midiInClose(HMIDIIN handle) {
    return theDouble().closeIn(handle);
}

MMRESULT WINAPI midiInPrepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT size) {
    if (!theDouble().findIn(handle)) return MMSYSERR_INVALHANDLE;
    return prepare(header, size);
}

MMRESULT WINAPI midiInUnprepareHeader(HMIDIIN handle, LPMIDIHDR header, UINT size) {
    Double& d = theDouble();
    // Held across the check and the change, since a delivery sets the queued mark under the same
    // lock.
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    if (!d.findIn(handle)) return MMSYSERR_INVALHANDLE;
    return unprepare(header, size);
}

MMRESULT WINAPI midiInAddBuffer(HMIDIIN handle, LPMIDIHDR header, UINT size) {
    return theDouble().addBuffer(handle, header, size);
}

MMRESULT WINAPI midiInStart(HMIDIIN id) {
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    const auto handle = d.findIn(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    // Starting again while started leaves the zero of the time stamps where it was.
    if (!handle->started) {
        handle->started = true;
        handle->startTime = milliseconds();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI midiInStop(HMIDIIN id) {
    return theDouble().stopIn(id);
}

MMRESULT WINAPI midiInReset(HMIDIIN handle) {
    return theDouble().resetIn(handle);
}

MMRESULT WINAPI midiInGetID(HMIDIIN id, LPUINT device) {
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    const auto handle = d.findIn(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    if (!device) return MMSYSERR_INVALPARAM;
    // Searches by what stands behind the handle and not by the number it was opened with, which
    // may be another port's by now. A removed port is in no list and gives MMSYSERR_NODRIVER.
    for (std::size_t i = 0; i < d.ins().size(); ++i)
        if (d.ins()[i].endpoint == handle->endpoint) {
            *device = static_cast<UINT>(i);
            return MMSYSERR_NOERROR;
        }
    return MMSYSERR_NODRIVER;
}

MMRESULT WINAPI midiInMessage(HMIDIIN handle, UINT, DWORD_PTR, DWORD_PTR) {
    // A valid handle is told that there are no driver messages here, an invalid one that it is
    // invalid.
    return theDouble().findIn(handle) ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

// --- MIDI output ------------------------------------------------------------------------------

UINT WINAPI midiOutGetNumDevs(void) {
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    d.refresh();
    return static_cast<UINT>(d.outs().size());
}

MMRESULT WINAPI midiOutGetDevCapsA(UINT_PTR device, LPMIDIOUTCAPSA caps, UINT size) {
    return outCaps(device, caps, size);
}

MMRESULT WINAPI midiOutGetDevCapsW(UINT_PTR device, LPMIDIOUTCAPSW caps, UINT size) {
    return outCaps(device, caps, size);
}

MMRESULT WINAPI midiOutGetErrorTextA(MMRESULT error, LPSTR text, UINT count) {
    return copyErrorText(error, text, count);
}

MMRESULT WINAPI midiOutGetErrorTextW(MMRESULT error, LPWSTR text, UINT count) {
    return copyErrorText(error, text, count);
}

MMRESULT WINAPI midiOutOpen(LPHMIDIOUT handle, UINT device, DWORD_PTR callback, DWORD_PTR instance,
                            DWORD flags) {
    return theDouble().openOut(handle, device, callback, instance, flags);
}

MMRESULT WINAPI midiOutClose(HMIDIOUT handle) {
    return theDouble().closeOut(handle);
}

MMRESULT WINAPI midiOutPrepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT size) {
    if (!theDouble().findOut(handle)) return MMSYSERR_INVALHANDLE;
    return prepare(header, size);
}

MMRESULT WINAPI midiOutUnprepareHeader(HMIDIOUT handle, LPMIDIHDR header, UINT size) {
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    if (!d.findOut(handle)) return MMSYSERR_INVALHANDLE;
    return unprepare(header, size);
}

MMRESULT WINAPI midiOutShortMsg(HMIDIOUT handle, DWORD message) {
    return theDouble().shortMsg(handle, message);
}

MMRESULT WINAPI midiOutLongMsg(HMIDIOUT handle, LPMIDIHDR header, UINT size) {
    return theDouble().longMsg(handle, header, size);
}

MMRESULT WINAPI midiOutReset(HMIDIOUT handle) {
    return theDouble().resetOut(handle);
}

MMRESULT WINAPI midiOutGetID(HMIDIOUT id, LPUINT device) {
    Double& d = theDouble();
    std::lock_guard<std::recursive_mutex> hold(d.lock());
    const auto handle = d.findOut(id);
    if (!handle) return MMSYSERR_INVALHANDLE;
    if (!device) return MMSYSERR_INVALPARAM;
    // As for inputs, the current position and not the one at opening.
    for (std::size_t i = 0; i < d.outs().size(); ++i)
        if (d.outs()[i].endpoint == handle->endpoint) {
            *device = static_cast<UINT>(i);
            return MMSYSERR_NOERROR;
        }
    return MMSYSERR_NODRIVER;
}

MMRESULT WINAPI midiOutMessage(HMIDIOUT handle, UINT, DWORD_PTR, DWORD_PTR) {
    return theDouble().findOut(handle) ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

MMRESULT WINAPI midiOutGetVolume(HMIDIOUT handle, LPDWORD) {
    return theDouble().findOut(handle) ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

MMRESULT WINAPI midiOutSetVolume(HMIDIOUT handle, DWORD) {
    return theDouble().findOut(handle) ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

// --- Timers -----------------------------------------------------------------------------------

DWORD WINAPI timeGetTime(void) {
    // The same clock that input time stamps are counted on, so a program can compare the two.
    return milliseconds();
}

MMRESULT WINAPI timeBeginPeriod(UINT period) {
    // Checks the period and changes nothing: the system's timer resolution stays as it is.
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT period) {
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT WINAPI timeGetDevCaps(LPTIMECAPS caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT WINAPI timeGetSystemTime(LPMMTIME time, UINT size) {
    if (!time || size < sizeof(MMTIME)) return TIMERR_NOCANDO;
    // Milliseconds whatever format was asked for; the type field tells the caller so, as the real
    // call also may choose another format.
    time->wType = TIME_MS;
    time->u.ms = milliseconds();
    return TIMERR_NOERROR;
}

// --- The devices this machine does not have ---------------------------------------------------

UINT WINAPI waveOutGetNumDevs(void) {
    // With a count of zero, programs find no device of this kind to open; the counts below do the
    // same.
    return 0;
}

UINT WINAPI waveInGetNumDevs(void) {
    return 0;
}

UINT WINAPI auxGetNumDevs(void) {
    return 0;
}

UINT WINAPI mixerGetNumDevs(void) {
    return 0;
}

UINT WINAPI joyGetNumDevs(void) {
    return 0;
}

BOOL WINAPI PlaySoundA(LPCSTR, HMODULE, DWORD) {
    return FALSE;
}

BOOL WINAPI PlaySoundW(LPCWSTR, HMODULE, DWORD) {
    return FALSE;
}

BOOL WINAPI sndPlaySoundA(LPCSTR, UINT) {
    return FALSE;
}

BOOL WINAPI sndPlaySoundW(LPCWSTR, UINT) {
    return FALSE;
}

// --- The test programs' own -------------------------------------------------------------------

int qvDoubleRegisterSynth(const char* name, const QvDoubleSynth* synth) {
    // 0 is the failure value throughout. The structure is copied, so the caller's own need not
    // outlive the call.
    if (!name || !*name || !synth) return 0;
    return theDouble().registerSynth(name, *synth);
}

void qvDoubleUnregisterSynth(int id) {
    theDouble().unregisterSynth(id);
}

int qvDoubleSynthSend(int id, const unsigned char* data, size_t size) {
    // The bytes are copied before the return, so the caller may reuse its memory at once.
    if (!data || size == 0) return 0;
    return theDouble().synthSend(id, Bytes(data, data + size)) ? 1 : 0;
}

void qvDoubleLog(const char* line) {
    // Goes into the same file as the double's own events, so a test can mark its steps among them.
    // Without a configured log it does nothing.
    if (line) writeLog(line);
}

int qvDoubleHoldInput(int milliseconds) {
    Double& d = theDouble();
    // Set before the count is read. The number returned is the one to compare with later, to see
    // that a new delivery has begun its wait.
    d.setInputHold(milliseconds);
    return d.inputHolds();
}

int qvDoubleVersion(void) {
    return 1;
}

}  // extern "C"
