// Feeds arbitrary bytes to the link-container parser and arbitrary text to the link reader. A
// container that parses reads into flags that, written again, read back to the same flags; a text
// that is refused changes no flag.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "device/LinkSysexContainer.h"
#include "rack/RackPerformanceDump.h"
#include "rack/RackSoundDump.h"
#include "tests/device/DumpModelTestDoubles.h"

namespace {

// The rack's two layouts: the sound's (with waveform links) and the performance's.
const LinkContainerLayout* const kLayouts[] = {&tobrace::kSoundLinkLayout,
                                               &tobrace::kPerformanceLinkLayout};

bool sameFlags(const TestLinks& a, const TestLinks& b) {
    return a.parameters == b.parameters && a.group == b.group && a.waveform == b.waveform;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> input(data, data + size);

    LinkContainerMessage message;
    if (parseLinkContainer(input.data(), input.size(), message)) {
        if (message.size > input.size() || message.size < 20 ||
            (message.address.kind != kObjectSound && message.address.kind != kObjectPerformance))
            __builtin_trap();
        const LinkContainerLayout& layout = *kLayouts[message.address.kind == kObjectSound ? 0 : 1];
        TestLinks first;
        if (readLinkText(message.text, layout, first)) {
            SysexBytes again;
            if (!appendLinkContainer(again, layout, message.address, first)) __builtin_trap();
            LinkContainerMessage reparsed;
            TestLinks second;
            if (!parseLinkContainer(again.data(), again.size(), reparsed) ||
                reparsed.size != again.size() || !readLinkText(reparsed.text, layout, second) ||
                !sameFlags(first, second))
                __builtin_trap();
        } else if (first.changes != 0) {
            __builtin_trap();
        }
    }

    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    for (const LinkContainerLayout* layout : kLayouts) {
        TestLinks links;
        if (!readLinkText(text, *layout, links) && links.changes != 0) __builtin_trap();
    }
    return 0;
}
