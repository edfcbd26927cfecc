#pragma once
// Writers of the identifier texts both products register with the parameter-name registry:
// comma-separated names, "=id" where a text starts or the numbering jumps.

#include <cstdint>
#include <span>
#include <string>

// The identifiers of ids first .. last, the first with its "=id".
std::string enumTextOfIds(std::int32_t first, std::int32_t last,
                          const char* (*identifierOf)(std::int32_t id));

// The tokens as they stand ("=id" included); a token with "#" stands for `repeat` tokens, the
// "#" replaced by 1 .. repeat.
std::string enumTextOfTokens(std::span<const char* const> tokens, std::int32_t repeat);

// "<prefix><a>Param<p>" for every parameter p of every insert-effect algorithm a (both
// 1-based), numbered from `first`.
std::string insertFXEnumText(const char* prefix, std::int32_t first);
