// The factory objects of every filter, defined here in one translation unit
// so that they register in this fixed order (objects of one translation unit
// are constructed in the order of their definitions, and destroyed in reverse):
// GIF, JPEG, PCX, PNG, TGA, TIFF. The first factory that accepts a name wins,
// so a.gif.png opens as GIF.
//
// Nothing refers to these objects by name; the tarvel_filters target links
// its archive whole so that this file is never dropped by the linker.
#include "filters/GdcGif.h"
#include "filters/GdcJpeg.h"
#include "filters/GdcPcx.h"
#include "filters/GdcPng.h"
#include "filters/GdcTga.h"
#include "filters/GdcTiff.h"

namespace {

GdcGifFactory gifFactory;
GdcJpegFactory jpegFactory;
GdcPcxFactory pcxFactory;
GdcPngFactory pngFactory;
GdcTgaFactory tgaFactory;
GdcTiffFactory tiffFactory;

}  // namespace
