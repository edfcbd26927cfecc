#pragma once
// The kit's file selector: runs the platform's file chooser (zenity or kdialog, see
// platform/FileChooser.h) for a VstFileSelect record, owned by a frame's window, and falls back to
// the kit's own dialog (KitFileDialog.h) when neither program is installed.
//
// The record's sizeReturnPath is the size in bytes of the buffer returnPath points to. An answer
// that does not fit it with its terminating zero, or that holds a line feed, is refused like a
// cancel, and returnPath is left as it was.

#include "kit/vst2/AEffect.h"
#include "platform/FileChooser.h"

#include <cstdint>

class CFrame;

class CFileSelector {
public:
    // frame: the dialog's owner (it stays above the frame's window), whose windows keep
    // repainting while the dialog is up; may be null. run() is called on the frame's GUI thread.
    explicit CFileSelector(CFrame* frame);
    virtual ~CFileSelector();

    // Runs the dialog the record asks for (kVstFileLoad or kVstFileSave of one file). Non-zero
    // when a file was chosen: its path, zero-terminated, is then in record->returnPath. 0 when
    // cancelled or refused, and for a record it cannot serve (null, no returnPath,
    // sizeReturnPath below 2, another command).
    std::int32_t run(VstFileSelect* record);

    // What the record asks the chooser for. Each type offers its extensions (the DOS, Unix and
    // Mac fields, without a leading "*." or ".", each once); with any type given, "All files"
    // follows them.
    static platform::FileChooserRequest requestFor(const VstFileSelect& record,
                                                   unsigned long owner);

protected:
    CFrame* frame_;
};
