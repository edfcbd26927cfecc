#pragma once
// What the editors' bank menus read from their titles and JSON keys.

#include <cstdint>
#include <string_view>

// The number the first run of digits in a title stands for ("ROM005" 5, "CRD097" 97,
// "012 : Name" 12); -1 when it has no digit. A very long run stops growing past 1000000.
std::int32_t titleNumber(std::string_view title);

// A user bank's key or title: "RAM..." or "CRD...".
bool isUserBankKey(std::string_view key);
