#pragma once
// Process-wide state of the loaded VST 3 module.

namespace Steinberg::Vst {

// False at load; set by ModuleEntry. Hosts that never call ModuleEntry still get working
// instances, only the parameters' step counts differ (see VST3Wrap's parameter information).
bool moduleInitialised();
void setModuleInitialised(bool initialised);

}  // namespace Steinberg::Vst
