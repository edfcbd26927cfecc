// The rack's own part of the MIDI-learn marks: with "Part Param CC Chan" other than "Ignore" a
// mapped part parameter addresses its column on every part (the channel picks the part), shown
// in the part and part-edit tables. The marks themselves are PageEditor's.

#include "rack/Plug.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"
#include "tables/TobraceTable.h"

namespace tobrace {

PageEditor::ColumnLearn PlugEd::productColumnLearn() const {
    ColumnLearn learn;
    learn.run = {kPartParams.first, kPartParams.stride, kPartParams.count};
    learn.byChannel = rackPlug && rackPlug->getPartParamCCChannelMode() != 0;
    learn.tables = {partTable, partEditTable};
    return learn;
}

std::int32_t PlugEd::mapInsertFXTagToParam(std::int32_t tag) {
    return insertFXSlotParam(pageProfile(), tag);
}

}  // namespace tobrace
