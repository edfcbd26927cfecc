/*
 * Joins identifier names into one comma-separated text through a shared append helper, which
 * places the commas. The builders differ in where their names come from. An id is written where
 * numbering starts, and listed tokens bring their own.
 */
#include "device/EnumTextSupport.h"

#include "device/InsertFX.h"

namespace {

// Appends one token: the name, with "=id" when asked.
void appendToken(std::string& text, const std::string& name, std::int32_t id, bool explicitId) {
    if (!text.empty()) text += ',';
    text += name;
    if (explicitId) text += '=' + std::to_string(id);
}

}  // namespace

std::string enumTextOfIds(std::int32_t first, std::int32_t last,
                          const char* (*identifierOf)(std::int32_t id)) {
    std::string text;
    for (std::int32_t id = first; id <= last; ++id) {
        const char* name = identifierOf(id);
        // A missing name still takes its place as an empty token, so later names keep their ids: 5
        // to 7 with 6 unnamed gives "A=5,,C".
        appendToken(text, name ? name : "", id, id == first);
    }
    return text;
}

std::string enumTextOfTokens(std::span<const char* const> tokens, std::int32_t repeat) {
    std::string text;
    for (const char* token : tokens) {
        const std::string name = token;
        const std::size_t hash = name.find('#');
        if (hash == std::string::npos) {
            appendToken(text, name, 0, false);
            continue;
        }
        // With repeat 2, "P#x" gives "P1x,P2x"; only the first "#" is replaced, and repeat 0 drops
        // the token.
        for (std::int32_t n = 1; n <= repeat; ++n)
            appendToken(text, name.substr(0, hash) + std::to_string(n) + name.substr(hash + 1), 0,
                        false);
    }
    return text;
}

std::string insertFXEnumText(const char* prefix, std::int32_t first) {
    std::string text;
    for (std::int32_t a = 0; a < kNumInsertFXAlgorithms; ++a)
        for (std::int32_t p = 0; p < kInsertFXParamCounts[static_cast<std::size_t>(a)]; ++p)
            appendToken(text, prefix + std::to_string(a + 1) + "Param" + std::to_string(p + 1),
                        first, text.empty());
    return text;
}
