#pragma once
// Where a view's point lies against its frame's layout area.

struct CPoint;
class CView;

// Whether `where` (the view's coordinates) lies outside the layout area of the view's frame (the
// frame's size, undone by an OpenGL frame's zoom; edges inside). False without a frame.
bool isOutsideFrame(const CView& view, const CPoint& where);
