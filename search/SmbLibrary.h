// libsmbclient, loaded when the first network share is visited
// (zul/core/LateLibrary.h): linked, it and the ninety Samba libraries under it cost
// two thirds of the start-up time and ten megabytes of memory.
#pragma once

#include <libsmbclient.h>

struct SmbLibrary
{
    void *Handle = nullptr;  // for the library's less public entry points
    decltype(&smbc_new_context) NewContext = nullptr;
    decltype(&smbc_free_context) FreeContext = nullptr;
    decltype(&smbc_init_context) InitContext = nullptr;
    decltype(&smbc_setDebug) SetDebug = nullptr;
    decltype(&smbc_setTimeout) SetTimeout = nullptr;
    decltype(&smbc_setOptionUseKerberos) SetUseKerberos = nullptr;
    decltype(&smbc_setOptionFallbackAfterKerberos) SetFallbackAfterKerberos = nullptr;
    decltype(&smbc_setOptionUseCCache) SetUseCCache = nullptr;
    decltype(&smbc_setOptionNoAutoAnonymousLogin) SetNoAutoAnonymousLogin = nullptr;
    decltype(&smbc_setOptionUserData) SetUserData = nullptr;
    decltype(&smbc_getOptionUserData) GetUserData = nullptr;
    decltype(&smbc_setFunctionAuthDataWithContext) SetAuthData = nullptr;
    decltype(&smbc_getFunctionOpendir) Opendir = nullptr;
    decltype(&smbc_getFunctionReaddir) Readdir = nullptr;
    decltype(&smbc_getFunctionReaddirPlus2) ReaddirPlus2 = nullptr;
    decltype(&smbc_getFunctionClosedir) Closedir = nullptr;
    decltype(&smbc_getFunctionStat) Stat = nullptr;
};

// The library, loaded at the first call and kept until the program ends;
// none when it or one of its entry points is missing. Any thread.
const SmbLibrary *Smb();
