// The factory objects of every filter, defined here in one translation unit
// so that they register in this fixed order (objects of one translation unit
// are constructed in the order of their definitions, and destroyed in reverse):
// GIF, JPEG, PCX, PNG, TGA, TIFF. The first factory that accepts a name wins,
// so a.gif.png opens as GIF.
//
// Nothing refers to these objects by name; the tarvel_filters target links
// its archive whole so that this file is never dropped by the linker.
//
// Each format's line is guarded until its filter's header lands; a filter
// whose factory class is declared in its own header (GdcXxxFactory.h) edits
// its include line here.
#include "filters/GdcGif.h"
#if __has_include("filters/GdcJpeg.h")
#include "filters/GdcJpeg.h"
#define TARVEL_HAS_JPEG 1
#endif
#if __has_include("filters/GdcPcx.h")
#include "filters/GdcPcx.h"
#define TARVEL_HAS_PCX 1
#endif
#if __has_include("filters/GdcPng.h")
#include "filters/GdcPng.h"
#define TARVEL_HAS_PNG 1
#endif
#if __has_include("filters/GdcTga.h")
#include "filters/GdcTga.h"
#define TARVEL_HAS_TGA 1
#endif
#if __has_include("filters/GdcTiff.h")
#include "filters/GdcTiff.h"
#define TARVEL_HAS_TIFF 1
#endif

namespace {

GdcGifFactory gifFactory;
#ifdef TARVEL_HAS_JPEG
GdcJpegFactory jpegFactory;
#endif
#ifdef TARVEL_HAS_PCX
GdcPcxFactory pcxFactory;
#endif
#ifdef TARVEL_HAS_PNG
GdcPngFactory pngFactory;
#endif
#ifdef TARVEL_HAS_TGA
GdcTgaFactory tgaFactory;
#endif
#ifdef TARVEL_HAS_TIFF
GdcTiffFactory tiffFactory;
#endif

}  // namespace
