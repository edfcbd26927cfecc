#pragma once
// A framework container that lets the editor walk its children: the first node of its child list.

struct CCView;

class iCGinterface {
public:
    virtual ~iCGinterface() = default;
    virtual CCView* getFirstView() = 0;
};
