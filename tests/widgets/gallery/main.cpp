// Draws every registered widget section into one picture: widget-gallery <output.png>.

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "Gallery.h"
#include "WidgetRig.h"
#include "editor/PngWriter.h"
#include "kit/gui/CTextLabel.h"

namespace gallery {
namespace {

struct Section {
    int height;
    SectionBuilder build;
};

std::map<std::string, Section>& sections() {
    static std::map<std::string, Section> all;
    return all;
}

constexpr int kWidth = 1200;
constexpr int kTitleWidth = 160;

}  // namespace

bool addSection(const char* title, int height, SectionBuilder build) {
    sections()[title] = Section{height, std::move(build)};
    return true;
}

}  // namespace gallery

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: widget-gallery <output.png>\n");
        return 2;
    }
    int height = 8;
    for (const auto& [title, section] : gallery::sections()) height += section.height + 8;
    height = std::max(height, 100);

    widgettest::WidgetRig rig;
    const bool opened = rig.open([&](qoredtest::TestEditor& editor, CFrame& frame) {
        frame.setSize(gallery::kWidth, static_cast<float>(height));
        frame.setBackgroundColor(CColor(0x28, 0x24, 0x20, 255));
        float top = 8;
        for (const auto& [title, section] : gallery::sections()) {
            auto* caption =
                new CTextLabel(CRect(8, top, gallery::kTitleWidth, top + 16), title.c_str());
            caption->setFontColor(CColor(200, 200, 200, 255));
            caption->setBackColor(CColor(0, 0, 0, 0));
            frame.addView(caption);
            section.build(
                editor, frame,
                CRect(gallery::kTitleWidth + 8, top, gallery::kWidth - 8, top + section.height));
            top += static_cast<float>(section.height) + 8;
        }
    });
    if (!opened) {
        std::fprintf(stderr, "widget-gallery: the editor did not open\n");
        return 1;
    }
    auto picture = rig.picture();
    if (!writePng(*picture, argv[1])) {
        std::fprintf(stderr, "widget-gallery: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
