/*
 * Stateless, allocation-free text tests on bank titles and keys.
 */
#include "pages/MenuTitles.h"

std::int32_t titleNumber(std::string_view title) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    while (at < title.size() && !isDigit(title[at])) ++at;
    if (at == title.size()) return -1;
    std::int32_t number = 0;
    // The cap is tested before multiplying, so the result peaks at 10000009, within int32.
    for (; at < title.size() && isDigit(title[at]); ++at)
        if (number <= 1000000) number = number * 10 + (title[at] - '0');
    return number;
}

bool isUserBankKey(std::string_view key) {
    // Case-sensitive: "RAM" alone passes, "ram001" does not.
    return key.starts_with("RAM") || key.starts_with("CRD");
}
