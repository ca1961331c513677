// The image filter interface and the registry of filter factories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "zul/core/GFile.h"
#include "zul/core/GSurface.h"
#include "zul/core/ObjProperties.h"

inline constexpr int FILTER_CAP_READ = 1;
inline constexpr int FILTER_CAP_WRITE = 2;

// Progress reports of a filter; nothing is reported while a filter has none.
class GFilterMeter
{
public:
    virtual ~GFilterMeter() = default;
    virtual void SetUnits(const char *units) = 0;
    virtual void SetLimits(int low, int high) = 0;
    virtual void SetValue(int value) = 0;
    virtual int CurrentValue() = 0;
};

// A filter is a file opened on an image that reads it into a surface or
// writes a surface out. One object serves one read or write.
class GFilter : public GFile
{
public:
    GFilterMeter *Meter = nullptr;
    ObjProperties Props;  // "Type", "Extension", and failure texts

    virtual int GetCapabilities() = 0;
    virtual int GetImages() { return 1; }
    virtual bool ReadSurface(GSurface *surface) = 0;
    virtual bool WriteSurface(GSurface *surface) = 0;
};

// A factory registers itself when constructed and leaves the registry when
// destroyed; New and LoadDC consult the registered factories in order.
class GFilterFactory
{
public:
    GFilterFactory();
    virtual ~GFilterFactory();
    GFilterFactory(const GFilterFactory &) = delete;
    GFilterFactory &operator=(const GFilterFactory &) = delete;

    virtual bool CheckFileName(const char *name) = 0;
    // Whether the first bytes of a file (size of them, fewer for a short
    // file) can start an image this factory's filter reads; nothing is decoded.
    virtual bool CheckHeader(const std::uint8_t *head, std::size_t size) = 0;
    virtual GFilter *NewFilter() = 0;

    // The first factory accepting name (by the name alone), or null.
    static GFilterFactory *ForName(const char *name);
    // A new filter from the first factory accepting name, or null. Caller owns it.
    static GFilter *New(const char *name);
    // The first factory accepting name, when it also accepts the file's first
    // bytes (at least HeaderBytes of them when the file has that many).
    static GFilterFactory *Recognise(const char *name, const std::uint8_t *head, std::size_t size);
    static constexpr std::size_t HeaderBytes = 18;
    // The registered factories in registration order; null past the end.
    static GFilterFactory *Registered(int index);

protected:
    // True when text occurs anywhere in name, ignoring ASCII case; false for null.
    static bool NameContains(const char *name, const char *text);
};

// A caller that will show an image no larger than a square of n pixels sets
// the int n under FILTER_PROP_FIT before ReadSurface. A filter that can read
// a reduced image cheaply may then deliver one, still at least twice n on
// each side, and leaves the full image's size under FILTER_PROP_FULL_X and
// FILTER_PROP_FULL_Y. Other filters ignore it.
inline constexpr const char *FILTER_PROP_FIT = "ReduceToFit";
inline constexpr const char *FILTER_PROP_FULL_X = "FullX";
inline constexpr const char *FILTER_PROP_FULL_Y = "FullY";

// A new surface holding the image of the named file, or null.
GSurface *LoadDC(const char *name);
// The same for an image to be shown within fit x fit pixels: the surface may
// be reduced; fullX and fullY receive the size of the image in the file.
GSurface *LoadDC(const char *name, int fit, int &fullX, int &fullY);

// Nonzero when file holds pattern at offset ('?' matches any byte); the
// file is then positioned just after the pattern.
int FindHeader(int offset, const char *pattern, GFile *file);
