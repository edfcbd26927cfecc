/*
 * Stands in for a real editor by storing what the model reports in a map that a mutex guards,
 * since writer and reader may be on different threads.
 */
#include "support/HeadlessEditor.h"

#include <stdexcept>
#include <utility>

#include "device/DevicePlug.h"

HeadlessEditor::HeadlessEditor(AudioEffect* effect, platform::MidiIn* in, platform::MidiOut* out,
                               PortOpener openPort)
    : AEffEditor(effect), DeviceEditor(in, out), openPort_(std::move(openPort)) {}

HeadlessEditor::~HeadlessEditor() = default;

bool HeadlessEditor::getRect(ERect** rect) {
    if (!designRect_) return AEffEditor::getRect(rect);
    // Hands out a pointer to the editor's own member, so it is valid only while the editor lives.
    if (rect) *rect = &*designRect_;
    return rect != nullptr;
}

void HeadlessEditor::setParameter(VstInt32 tag, float value) {
    std::lock_guard hold(lock_);
    shown_[tag] = value;
}

void HeadlessEditor::idle() {
    // The results are dropped on purpose, as there is no view to refresh.
    bankListsChanged.testAndClear();
    bankTableChanged.testAndClear();
    linkDisplayChanged.testAndClear();
}

std::optional<float> HeadlessEditor::shownValue(std::int32_t tag) const {
    std::lock_guard hold(lock_);
    const auto found = shown_.find(tag);
    if (found == shown_.end()) return std::nullopt;
    return found->second;
}

void HeadlessEditor::openDevicePort(std::int32_t index, const char* name, bool input) {
    // Calling an empty std::function would throw, so without an opener the request is ignored.
    if (openPort_) openPort_(index, name, input);
}

HeadlessEditor& headlessEditor(const DevicePlug& plug) {
    auto* editor = dynamic_cast<HeadlessEditor*>(plug.getPlugEd());
    if (!editor) throw std::logic_error("the model's editor is not the headless editor");
    return *editor;
}
