#include "vst3/ViewSystem.h"

#include <algorithm>

#include "platform/Window.h"
#include "vst3/HostRunLoop.h"

namespace Steinberg::Vst {

FIDString viewPlatformType() {
    return kPlatformTypeX11EmbedWindowID;
}

std::unique_ptr<platform::RunLoop> makeViewLoop(IPlugFrame* plugFrame) {
    if (!plugFrame) return nullptr;
    FUnknownPtr<Linux::IRunLoop> loop(plugFrame);
    if (!loop) return nullptr;
    return std::make_unique<HostRunLoop>(loop.get());
}

namespace {

class X11Embedding final : public ViewEmbedding {
public:
    ~X11Embedding() override {
        if (loop_ && watched_ >= 0) loop_->unwatchFd(watched_);
        // The window goes before its connection; closing the connection would take it too.
        window_.reset();
        connection_.reset();
    }

    bool open(std::uintptr_t parent, int width, int height, platform::RunLoop* loop) {
        connection_ = platform::openWindowConnection();
        if (!connection_) return false;
        platform::WindowOptions options;
        options.parent = static_cast<unsigned long>(parent);
        options.rect = {0, 0, std::max(width, 1), std::max(height, 1)};
        window_ = connection_->createWindow(options);
        if (!window_) return false;
        window_->show();
        connection_->flush();
        // The embedder's messages (focus, activation) and the window's own events are read
        // and dropped on the UI thread, so that they do not pile up on the connection.
        loop_ = loop;
        const platform::WaitHandle fd = connection_->fd();
        if (loop_ && fd >= 0 && loop_->watchFd(fd, [this] {
                connection_->dispatch();
                // A connection whose server went away has no descriptor any more; the old one
                // stays readable and would spin the loop.
                if (connection_->fd() != watched_) {
                    loop_->unwatchFd(watched_);
                    watched_ = -1;
                }
            }))
            watched_ = fd;
        return true;
    }

    std::uintptr_t window() const override { return window_->id(); }

    void setSize(int width, int height) override {
        if (width <= 0 || height <= 0) return;
        window_->setRect({0, 0, width, height});
        connection_->flush();
    }

private:
    std::unique_ptr<platform::WindowConnection> connection_;
    std::unique_ptr<platform::Window> window_;
    platform::RunLoop* loop_ = nullptr;
    platform::WaitHandle watched_ = -1;
};

}  // namespace

std::unique_ptr<ViewEmbedding> embedInHostWindow(std::uintptr_t parent, int width, int height,
                                                 platform::RunLoop* loop) {
    if (parent == 0) return nullptr;
    auto embedding = std::make_unique<X11Embedding>();
    if (!embedding->open(parent, width, height, loop)) return nullptr;
    return embedding;
}

}  // namespace Steinberg::Vst
