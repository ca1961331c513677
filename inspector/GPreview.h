// The image pane of page "View": the image of the last examined file,
// unscaled at the top-left corner, or "Preview: n/a" without one.
#pragma once

#include <memory>

#include "zul/gui/GLayout.h"

class GSurface;

class GPreview : public GLayout
{
public:
    GPreview();
    ~GPreview() override;

    // Shows image (none for no image) in place of the image shown so far, which
    // is deleted, and asks for a repaint. Returns true.
    bool SetImage(std::unique_ptr<GSurface> image);
    const GSurface *GetImage() const { return Image.get(); }

    // Takes the largest free rectangle.
    bool Pour(GComplexRegion &free) override;
    void OnPaint(GSurface *surface) override;

private:
    void PaintNoImage(GSurface *surface, const GRegion &client);
    void PaintImage(GSurface *surface, const GRegion &client);

    std::unique_ptr<GSurface> Image;
};
