// SysEx from hosts that pass a message without its F0 and F7 (JUCE-based hosts do): the plug-in
// still gets whole messages. A framed message keeps going over as the host's own bytes.

#include "WrapTestSupport.h"

namespace {

using namespace wraptest;

TEST(VST3WrapInputEvents, SysexWithoutFramingReachesThePlugInFramed) {
    const uint8 framed[] = {0xF0, 0x43, 0x10, 0x4C, 0xF7};
    const uint8 body[] = {0x43, 0x10, 0x4C};
    const uint8 single[] = {0x7E};
    struct Case {
        const char* what;
        const uint8* bytes;
        uint32 size;
        std::vector<unsigned char> expected;
        bool hostBytes;  // handed over in place, not copied
    };
    const Case cases[] = {
        {"framed", framed, sizeof framed, {0xF0, 0x43, 0x10, 0x4C, 0xF7}, true},
        {"body only", body, sizeof body, {0xF0, 0x43, 0x10, 0x4C, 0xF7}, false},
        {"one data byte", single, sizeof single, {0xF0, 0x7E, 0xF7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrapHandle wrap;
        AudioBlock block;
        EventList in;
        Event sysex{};
        sysex.type = Event::kDataEvent;
        sysex.data = {c.size, DataEvent::kMidiSysEx, c.bytes};
        in.events = {sysex};
        block.data.inputEvents = &in;
        ASSERT_EQ(wrap->process(block.data), kResultOk);
        ASSERT_EQ(wrap.plug->sysex.size(), 1u);
        EXPECT_EQ(wrap.plug->sysex[0].bytes, c.expected);
        EXPECT_EQ(wrap.plug->sysex[0].pointer == reinterpret_cast<const char*>(c.bytes),
                  c.hostBytes);
    }
}

}  // namespace
