// The gallery's sections and how they are laid out.

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "Gallery.h"
#include "kit/gui/CTextLabel.h"

namespace gallery {
namespace {

// Collects section builders by title, then lays them out one under another. addSection fills the
// shared map during start-up, and height() and build() walk it in the same order with the same
// gaps, so the frame's height matches the layout. A change to the spacing in one must be made in
// the other.
struct Section {
    int height;
    SectionBuilder build;
};

// A function-local static is created on first use, so sections can register from other files'
// initialisers in whatever order those run.
std::map<std::string, Section>& sections() {
    static std::map<std::string, Section> all;
    return all;
}

constexpr int kTitleWidth = 160;
constexpr int kGap = 8;

}  // namespace

bool addSection(const char* title, int height, SectionBuilder build) {
    // The title is the key: registering a title again replaces the earlier section. Order is by
    // character code, so "nControl" comes after "Tooltips, grips".
    sections()[title] = Section{height, std::move(build)};
    return true;
}

int height() {
    int total = kGap;
    for (const auto& [title, section] : sections()) total += section.height + kGap;
    // With no sections the total is just 8, so the minimum keeps the picture at 100 pixels tall.
    return std::max(total, 100);
}

void build(qoredtest::TestEditor& editor, CFrame& frame) {
    frame.setSize(kWidth, static_cast<float>(height()));
    frame.setBackgroundColor(CColor(0x28, 0x24, 0x20, 255));
    float top = kGap;
    for (const auto& [title, section] : sections()) {
        auto* caption = new CTextLabel(CRect(kGap, top, kTitleWidth, top + 16), title.c_str());
        caption->setFontColor(CColor(200, 200, 200, 255));
        caption->setBackColor(CColor(0, 0, 0, 0));
        frame.addView(caption);
        section.build(editor, frame,
                      CRect(kTitleWidth + kGap, top, kWidth - kGap, top + section.height));
        top += static_cast<float>(section.height) + kGap;
    }
}

}  // namespace gallery
