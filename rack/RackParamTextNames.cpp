// The rack's numbering of user and factory sound banks.

#include <cstdint>

#include "rack/RackParamText.h"

namespace tobrace {

bool isUserSoundBank(std::int32_t bank) {
    return bank == 1 || (bank >= 96 && bank <= 127);
}

}  // namespace tobrace
