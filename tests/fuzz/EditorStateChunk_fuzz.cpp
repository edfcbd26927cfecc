// Feeds arbitrary bytes as a state chunk (plain text or "ZIP " envelope), in the preset and the
// bank form, to the framework editor's test product with its editor attached: the editor reads
// its window state ("settings") from the document and writes it back into the next one. Applied
// once as a host restore and once as a preset (which keeps the window size).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "FuzzCheck.h"
#include "TestProduct.h"

namespace {

using fuzztest::check;
using qoredtest::TestEditor;
using qoredtest::TestPlug;

// The settings store and the default-state file live in a private temporary home.
struct Fixture {
    Fixture() {
        plug = std::make_unique<TestPlug>(home.dir().file("defaults/state.json"));
        host.attach(plug->getAeffect());
        editor = new TestEditor(plug.get(), qoredtest::testProductDescription());
        if (plug->getEditor() != editor) plug->setEditor(editor);
    }
    testsupport::IsolatedHome home;
    testsupport::FakeHost host;
    std::unique_ptr<TestPlug> plug;
    TestEditor* editor = nullptr;  // owned by plug
};

Fixture& fixture() {
    static Fixture f;  // its temporary home is removed when the run ends
    return f;
}

// Whatever a state held, the window state stays one the editor can lay out.
void checkWindowState(const TestEditor& editor) {
    const std::int32_t width = editor.freeWidth.load();
    const std::int32_t height = editor.freeHeight.load();
    check(width >= 1 && width <= 32767);
    check(height >= 1 && height <= 32767);
    const float zoom = editor.userZoom.load();
    check(std::isfinite(zoom) && zoom > 0.0f);
    check(zoom * 1184.0f <= 32767.0f && zoom * 876.0f <= 32767.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<VstInt32>::max())) return 0;
    Fixture& f = fixture();
    // An exact-size copy, so that any read past `size` is a heap overflow the sanitizer sees.
    auto copy = std::make_unique<std::uint8_t[]>(size ? size : 1);
    if (size) std::memcpy(copy.get(), data, size);
    const auto length = static_cast<VstInt32>(size);
    for (const bool applyingState : {false, true}) {
        f.editor->applyingState = applyingState;
        const std::int32_t width = f.editor->freeWidth.load();
        const std::int32_t height = f.editor->freeHeight.load();
        for (const bool isPreset : {true, false}) {
            check(f.plug->setChunk(copy.get(), length, isPreset) == length);
            checkWindowState(*f.editor);
        }
        if (applyingState)
            check(f.editor->freeWidth.load() == width && f.editor->freeHeight.load() == height);
    }
    f.editor->applyingState = false;

    // The state written back carries the window state as it is now.
    f.plug->setCompressionLevel(0);
    void* chunk = nullptr;
    const VstInt32 written = f.plug->getChunk(&chunk, false);
    check(written > 0 && chunk != nullptr);
    JsonPtr state =
        parseJson(std::string_view(static_cast<const char*>(chunk), std::size_t(written)));
    const cJSON* settings = jsonObjectMember(state.get(), "settings");
    check(settings != nullptr);
    const cJSON* freeWidth = jsonNumberMember(settings, "freeWidth");
    check(freeWidth && freeWidth->valueint == f.editor->freeWidth.load());
    f.plug->setCompressionLevel(9);
    check(f.plug->getChunk(&chunk, true) > 0);
    return 0;
}
