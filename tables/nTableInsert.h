#pragma once
// The "+" marker a growable table shows in the row slot under its last row. A plain text label;
// its own class lets the table recognise it among its children.

#include "widgets/CStaticTextLabel.h"

class nTableInsert : public CStaticTextLabel {
public:
    // An empty rectangle until the table places it; "+", centred, 2 pixels above the centre line.
    nTableInsert(const TrueTypeFont* font, std::int32_t tag, std::int32_t fontSize,
                 std::uint32_t colour);

    bool isTypeOf(const char* name) const override;
};
