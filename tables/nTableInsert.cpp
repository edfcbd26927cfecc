/*
 * Builds a "+" text label that answers to its own type name as well as to its base's.
 */
#include "tables/nTableInsert.h"

#include <cstring>

nTableInsert::nTableInsert(const TrueTypeFont* font, std::int32_t tag, std::int32_t fontSize,
                           std::uint32_t colour)
    : CStaticTextLabel(CRect(0, 0, 0, 0), "+", font, 1, fontSize, colour, 0.0f, -2.0f) {
    setTag(tag);
}

bool nTableInsert::isTypeOf(const char* name) const {
    return std::strcmp(name, "nTableInsert") == 0 || CStaticTextLabel::isTypeOf(name);
}
