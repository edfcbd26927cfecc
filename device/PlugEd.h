#pragma once
// STAND-IN for the rack editor. The rack editor pages replace this class; until they exist it
// is the object the Plug creates at construction, owns as its effect editor and deletes when it
// goes, with only the members the device model reads and raises. It opens no window and draws
// nothing.

#include <atomic>
#include <cstdint>

#include "core/AtomicFlag.h"
#include "kit/vst2/AEffEditor.h"

namespace tobrace {

class Plug;

class PlugEd : public AEffEditor {
public:
    explicit PlugEd(Plug* plug);
    ~PlugEd() override;

    // Applies the settings only the editor uses; the Plug calls it after reading the settings.
    virtual void applyUiPreferences() {}

    // Takes the refresh requests (1 -> 0); the real editor refreshes its tables and lists here.
    void idle() override;

    // The layer selected on the sound pages (0-15), or -1 when none is.
    std::int32_t selectedLayer() const { return selectedLayer_.load(); }
    void setSelectedLayer(std::int32_t layer) { selectedLayer_.store(layer); }

    // Refresh requests raised from any thread (0 -> 1) and taken by idle on the GUI thread.
    AtomicFlag deviceBankListsRefresh;  // the instance moved to another device id: bank lists
    AtomicFlag deviceTablesRefresh;     // ... and the tables showing them
    AtomicFlag bankListRefreshRequest;  // the bank lists of the device id changed elsewhere
    AtomicFlag dumpReceivedRefresh;     // a received dump changed the model: show every value

private:
    std::atomic<std::int32_t> selectedLayer_{-1};
};

}  // namespace tobrace
