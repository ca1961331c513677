// Libraries loaded when first needed instead of linked to the program: a
// linked library, and every library under it, is mapped and bound at each
// start, whether the program ever calls it or not.
#pragma once

#include <dlfcn.h>

// Opens a library for good: what it made lives until the program ends. None
// when it is missing.
inline void *OpenLateLibrary(const char *soname)
{
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// Looks name up in library (or a library under it); false when missing.
template <class Function>
bool BindLate(void *library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}
