/*
 * Plays a GL surface from a script: a step writes its text to the shared record, then answers from
 * the script. Each surface keeps what it was granted and which thread its context is current on,
 * and calls that break the thread rules are listed as faults but still carried out. Two mutexes
 * are in use, the surface's state_ and the shared lock_; where both are needed, state_ is taken
 * first. The test's hook runs from record() with neither held.
 */
#include "platform/ScriptedGlSurface.h"

#include <algorithm>
#include <sstream>

namespace platform {

class ScriptedGlSurface final : public GlSurface {
public:
    explicit ScriptedGlSurface(std::shared_ptr<ScriptedGl> gl) : gl_(std::move(gl)) {
        std::lock_guard guard(gl_->lock_);
        ++gl_->live_;
    }

    ~ScriptedGlSurface() override {
        {
            // This scope ends before record(), so a hook that blocks does not hold state_.
            std::lock_guard guard(state_);
            if (currentOn_ != std::thread::id()) gl_->fault("destroyed while current");
        }
        gl_->record("destroy");
        std::lock_guard guard(gl_->lock_);
        --gl_->live_;
    }

    bool open() override {
        // Recorded before the script is read, so a hook that calls setScript() can still change
        // the answer to this very step.
        gl_->record("open");
        opened_ = gl_->script().display;
        return opened_;
    }

    bool chooseConfig(int sampleCount) override {
        gl_->record("config " + std::to_string(sampleCount));
        // One copy, so both fields come from the same script even if another thread replaces it.
        const ScriptedGl::Script s = gl_->script();
        // With maxSamples 8, a request for 8 or 0 is granted and 16 is refused; with maxSamples 0
        // only requests of 0 or less pass.
        config_ = opened_ && s.configs && (sampleCount <= 0 || sampleCount <= s.maxSamples);
        return config_;
    }

    bool createWindow(unsigned long parent, const WindowRect& rect) override {
        std::ostringstream text;
        text << "window " << parent << ' ' << rect.x << ',' << rect.y << ' ' << rect.width << 'x'
             << rect.height;
        gl_->record(text.str());
        window_ = config_ && gl_->script().window;
        return window_;
    }

    bool createContext() override {
        gl_->record("context");
        contextMade_ = config_ && gl_->script().context;
        return contextMade_;
    }

    bool makeCurrent() override {
        gl_->record("current");
        if (!contextMade_ || !window_ || !gl_->script().current) return false;
        std::lock_guard guard(state_);
        const auto me = std::this_thread::get_id();
        // A default thread id means current nowhere. Making the context current again on the same
        // thread is no fault; on a second thread the fault is noted and the context moves there.
        if (currentOn_ != std::thread::id() && currentOn_ != me)
            gl_->fault("current on two threads");
        currentOn_ = me;
        return true;
    }

    void releaseCurrent() override {
        gl_->record("release");
        std::lock_guard guard(state_);
        // A release from a thread that does not hold the context is recorded but changes nothing.
        if (currentOn_ == std::this_thread::get_id()) currentOn_ = std::thread::id();
    }

    std::string glVersion() override {
        gl_->record("version");
        checkCurrent("version");
        return gl_->script().version;
    }

    // Read in the same step as the version: no entry of its own.
    std::string glRenderer() override {
        checkCurrent("renderer");
        return gl_->script().renderer;
    }

    void enableMultisample() override {
        gl_->record("multisample");
        checkCurrent("multisample");
    }

    bool hasSwapControl() const override { return gl_->script().swapControl; }

    void setSwapInterval(int interval) override {
        gl_->record("interval " + std::to_string(interval));
        checkCurrent("interval");
    }

    void swapBuffers() override {
        gl_->record("swap");
        checkCurrent("swap");
    }

    void setWindowRect(const WindowRect& rect) override {
        std::ostringstream text;
        text << "rect " << rect.x << ',' << rect.y << ' ' << rect.width << 'x' << rect.height;
        gl_->record(text.str());
    }

    double windowScale() const override { return gl_->script().windowScale; }

    WindowState pollWindowState() override {
        WindowState state;
        // Reads script_ directly, since script() would lock the same non-recursive mutex again.
        // Three expose() calls before a poll give one exposed state; the counter is shared, so
        // this poll clears it for the other surfaces too.
        std::lock_guard guard(gl_->lock_);
        state.viewable = gl_->script_.viewable;
        state.exposed = gl_->exposures_ > 0;
        gl_->exposures_ = 0;
        return state;
    }

private:
    void checkCurrent(const char* what) {
        std::lock_guard guard(state_);
        // Also true when the context is current nowhere, as no running thread has the default id.
        if (currentOn_ != std::this_thread::get_id())
            gl_->fault(std::string(what) + " without the context current");
    }

    std::shared_ptr<ScriptedGl> gl_;
    bool opened_ = false;
    bool config_ = false;
    bool window_ = false;
    std::mutex state_;
    std::thread::id currentOn_;
};

std::shared_ptr<ScriptedGl> ScriptedGl::make() {
    return make(Script());
}

std::shared_ptr<ScriptedGl> ScriptedGl::make(Script script) {
    // The constructor is private, which rules out make_shared. A shared_ptr must own the object
    // before factory() calls shared_from_this().
    std::shared_ptr<ScriptedGl> gl(new ScriptedGl);
    gl->script_ = std::move(script);
    return gl;
}

GlSurfaceFactory ScriptedGl::factory() {
    std::shared_ptr<ScriptedGl> self = shared_from_this();
    // The lambda and each surface hold a reference, so the script and record live on after the
    // test drops its own pointer.
    return [self]() -> std::unique_ptr<GlSurface> {
        return std::make_unique<ScriptedGlSurface>(self);
    };
}

void ScriptedGl::setScript(const Script& script) {
    std::lock_guard guard(lock_);
    script_ = script;
}

void ScriptedGl::expose() {
    std::lock_guard guard(lock_);
    ++exposures_;
}

ScriptedGl::Script ScriptedGl::script() const {
    std::lock_guard guard(lock_);
    return script_;
}

std::vector<std::string> ScriptedGl::calls() const {
    std::lock_guard guard(lock_);
    return calls_;
}

int ScriptedGl::count(const std::string& call) const {
    std::lock_guard guard(lock_);
    // Matches the whole text: "interval 1" counts only that interval, and "config" alone matches
    // no entry.
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

void ScriptedGl::clearCalls() {
    std::lock_guard guard(lock_);
    calls_.clear();
}

std::vector<std::string> ScriptedGl::faults() const {
    std::lock_guard guard(lock_);
    return faults_;
}

int ScriptedGl::liveSurfaces() const {
    std::lock_guard guard(lock_);
    return live_;
}

void ScriptedGl::setCallHook(std::function<void(const std::string&)> hook) {
    std::lock_guard guard(lock_);
    // An empty function becomes a null pointer, so record() has just the pointer to test.
    hook_ =
        hook ? std::make_shared<std::function<void(const std::string&)>>(std::move(hook)) : nullptr;
}

void ScriptedGl::record(const std::string& call) {
    std::shared_ptr<std::function<void(const std::string&)>> hook;
    {
        std::lock_guard guard(lock_);
        calls_.push_back(call);
        // Holding a reference keeps the hook alive while it runs, even if setCallHook() replaces
        // it meanwhile. Calling it unlocked lets it use calls() or count() without deadlock.
        hook = hook_;
    }
    if (hook) (*hook)(call);
}

void ScriptedGl::fault(const std::string& what) {
    std::lock_guard guard(lock_);
    faults_.push_back(what);
}

}  // namespace platform
