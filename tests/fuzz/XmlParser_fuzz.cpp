// Feeds arbitrary bytes to the layout XML reader and checks the tree it leaves behind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "editor/XmlParser.h"
#include "tests/editor/XmlTreeCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A buffer of exactly the input's size, so that any read past its end is caught.
    std::unique_ptr<char[]> buffer(new char[size]);
    if (size) std::memcpy(buffer.get(), data, size);
    const XmlDocumentPtr doc(parseXmlText(buffer.get(), size));
    if (!std::memchr(doc->error, '\0', sizeof doc->error)) __builtin_trap();
    if (!doc->error[0] && !doc->name) __builtin_trap();  // success means a root element
    if (!xmltest::checkXmlTree(*doc).empty()) __builtin_trap();
    return 0;
}
