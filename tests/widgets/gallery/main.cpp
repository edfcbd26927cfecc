// Draws every registered widget section into one picture: widget-gallery <output.png>.

#include <cstdio>

#include "Gallery.h"
#include "WidgetRig.h"
#include "editor/PngWriter.h"

// Builds the gallery in a widget rig and writes its picture to the path given as the single
// argument. Wrong usage returns 2, a failed open or write returns 1, and success prints the path
// and returns 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: widget-gallery <output.png>\n");
        return 2;
    }
    widgettest::WidgetRig rig;
    if (!rig.open(
            [](qoredtest::TestEditor& editor, CFrame& frame) { gallery::build(editor, frame); })) {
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
