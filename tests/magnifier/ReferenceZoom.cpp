/*
 * Captures the pixels round the pointer into a small surface, then enlarges each to a square on a
 * second surface, adding grid and frame before the copy to the view.
 */
#include "ReferenceZoom.h"

#include "magnifier/ScreenSource.h"
#include "zul/core/GSurface.h"

bool ReferenceZoom(GSurface &view, ScreenSource &screen, int zoom, bool grid)
{
    const int W = view.X(), H = view.Y(), bits = screen.Depth();
    GMemDC small, big;
    // Rounded up so a partly visible square is still drawn: at zoom 8 a view 201 wide captures 26
    // pixels, not 25.
    if (!small.Create((W + zoom - 1) / zoom, (H + zoom - 1) / zoom, bits) || !big.Create(W, H, bits))
        return false;
    int px, py;
    if (!screen.Pointer(px, py))
        return false;
    const int w = small.X(), h = small.Y(), hw = w / 2, hh = h / 2;
    // Pixels that Capture leaves untouched stay magenta.
    small.Colour(0xFF00FF, 24);
    small.Rectangle(nullptr);
    if (!screen.Capture(small, px - hw, py - hh))
        return false;
    for (int y = 0; y < h; y++)
    {
        for (int x = 0; x < w; x++)
        {
            big.Colour(small.Get(x, y), 0);
            big.Rectangle(x * zoom, y * zoom, x * zoom + zoom - 1, y * zoom + zoom - 1);
        }
    }
    if (grid)
    {
        big.Colour(0x5C5C5C, 24);
        for (int y = zoom - 1; y < big.Y(); y += zoom)
            big.Line(0, y, big.X(), y);
        for (int x = zoom - 1; x < big.X(); x += zoom)
            big.Line(x, 0, x, big.Y());
    }
    big.Colour(CBit(bits, 0x0000FF, 24), 0);
    big.Box(zoom * hw - 1, zoom * hh - 1, zoom * hw + zoom - 1, zoom * hh + zoom - 1);
    view.Blt(0, 0, &big);
    return true;
}
