#pragma once
// The rack's Performance dump: one "PRF1" chunk of 1398 bytes holding the name, the 16 part
// records, the "EFX1" effect block (modulation, the system shell, the insert effect, the global
// chorus and reverb) and the performance edit kit's "DRM1" chunk; and the Performance's link
// container.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "device/DumpInsertFX.h"
#include "device/LinkSysexContainer.h"
#include "device/SysexCodec.h"
#include "rack/RackDumpMaps.h"

namespace tobrace {

constexpr std::size_t kPerformanceEffectsOffset = 716;  // the "EFX1" tag
constexpr std::size_t kPerformanceDrumKitOffset = 986;
// Where the insert-effect fields lie inside "PRF1".
inline constexpr InsertFXFieldOffsets kPerformanceInsertFXFields{720, 830};
extern const LinkContainerLayout kPerformanceLinkLayout;  // part parameters 25-824

// The address of the Performance to send: 7F 7F (the edit buffer) while kPerfDumpUseBankProg is
// off, else the object address of kPerfDumpBank and kPerfDumpProg.
SysexAddress performanceDumpAddress(const DumpValueSource& source);

// Appends the whole Performance dump message (1767 bytes, whatever the values).
void buildPerformanceDump(SysexBytes& destination, SysexHeader header,
                          const DumpValueSource& source,
                          const InsertFXParameterMapping& performanceFX,
                          const PreservedDumpBytes& kept);

// Applies a received Performance body. Refused, with nothing changed, unless the body is exactly
// 1398 bytes, its length field says 1398 and its tag is "PRF1". The name, the insert-effect
// control part and the parts are applied and the performance's part links cleared; the effects
// and the edit kit only when the "EFX1" block is there (without it the kept effect bytes are
// cleared). An edit kit that fails its own checks is left as it was. `current` is the model as it
// stands (the drum kit's insert effect depends on the control part just received).
bool parsePerformanceDump(const std::uint8_t* body, std::size_t size,
                          const DumpValueSource& current, InsertFXValueSink& sink,
                          const InsertFXParameterMapping& performanceFX, ObjectLinkFlags& partLinks,
                          PreservedDumpBytes& kept);

// The trimmed name of a received Performance body, for a bank list; nothing when the body fails
// the checks.
std::optional<std::string> readPerformanceName(const std::uint8_t* body, std::size_t size);

// Appends the link container of the current performance, addressed like its dump.
bool buildPerformanceLinksMessage(SysexBytes& destination, const DumpValueSource& source,
                                  const ObjectLinkFlags& partLinks);
// Applies a received performance container's text; false, changing nothing, when it is not JSON.
bool readPerformanceLinks(std::string_view text, ObjectLinkFlags& partLinks);

}  // namespace tobrace
