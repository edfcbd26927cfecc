/*
 * Supplies what the widget tests stand on: a listener that logs each value change, a colour
 * counter for pictures, and a rig that opens an editor around the test's own views. The rig's
 * constructor installs the resource table, so it has to exist before anything looks up a font.
 * open() must have succeeded before frame() or picture() is used, because both go through the open
 * editor's frame. gestures() reads the host's call trace, which keeps growing until clearHost()
 * empties it.
 */
#include "WidgetRig.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"

const platform::ResourceTable& tobraceResources();

namespace widgettest {

void RecordingListener::valueChanged(CControl* control) {
    // Logged before the callback runs, so onChange already finds this change at the end of the
    // list.
    changes.push_back({control->getTag(), control->getValue()});
    if (onChange) onChange(control);
}

Changes changesOf(const RecordingListener& listener) {
    Changes out;
    for (const auto& c : listener.changes) out.emplace_back(c.tag, c.value);
    return out;
}

int pixelsNear(const CDIB& picture, const CRect& r, std::uint32_t rgb, int tolerance) {
    // Clamping to the picture lets a test pass a rectangle that sticks out. Fractional edges are
    // cut to whole pixels, and right and bottom are exclusive.
    const int top = std::max(0, int(r.top)), bottom = std::min(picture.getHeight(), int(r.bottom));
    const int left = std::max(0, int(r.left)), right = std::min(picture.getWidth(), int(r.right));
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t v = picture.getPixel(x, y);
            bool near = true;
            // Shifts 0, 8 and 16 compare blue, green and red; alpha at bit 24 is ignored.
            for (int shift = 0; shift < 24; shift += 8)
                near = near &&
                       std::abs(int((v >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) <= tolerance;
            n += near;
        }
    return n;
}

// The rack's resources: its fonts draw the widgets' texts.
WidgetRig::WidgetRig() {
    platform::setModuleResources(&tobraceResources());
}

WidgetRig::~WidgetRig() {
    // The editor closes while the resources are still installed; a rig that never opened has
    // nothing to close.
    if (product.editor && product.editor->getFrame()) product.editor->close();
    platform::setModuleResources(nullptr);
}

bool WidgetRig::open(const std::function<void(qoredtest::TestEditor&, CFrame&)>& build) {
    return product.openWith(build);
}

CFrame& WidgetRig::frame() {
    CFrame* frame = product.editor->getFrame();
    if (!frame) throw std::logic_error("the editor is not open");
    return *frame;
}

std::unique_ptr<CDIB> WidgetRig::picture(std::uint32_t background) {
    const CRect size = frame().getViewSize();
    auto image = std::make_unique<CDIB>(static_cast<int>(size.getWidth()),
                                        static_cast<int>(size.getHeight()), false);
    image->fill(background);
    COffscreenContext context(image.get());
    frame().drawInto(&context);
    return image;
}

std::vector<std::string> WidgetRig::gestures(bool withAutomation) const {
    std::vector<std::string> out;
    for (const std::string& call : product.host.trace()) {
        // rfind with position 0 can only match at the start, so this is a prefix test.
        if (call.rfind("beginEdit", 0) == 0 || call.rfind("endEdit", 0) == 0 ||
            (withAutomation && call.rfind("automate", 0) == 0))
            out.push_back(call);
    }
    return out;
}

}  // namespace widgettest
