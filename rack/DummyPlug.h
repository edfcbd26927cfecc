#pragma once
// A rack device model used as scratch space: the editor builds one on the stack to convert the
// records of an imported sound bank (apply a record, then write it out again with the dump
// writers). It is a Plug without a host, and it leaves no trace: no editor, no MIDI ports, no
// settings read or written, no folders or default files, no device registration and no place
// in the instance timer.

#include "rack/Plug.h"

namespace tobrace {

class DummyPlug : public Plug {
public:
    DummyPlug();
    ~DummyPlug() override;
};

}  // namespace tobrace
