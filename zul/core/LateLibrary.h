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

// A library's table names each entry point once, in a list macro:
//   #define SOME_FUNCTIONS(F) F(Member, symbol) F(Other, other_symbol) ...
// SOME_FUNCTIONS(LATE_FUNCTION) declares the members, each of its symbol's
// own type, and LATE_BIND_ALL(SOME_FUNCTIONS, library, table) looks them all
// up: false when any is missing. No member can be bound to another symbol
// than the one whose type it has.
#define LATE_FUNCTION(member, symbol) decltype(&symbol) member = nullptr;
#define LATE_BIND_ALL(list, library, table) \
    ([](void *late_library_, auto &late_table_) { return true list(LATE_BIND_ONE); }(library, table))
#define LATE_BIND_ONE(member, symbol) &&BindLate(late_library_, #symbol, late_table_.member)
