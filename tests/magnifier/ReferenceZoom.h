// The zoom view's picture drawn the plain way, step by step: a big surface at
// the screen's depth, one filled rectangle per captured pixel, grid lines,
// the frame, one copy onto the view. The view's faster drawing must give the
// same pixels.
#pragma once

class GSurface;
class ScreenSource;

// False where the view would fall back to its plain fill.
bool ReferenceZoom(GSurface &view, ScreenSource &screen, int zoom, bool grid);
