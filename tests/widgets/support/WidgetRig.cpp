#include "WidgetRig.h"

#include <stdexcept>

#include "kit/gui/CDrawContext.h"
#include "platform/Resources.h"

const platform::ResourceTable& tobraceResources();

namespace widgettest {

void RecordingListener::valueChanged(CControl* control) {
    changes.push_back({control->getTag(), control->getValue()});
    if (onChange) onChange(control);
}

// The rack's resources: its fonts draw the widgets' texts.
WidgetRig::WidgetRig() {
    platform::setModuleResources(&tobraceResources());
}

WidgetRig::~WidgetRig() {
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
        if (call.rfind("beginEdit", 0) == 0 || call.rfind("endEdit", 0) == 0 ||
            (withAutomation && call.rfind("automate", 0) == 0))
            out.push_back(call);
    }
    return out;
}

}  // namespace widgettest
