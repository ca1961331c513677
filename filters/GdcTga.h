// Truevision TGA images: uncompressed true-colour pixels of 16, 24 or 32 bits.
#pragma once

#include "zul/core/GFilter.h"

class GdcTga : public GFilter
{
public:
    GdcTga();

    int GetCapabilities() override { return FILTER_CAP_READ; }
    // Reads into a surface of the file's depth, the right way up whichever
    // corner the file starts at; 16-bit pixels become 5-6-5.
    bool ReadSurface(GSurface *surface) override;
    bool WriteSurface(GSurface *) override { return false; }

private:
    void ReadRows(GSurface &surface, int depth, bool topDown);
};

class GdcTgaFactory : public GFilterFactory
{
public:
    bool CheckFileName(const char *name) override;
    bool CheckHeader(const std::uint8_t *head, std::size_t size) override;
    GFilter *NewFilter() override;
};
