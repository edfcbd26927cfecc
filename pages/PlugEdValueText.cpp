// Value texts, typed entry and the setup page's save-default buttons.

#include "pages/PlugEd.h"

namespace tobrace {

bool PlugEd::saveDefaultFileButton(CControl*) {
    return false;
}

}  // namespace tobrace
