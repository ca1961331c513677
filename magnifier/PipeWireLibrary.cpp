/*
 * Binds libpipewire's entry points at run time and initialises the library on the first call;
 * later calls return the same table, or null again.
 */
#include "magnifier/PipeWireLibrary.h"

#include "zul/core/LateLibrary.h"

namespace
{

const PipeWireLibrary *LoadPipeWire()
{
    static PipeWireLibrary pw;
    void *h = OpenLateLibrary("libpipewire-0.3.so.0");
    bool bound = h && LATE_BIND_ALL(PIPEWIRE_FUNCTIONS, h, pw);
    if (!bound)
        return nullptr;
    pw.init(nullptr, nullptr);
    return &pw;
}

}  // namespace

const PipeWireLibrary *PipeWire()
{
    static const PipeWireLibrary *library = LoadPipeWire();
    return library;
}
