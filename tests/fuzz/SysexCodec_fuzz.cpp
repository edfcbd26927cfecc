// Feeds arbitrary bytes to the dump-message parser, the packed-block unpacker and the System
// record parser. A message that parses must build again to a message with the same body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/DumpRecord.h"
#include "device/SysexCodec.h"
#include "rack/RackSysex.h"

namespace {

// Ids 0 to 24 make 25 values, so a count of 25 stands for a whole System record. Only the count is
// kept: an id given twice would not be noticed here.
class CountingSink : public DumpValueSink {
public:
    void setParameterFromRawValue(std::int32_t id, std::int32_t, int width) override {
        if (id < 0 || id > 24 || width < 1 || width > 2) __builtin_trap();
        ++applied;
    }
    void setNameValue(std::int32_t, const char*) override { __builtin_trap(); }
    void setWaveformValue(std::int32_t, DumpWaveform) override { __builtin_trap(); }
    int applied = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exact-size copy, so that any read past the end is caught.
    const std::vector<std::uint8_t> input(data, data + size);

    DumpMessage message;
    if (parseDumpMessage(input.data(), input.size(), message) == DumpMessageError::None) {
        if (message.size > input.size() || message.body.empty()) __builtin_trap();
        SysexBytes again;
        appendDumpMessage(again, message.header, message.address, message.body.data(),
                          message.body.size());
        DumpMessage reparsed;
        // Body and address are compared rather than the raw bytes, since the input may run on past
        // the parsed message (`message.size` may be less than the input).
        if (parseDumpMessage(again.data(), again.size(), reparsed) != DumpMessageError::None ||
            reparsed.body != message.body || reparsed.address != message.address)
            __builtin_trap();
        CountingSink sink;
        // A System body that the record parser refuses is fine; one it accepts must have delivered
        // its 25 values.
        if (message.address.kind == kObjectSystem &&
            tobrace::parseSystemDump(message.body.data(), message.body.size(), sink) &&
            sink.applied != 25)
            __builtin_trap();
    }

    CountingSink sink;
    const bool applied = tobrace::parseSystemDump(input.data(), input.size(), sink);
    // All or nothing: a refusal after, say, 7 values traps, because a refused record must leave
    // the sink untouched.
    if (applied != (sink.applied == 25) || (!applied && sink.applied != 0)) __builtin_trap();

    if (size >= 2) {
        SysexBytes body;
        // The first two bytes are the unpacked length to ask for, high byte first: 01 02 asks for
        // 258 bytes.
        const std::uint32_t length = (std::uint32_t{data[0]} << 8) | data[1];
        const UnpackResult r = unpackSysexData(input.data() + 2, input.size() - 2, length, body);
        // Success may leave packed bytes unread, but a failure must not leave a partial body.
        if (r.ok && (body.size() != length || r.consumed > input.size() - 2)) __builtin_trap();
        if (!r.ok && !body.empty()) __builtin_trap();
    }
    return 0;
}
