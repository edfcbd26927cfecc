#include "platform/MessageBox.h"

namespace platform {

// The programs draw their own boxes (kit/gui) or write to standard error.
MessageBoxHost* systemMessageBox() {
    return nullptr;
}

}  // namespace platform
