#pragma once
// What the widget tests share: the framework editor over its test product, opened offscreen
// with the test's views standing in for a layout; a software picture of the frame; a listener
// that records what it is told; the host's edit gestures as text. The rack's resources (its
// fonts) are the module's while a rig lives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestProduct.h"
#include "editor/CDIB.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"

namespace widgettest {

// Records each valueChanged: the control's tag and value at the call, then runs onChange.
class RecordingListener : public CControlListener {
public:
    struct Change {
        std::int32_t tag;
        float value;
    };
    void valueChanged(CControl* control) override;
    std::vector<Change> changes;
    std::function<void(CControl*)> onChange;
};

// What a recording listener was told, as (tag, value) pairs.
using Changes = std::vector<std::pair<std::int32_t, float>>;
Changes changesOf(const RecordingListener& listener);

// Pixels inside r (whole pixels, within the picture) whose red, green and blue each lie within
// `tolerance` of rgb (0xRRGGBB).
int pixelsNear(const CDIB& picture, const CRect& r, std::uint32_t rgb, int tolerance = 0);

class WidgetRig {
public:
    WidgetRig();
    ~WidgetRig();
    WidgetRig(const WidgetRig&) = delete;
    WidgetRig& operator=(const WidgetRig&) = delete;

    // Opens the editor; `build` adds the test's views to the frame (the editor is the
    // listener and VGEditor* the widgets are given). False when the editor did not open.
    bool open(const std::function<void(qoredtest::TestEditor&, CFrame&)>& build);

    qoredtest::TestEditor& editor() { return *product.editor; }
    CFrame& frame();  // the open editor's frame

    // The whole frame drawn by the software context into a picture of the frame's size,
    // filled with `background` (0xAARRGGBB) first.
    std::unique_ptr<CDIB> picture(std::uint32_t background = 0xFF000000u);

    // The host's begin and end of edit gestures since the last clear ("beginEdit 3",
    // "endEdit 3"), and the parameter changes among them ("automate 3 0.25") when asked.
    std::vector<std::string> gestures(bool withAutomation = false) const;
    void clearHost() { product.host.clear(); }

    qoredtest::TestProduct product;
};

}  // namespace widgettest
