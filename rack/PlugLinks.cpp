// The rack model's part link groups beside the links DevicePlug keeps, and the view the dump and
// link-container code has of the parts' links.

#include "rack/Plug.h"

namespace tobrace {
namespace {

bool isGroupIndex(std::int32_t index) {
    return index >= 0 && index < kLinkGroupFlags;
}

}  // namespace

bool Plug::getPartLinkGroup(std::int32_t part) const {
    return isGroupIndex(part) && loadLinkFlag(partLinkGroup[static_cast<std::size_t>(part)]);
}

void Plug::clearAllLinks() {
    DevicePlug::clearAllLinks();
    for (std::uint8_t& flag : partLinkGroup) storeLinkFlag(flag, false);
}

// ---- The view of the dump and link-container code ----------------------------------------------

bool Plug::PartLinkView::parameterLinked(std::int32_t id) const {
    return plug_.validParam(id) && plug_.isParamLinked(id);
}

void Plug::PartLinkView::setParameterLinked(std::int32_t id, bool linked) {
    if (plug_.validParam(id)) plug_.setParamLinked(id, linked);
}

bool Plug::PartLinkView::groupLinked(int index) const {
    return isGroupIndex(index) &&
           loadLinkFlag(plug_.partLinkGroup[static_cast<std::size_t>(index)]);
}

void Plug::PartLinkView::setGroupLinked(int index, bool linked) {
    if (isGroupIndex(index))
        storeLinkFlag(plug_.partLinkGroup[static_cast<std::size_t>(index)], linked);
}

}  // namespace tobrace
