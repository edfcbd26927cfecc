#pragma once
// A mix-in for controls that show whether their parameter is linked across parts or layers (an
// edit of one moves the others). Subclasses redraw when the flag changes.

class nCanLink {
public:
    virtual ~nCanLink() = default;
    virtual void setLinked(bool on) { linked = on; }
    bool getLinked() const { return linked; }

protected:
    bool linked = false;
};
