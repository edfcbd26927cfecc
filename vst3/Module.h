#pragma once
// The entry points of a product's VST 3 module. Hosts on Linux call ModuleEntry after loading
// the module and ModuleExit before unloading it; hosts on Windows call InitDll and ExitDll (the
// DLL's DllMain only notes its handle). GetPluginFactory hands out the module's one factory. The
// code is the same for every product: each bundle target defines moduleProduct(). Each system's
// exports are in this folder's linux/ and win32/. On Windows the entry call and GetPluginFactory
// make the system's warning box (owned by no window) the module's message-box host, in place of
// the standard-error default; on Linux the frames install the kit's box while a window is open.

#include "kit/vst3/Factory.h"
#include "platform/SystemAbi.h"
#include "vst3/Product.h"

namespace Steinberg::Vst {

// The product this module offers. Defined by the bundle target's own source.
const ProductDescription& moduleProduct();

// What the system's entry call does: notes the handle the host loaded the module with and marks
// the module initialised (the parameter step counts depend on it). Repeating it repeats the same
// stores; there is no counter.
void enterModule(void* moduleHandle);

// What the system's exit call does: stops the instance timer and joins its private thread, so
// that no thread of the module runs once the host released every instance and the factory; with
// no instance left it also frees the process-wide stores (made again on next use). The module can
// then be unloaded and loaded again (an unload is not required: it keeps working). False when the
// timer thread may still run (the call came from inside a timer pass, or another thread made an
// instance meanwhile): the module must not be unloaded then.
bool leaveModule();

// The handle the module was entered with (null before).
void* moduleHandle();

}  // namespace Steinberg::Vst

extern "C" {

// The first call builds the factory (one reference, the caller's); later calls add a reference
// to the same object, until the host released the last one. Null when the product's constants
// make no class id.
QV_MODULE_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

// Linux: enterModule; always true.
QV_MODULE_EXPORT bool ModuleEntry(void* sharedLibraryHandle);
// Linux: leaveModule.
QV_MODULE_EXPORT bool ModuleExit();

// Windows: enterModule with the handle DllMain noted; always true.
QV_MODULE_EXPORT bool InitDll();
// Windows: leaveModule.
QV_MODULE_EXPORT bool ExitDll();
}
