/*
 * Keeps the registry through which a file name finds the filter that can read it. Factories enter
 * it when constructed, and name lookups take the first one that accepts, so registration order
 * decides between factories with overlapping names. LoadDC follows the whole path: name to
 * factory, factory to filter, filter to a surface the caller then owns.
 */
#include "zul/core/GFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zul/core/ZulString.h"

namespace {

// Built on first use, so a factory constructed during static initialisation
// of any translation unit finds it ready; it outlives every factory because
// it is completed before the first factory's constructor returns.
std::vector<GFilterFactory *> &Factories()
{
    static std::vector<GFilterFactory *> factories;
    return factories;
}

}  // namespace

GFilterFactory::GFilterFactory()
{
    Factories().push_back(this);
}

GFilterFactory::~GFilterFactory()
{
    auto &factories = Factories();
    // Removal keeps the order of the rest, so their precedence stands, but the index of each later
    // factory drops by one.
    factories.erase(std::remove(factories.begin(), factories.end(), this), factories.end());
}

GFilterFactory *GFilterFactory::ForName(const char *name)
{
    if (!name)
        return nullptr;
    for (GFilterFactory *factory : Factories()) {
        if (factory->CheckFileName(name))
            return factory;
    }
    return nullptr;
}

GFilter *GFilterFactory::New(const char *name)
{
    GFilterFactory *factory = ForName(name);
    return factory ? factory->NewFilter() : nullptr;
}

GFilterFactory *GFilterFactory::Recognise(const char *name, const std::uint8_t *head, std::size_t size)
{
    GFilterFactory *factory = head ? ForName(name) : nullptr;
    // A rejected header ends the search; later factories accepting the same name are not asked.
    return factory && factory->CheckHeader(head, size) ? factory : nullptr;
}

GFilterFactory *GFilterFactory::Registered(int index)
{
    const auto &factories = Factories();
    if (index < 0 || std::size_t(index) >= factories.size())
        return nullptr;
    return factories[std::size_t(index)];
}

bool GFilterFactory::NameContains(const char *name, const char *text)
{
    return stristr(name, text) != nullptr;
}

GSurface *LoadDC(const char *name)
{
    int fullX = 0, fullY = 0;
    return LoadDC(name, 0, fullX, fullY);
}

GSurface *LoadDC(const char *name, int fit, int &fullX, int &fullY)
{
    std::unique_ptr<GFilter> filter(GFilterFactory::New(name));
    if (!filter || !filter->Open(name, O_READ))
        return nullptr;
    // Must precede ReadSurface, which may use it to choose a reduced image; a fit of 0 leaves it
    // unset.
    if (fit > 0)
        filter->Props.Set(FILTER_PROP_FIT, fit);
    auto surface = std::make_unique<GMemDC>();
    if (!filter->ReadSurface(surface.get()))
        return nullptr;
    // Without both properties the surface's own size counts as the full size, replacing a value
    // only half reported.
    if (!filter->Props.Get(FILTER_PROP_FULL_X, fullX) || !filter->Props.Get(FILTER_PROP_FULL_Y, fullY)) {
        fullX = surface->X();
        fullY = surface->Y();
    }
    return surface.release();
}

int FindHeader(int offset, const char *pattern, GFile *file)
{
    if (!pattern || !file || offset < 0 || file->Seek(offset, 0) != offset)
        return 0;
    const std::size_t length = std::strlen(pattern);
    std::vector<char> bytes(length);
    // A file ending inside the pattern counts as no match.
    if (file->Read(bytes.data(), std::int64_t(length)) != std::int64_t(length))
        return 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (pattern[i] != '?' && pattern[i] != bytes[i])
            return 0;
    }
    return 1;
}
