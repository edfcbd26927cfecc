#pragma once
// Process-wide state of the loaded module that the component reads.

namespace Steinberg::Vst {

// Whether the host ran the module's entry function (hosts that do get step counts one lower for
// the plug-in's stepped parameters). False until the module sets it.
bool moduleInitialised();
void setModuleInitialised(bool state);

}  // namespace Steinberg::Vst
