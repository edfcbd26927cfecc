#pragma once
// Process-wide table of parameter and control-tag identifiers, filled from enumeration texts
// such as "kSysPBDownRange=0,kSysPBUpRange,kSysFineTune". Entries are only appended; every
// lookup answers the first match in registration order. Names handed out stay valid for the
// life of the process.

#include <cstdint>

class ParamNameRegistry;

// The process-wide registry (created on first use).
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
