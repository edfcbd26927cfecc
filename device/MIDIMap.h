#pragma once
// The MIDI controller map: which device parameter each of the 128 controller numbers drives, and
// the parameter that the next incoming controller will be learnt for. One map per product key and
// process, shared by every instance; the user's assignments are kept in the settings value
// "MIDIMap" of the product key as a compact JSON array of 128 integers (-1 for none).
//
// The map is read and written without a lock from the process thread (learning, applying) and
// the GUI thread (arming, unlearning): each entry is a single atomic word, and a save writes the
// whole table in one piece, so a reader never sees half an assignment.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "kit/vst2/AEffect.h"

class AudioEffect;

class MIDIMap {
public:
    static constexpr std::int32_t kNumControllers = 128;
    static constexpr const char* kValueName = "MIDIMap";
    // Longest "MIDIMap" text read, its terminating zero included.
    static constexpr std::size_t kMaxValueBytes = 4096;

    using Table = std::array<std::int32_t, kNumControllers>;

    // A map over the product key whose parameters are 0..numParams-1; every entry is -1 until
    // load(). Tests make their own this way to read what another instance saved.
    MIDIMap(std::string keyPath, std::int32_t numParams);
    MIDIMap(const MIDIMap&) = delete;
    MIDIMap& operator=(const MIDIMap&) = delete;

    // The process's map of a product key, created and loaded on first use (thread-safe). Keys are
    // compared without regard to ASCII case; the first caller's numParams stays.
    static MIDIMap& instance(const char* keyPath, std::int32_t numParams);

    // Starts again: every entry -1, learning disarmed, active; then reads "MIDIMap".
    void load();
    // Writes the table as "MIDIMap". Saves are serialised, and each writes the table as it is
    // when its turn comes, so the last write holds every change made before it began.
    void save() const;

    // The table as a text "[-1,-1,28,...]", and the parse of such a text: the numbers of the
    // array's first 128 elements in order, after leading characters with codes 1-32. An element
    // that is not a parameter id (no number, not integral, outside 0..numParams-1) and every
    // entry of a text that is not a JSON array read as -1.
    static std::string formatTable(const Table& table);
    static Table parseTable(std::string_view text, std::int32_t numParams);

    bool isValidParam(std::int32_t id) const { return id >= 0 && id < numParams_; }
    std::int32_t numParams() const { return numParams_; }

    // The parameter controller drives, -1 for none or a number outside 0..127.
    std::int32_t parameterFor(std::int32_t controller) const;
    Table table() const;
    // The lowest controller that drives id, -1 when none does.
    std::int32_t findController(std::int32_t id) const;
    // Every controller that drives id is cleared; then the table is saved.
    void unlearn(std::int32_t id);

    // Learning: the armed parameter (-1 when disarmed). Arming an id that is not a parameter
    // disarms, so the table only ever holds parameter ids.
    std::int32_t learnTarget() const { return learnTarget_.load(); }
    bool isLearnArmed() const { return learnTarget() != -1; }
    void setLearnTarget(std::int32_t id);
    // Disarms learning only while it is still armed for `id` (one editor cancelling its own
    // learn leaves a learn another editor armed since). True when it disarmed.
    bool cancelLearnTarget(std::int32_t id);
    // While learning is armed: the target's other controllers are cleared, controller (taken
    // modulo 128) now drives it, the table is saved and learning is disarmed (unless it was armed
    // for another parameter meanwhile). False when nothing was armed.
    bool learn(std::int32_t controller);

    // Whether processMidiLearn applies mapped controllers itself.
    bool isActive() const { return active_.load(); }
    void setActive(bool active) { active_.store(active); }

    // The normalised value of controller value v (0-127): v / 128 up to 64, then in equal steps
    // to 1.0 at 127 (64 gives 0.5).
    static float controllerValue(std::int32_t value);

private:
    // Clears every controller mapped to `id` (without saving).
    void clearEntriesOf(std::int32_t id);
    const std::string keyPath_;
    const std::int32_t numParams_;
    std::array<std::atomic<std::int32_t>, kNumControllers> table_;
    std::atomic<std::int32_t> learnTarget_{-1};
    std::atomic<bool> active_{true};
    mutable std::mutex saveLock_;  // one save at a time
};

// For every Control Change among the events (MIDI records, type 1, and the event list's value
// records, type 7, which carry the same bytes four bytes earlier): a learn armed on the map takes
// the controller; when the map is active, a mapped controller sets its parameter on `plug`
// (setParameterAutomated with the controller value). Null events, records and plug are skipped.
void processMidiLearn(MIDIMap& map, const VstEvents* events, AudioEffect* plug);

namespace tobrace {

// The rack product's map (key "SOFTWARE\Qorvane\Tobrace", device parameters 0..3125); the model
// and the editor call its members.
MIDIMap& midiMap();

}  // namespace tobrace
