#pragma once
// The widget gallery: each area of widgets registers a section that places its widgets, in
// their states, in a band of the gallery's frame; the program draws the frame with the software
// context and writes one PNG for people to look at (never compared).

#include <functional>

#include "TestProduct.h"
#include "kit/gui/CFrame.h"

namespace gallery {

// Adds the section's views to `frame` inside `band` (frame coordinates); the editor is the
// listener and the VGEditor* the widgets are given.
using SectionBuilder =
    std::function<void(qoredtest::TestEditor& editor, CFrame& frame, const CRect& band)>;

// Registers a section `height` pixels tall; the sections appear in the order of their titles.
// Call from a namespace-scope initialiser: `const bool registered = gallery::addSection(...)`.
bool addSection(const char* title, int height, SectionBuilder build);

// The gallery's size: every section one under the other.
constexpr int kWidth = 1200;
int height();
// Sizes the frame and adds every section's views, each under its title.
void build(qoredtest::TestEditor& editor, CFrame& frame);

}  // namespace gallery
