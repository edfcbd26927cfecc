// The keyboard's value display texts.

#include "keyboard/ParlunePlug.h"

namespace parlune {

void Plug::getParameterDisplayText(VstInt32 index, char* text, std::size_t size, VstInt32 arg,
                                   VstInt32 precision) {
    PlugBaseJSON::getParameterDisplayText(index, text, size, arg, precision);
}

void Plug::formatParameterValue(VstInt32 index, float normalized, char* text, std::size_t size,
                                VstInt32 arg, VstInt32 precision) {
    PlugBaseJSON::formatParameterValue(index, normalized, text, size, arg, precision);
}

std::string Plug::getProgramName(std::int32_t, std::int32_t) const {
    return {};
}

void Plug::formatInsertFXValue(std::int32_t, std::int32_t, float, char*, std::size_t) const {}

}  // namespace parlune
