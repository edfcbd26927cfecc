#pragma once
// What ends every modal wait of the program early: the kit's warning box, pop-up menu and file
// dialog, and a file chooser program that runs meanwhile. A program that has to end (a signal
// asked it to while such a wait ran) installs a check that answers true from then on; each wait
// asks it every round (a tenth of a second at most) and ends as if cancelled, so that the program
// can end as its File / Exit does. An empty function removes the check. Installed and asked on
// the GUI thread.

#include <functional>

namespace platform {

void setModalEndCheck(std::function<bool()> check);
bool modalEndRequested();

}  // namespace platform
