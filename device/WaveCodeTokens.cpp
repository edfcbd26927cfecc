/*
 * Swaps wave codes for table indexes and back. Both directions take the same lock, and entries are
 * neither moved nor removed here, so a token keeps its meaning.
 */
#include "device/WaveCodeTokens.h"

#include <cmath>

std::optional<float> WaveCodeTokens::tokenFor(std::uint32_t code) {
    std::lock_guard guard(lock_);
    if (const auto found = indexOf_.find(code); found != indexOf_.end())
        return static_cast<float>(found->second);
    if (codes_.size() >= kMaxCodes) return std::nullopt;
    const auto index = static_cast<std::uint32_t>(codes_.size());
    codes_.push_back(code);
    indexOf_.emplace(code, index);
    return static_cast<float>(index);
}

std::optional<std::uint32_t> WaveCodeTokens::codeFor(float token) const {
    // These tests come before the cast below, because converting NaN or an out-of-range float to
    // an integer is undefined.
    if (!std::isfinite(token) || token < 0.0f || token >= static_cast<float>(kMaxCodes) ||
        token != std::floor(token))
        return std::nullopt;
    std::lock_guard guard(lock_);
    const auto index = static_cast<std::size_t>(token);
    if (index >= codes_.size()) return std::nullopt;
    return codes_[index];
}
