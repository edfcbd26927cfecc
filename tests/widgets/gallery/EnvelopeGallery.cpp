// The envelope graphs over the test product's parameters: the five-breakpoint form of the layer
// pages, the same with a selected and with a linked breakpoint, and the time-only form of the
// part pages. The software picture shows the handles only; the OpenGL gallery adds the outline
// and the lines.

#include "Gallery.h"
#include "widgets/EnvelopeGraph.h"

namespace {

using namespace qoredtest;

// Five breakpoints as the layer pages lay them out, bound to the test product's parameters.
void addLayerForm(EnvelopeGraph& g) {
    g.addPoint(kSemitone, kLevel, 0, 0, 0.2f, 1.0f);
    g.addPoint(kLevel, kSemitone, 0, 0, 0.2f, 1.0f);
    g.addPoint(kCoarse, kSwitch, 0, 0, 0.2f, 1.0f);
    g.addPoint(kOctave, kLevel, 0, 0, 0.2f, 1.0f);
    g.addPoint(kLevel, -1, 0, 0, 0.2f, 0);
}

const bool registered = gallery::addSection(
    "Envelope graphs", 110, [](TestEditor& editor, CFrame& frame, const CRect& band) {
        PlugBase* plug = editor.getPlug();
        const float y = band.top;
        auto place = [&](int column) {
            const float x = band.left + 220.0f * float(column);
            auto* g = new EnvelopeGraph(CRect(x, y, x + 200, y + 100), &editor, 3746, plug);
            frame.addView(g);
            return g;
        };
        addLayerForm(*place(0));

        EnvelopeGraph* selected = place(1);
        addLayerForm(*selected);
        selected->setValue(2);

        EnvelopeGraph* linked = place(2);
        addLayerForm(*linked);
        linked->setLinkQuery([](std::int32_t id) { return id == kCoarse; });

        EnvelopeGraph* part = place(3);
        part->addPoint(kSemitone, -1, 0, 1.0f, 1.0f / 3.0f, 1.0f);
        part->addPoint(kCoarse, -1, 0, 1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
        part->addPoint(kLevel, -1, 0, 0, 1.0f / 3.0f, 0);
    });

}  // namespace
