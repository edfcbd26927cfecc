#pragma once
// GL surfaces for tests without a display or GL: they answer from a script and record every
// call, in order, as text. One ScriptedGl is shared by the test and every surface its factory
// makes; all of it may be used from any thread.
//
// The record, one entry a call: "open", "config <samples>", "window <parent> <x>,<y> <w>x<h>",
// "context", "current", "release", "version", "multisample", "interval <n>", "swap",
// "rect <x>,<y> <w>x<h>", "destroy". A refused step is recorded like a granted one.
//
// It also checks what a real GL would not forgive and lists each offence in faults(): a context
// made current on a second thread while current on another, GL calls (version, multisample,
// interval, swap) on a thread where the context is not current, a surface destroyed while its
// context is current on some thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/GlSurface.h"

namespace platform {

class ScriptedGl : public std::enable_shared_from_this<ScriptedGl> {
public:
    struct Script {
        bool display = true;  // open(): a display with GLX 1.3 or later
        bool configs = true;  // a configuration without multisampling exists
        int maxSamples = 8;   // the most samples a multisampled configuration has (0: none)
        bool window = true;   // createWindow succeeds (given any parent, 0 included)
        bool context = true;  // createContext succeeds
        bool current = true;  // makeCurrent succeeds
        std::string version = "2.1 Scripted";
        std::string renderer = "Scripted";  // glRenderer(), asked with the version (no entry)
        bool swapControl = true;
        double windowScale = 1.0;
        bool viewable = true;  // pollWindowState: the window can be seen
    };

    static std::shared_ptr<ScriptedGl> make();
    static std::shared_ptr<ScriptedGl> make(Script script);
    // Surfaces that answer this script and record here.
    GlSurfaceFactory factory();

    void setScript(const Script& script);
    Script script() const;
    // The surfaces' windows report an exposure at their next pollWindowState (not recorded).
    void expose();

    std::vector<std::string> calls() const;
    int count(const std::string& call) const;
    void clearCalls();
    std::vector<std::string> faults() const;
    // Surfaces made and not yet destroyed.
    int liveSurfaces() const;
    // Called with each call's text after it is recorded, on the calling thread, without the
    // record's lock held (it may block, or look at the caller's state).
    void setCallHook(std::function<void(const std::string&)> hook);

private:
    friend class ScriptedGlSurface;
    ScriptedGl() = default;
    void record(const std::string& call);
    void fault(const std::string& what);

    mutable std::mutex lock_;
    Script script_;
    std::vector<std::string> calls_;
    std::vector<std::string> faults_;
    int live_ = 0;
    int exposures_ = 0;
    std::shared_ptr<std::function<void(const std::string&)>> hook_;
};

}  // namespace platform
