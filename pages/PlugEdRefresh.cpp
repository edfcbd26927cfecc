// The full refresh and the page push.

#include "pages/PlugEd.h"

namespace tobrace {

void PlugEd::refreshAllControls() {
    QorEd::refreshAllControls();
}

void PlugEd::refreshAndRedraw() {
    QorEd::refreshAndRedraw();
}

void PlugEd::syncGuiState() {}

}  // namespace tobrace
