#include "vst3/Module.h"

#include <atomic>

#include "core/PlugInstanceList.h"
#include "core/ProcessStores.h"
#include "platform/MessageBox.h"
#include "vst3/ModuleFactory.h"
#include "vst3/ModuleState.h"

namespace {

// The factory handed out, or null before the first GetPluginFactory and after the host released
// the last reference (the factory clears it from its destructor).
std::atomic<Steinberg::CPluginFactory*> moduleFactory{nullptr};

// The handle the host loaded us with. The GUI kit's resources are compiled into the module, so no
// handle is needed to find them; Windows window classes are registered with it.
std::atomic<void*> enteredHandle{nullptr};

void factoryDestroyed() {
    moduleFactory.store(nullptr);
}

// The plug-in's alerts show in the system's warning box where the system has one (Windows),
// from the host's first call on: the kit draws its own box only where there is none. It takes
// the place of the standard-error default only, so a host installed before stays.
void useSystemWarningBox() {
    platform::MessageBoxHost* system = platform::systemMessageBox();
    if (system && dynamic_cast<platform::StderrMessageBox*>(&platform::messageBoxHost()))
        platform::setMessageBoxHost(system);
}

}  // namespace

extern "C" {

Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
    useSystemWarningBox();
    if (Steinberg::CPluginFactory* factory = moduleFactory.load()) {
        factory->addRef();
        return factory;
    }
    Steinberg::CPluginFactory* factory =
        Steinberg::Vst::buildPluginFactory(Steinberg::Vst::moduleProduct(), &factoryDestroyed);
    moduleFactory.store(factory);
    return factory;
}
}

namespace Steinberg::Vst {

void enterModule(void* handle) {
    useSystemWarningBox();
    enteredHandle.store(handle);
    setModuleInitialised(true);
}

bool leaveModule() {
    if (!shutdownInstanceTimer()) return false;
    // The host is done with us: hand back the process-wide stores, so that unloading the module
    // leaves nothing behind. While an instance lives they stay.
    if (instanceCount() == 0) releaseProcessStores();
    return true;
}

void* moduleHandle() { return enteredHandle.load(); }

}  // namespace Steinberg::Vst
