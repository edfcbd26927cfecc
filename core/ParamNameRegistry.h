#pragma once
// Process-wide table of parameter and control-tag identifiers, filled from enumeration texts
// such as "kSysPBDownRange=0,kSysPBUpRange,kSysFineTune". Entries are only appended; every
// lookup answers the first match in registration order. Names handed out stay valid for the
// life of the process.

#include <cstdint>
#include <deque>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One table of names. Each product keeps its own (the two products use the same names for other
// ids, and one process may hold both); the process-wide default one below serves the rack and
// tools. Instances may be constructed (and register their texts) while other instances look
// names up from their GUI or process threads, so the table is guarded by a reader/writer lock.
// Names live in a deque, whose elements never move, so handed-out pointers stay valid.
class ParamNameRegistry {
public:
    // Parses one enumeration text and appends its entries (see loadParamNames).
    void load(const char* text);
    const char* nameForId(std::int32_t id) const;
    std::int32_t idForName(const char* name) const;
    std::int32_t indexForId(std::int32_t id) const;
    const char* nameAt(std::int32_t position) const;
    std::int32_t idAt(std::int32_t position) const;
    std::int32_t count() const;

private:
    void append(std::string name, std::int32_t id);

    mutable std::shared_mutex lock_;
    std::deque<std::string> names_;
    std::vector<std::int32_t> ids_;
    std::unordered_map<std::int32_t, std::int32_t> firstById_;
    std::unordered_map<std::string, std::int32_t> firstByName_;
    std::unordered_set<std::string> loadedTexts_;
};

// The process-wide default registry (created on first use); the functions below use it.
ParamNameRegistry& paramNameRegistry();

// Parses one enumeration text and appends its entries. A null text does nothing; a text whose
// content was loaded before is not appended again (every instance registers its texts).
void loadParamNames(const char* text);

const char* paramNameForId(std::int32_t id);   // first name with that id, or null
std::int32_t paramIdForName(const char* name); // exact, case-sensitive; -1 when unknown
std::int32_t paramIndexForId(std::int32_t id); // position of the first entry, or -1
const char* paramNameAt(std::int32_t position);  // null outside 0..count-1
std::int32_t paramIdAt(std::int32_t position);   // -1 outside 0..count-1
std::int32_t paramNameCount();
