/*
 * Forwards values, sizes, redraws and the tag to the wrapped iControl, and tolerates a null one
 * throughout.
 */
#include "faces/iControlWrapper.h"

#include <cstring>

// The rectangle is taken once, at construction; later setViewSize calls go to the wrapped view and
// leave this base rectangle alone.
iControlWrapper::iControlWrapper(iControl* wrapped)
    : CControl(wrapped ? wrapped->getViewSize() : CRect(), nullptr, 0, nullptr), wrapped(wrapped) {}

void iControlWrapper::setDirty(bool value) {
    if (wrapped) wrapped->setDirty(value);
}

void iControlWrapper::setMouseableArea(const CRect& rect) {
    if (wrapped) wrapped->setMouseableArea(rect);
}

void iControlWrapper::setViewSize(const CRect& rect, bool invalidate) {
    if (wrapped) wrapped->setViewSize(rect, invalidate);
}

void iControlWrapper::setBackground(CBitmap* background) {
    if (wrapped) wrapped->setBackground(background);
}

void iControlWrapper::setValue(float value) {
    if (wrapped) wrapped->setValue(value);
}

float iControlWrapper::getValue() const {
    return wrapped ? wrapped->getValue() : 0.0f;
}

// The base class was given tag 0, but callers see the wrapped view's tag, or -1 without one.
std::int32_t iControlWrapper::getTag() const {
    return wrapped ? wrapped->getTag() : -1;
}

void iControlWrapper::draw(CDrawContext* /*context*/) {}

bool iControlWrapper::isTypeOf(const char* name) const {
    return (name && std::strcmp(name, "iControlWrapper") == 0) || CControl::isTypeOf(name);
}

// The copy points at the same view, which must outlive both wrappers.
CView* iControlWrapper::newCopy() const {
    return new iControlWrapper(wrapped);
}
