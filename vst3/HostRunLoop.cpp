#include "vst3/HostRunLoop.h"

// Placeholder until the adapter lands: no loop is ever current.
namespace Steinberg::Vst {

struct HostRunLoop::Impl {};

HostRunLoop::HostRunLoop(Linux::IRunLoop* loop) : loop_(loop), impl_(new Impl) {
    if (loop_) loop_->addRef();
}
HostRunLoop::~HostRunLoop() {
    delete impl_;
    if (loop_) loop_->release();
}
platform::RunLoop::TimerId HostRunLoop::addTimer(std::uint32_t, Callback) { return 0; }
void HostRunLoop::removeTimer(TimerId) {}
bool HostRunLoop::watchFd(int, Callback) { return false; }
void HostRunLoop::unwatchFd(int) {}

void attachViewLoop(HostRunLoop*) {}
void detachViewLoop(HostRunLoop*) {}
Linux::IRunLoop* currentViewLoop() { return nullptr; }
std::uint64_t addViewLoopListener(ViewLoopListener) { return 0; }
void removeViewLoopListener(std::uint64_t) {}

}  // namespace Steinberg::Vst
