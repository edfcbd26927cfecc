// The keyboard's additions to the state document.

#include "keyboard/ParlunePlug.h"

namespace parlune {

VstInt32 Plug::setChunk(void* data, VstInt32 size, bool isPreset) {
    return PlugBaseJSON::setChunk(data, size, isPreset);
}

JsonPtr Plug::makeStateJson(bool isPreset) {
    return PlugBaseJSON::makeStateJson(isPreset);
}

JsonPtr Plug::parseState(std::string_view text, bool isPreset) {
    return PlugBaseJSON::parseState(text, isPreset);
}

void Plug::writeProgramParameters(cJSON* object, VstInt32 program) {
    PlugBaseJSON::writeProgramParameters(object, program);
}

void Plug::readProgramParameters(const cJSON* object, VstInt32 program) {
    PlugBaseJSON::readProgramParameters(object, program);
}

}  // namespace parlune
