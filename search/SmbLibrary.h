// libsmbclient, loaded when the first network share is visited
// (zul/core/LateLibrary.h): linked, it and the ninety Samba libraries under it cost
// two thirds of the start-up time and ten megabytes of memory.
#pragma once

#include "zul/core/LateLibrary.h"

#include <libsmbclient.h>

// Each entry point the program calls, as F(member, symbol).
#define SMB_FUNCTIONS(F) \
    F(NewContext, smbc_new_context) \
    F(FreeContext, smbc_free_context) \
    F(InitContext, smbc_init_context) \
    F(SetDebug, smbc_setDebug) \
    F(SetTimeout, smbc_setTimeout) \
    F(SetUseKerberos, smbc_setOptionUseKerberos) \
    F(SetFallbackAfterKerberos, smbc_setOptionFallbackAfterKerberos) \
    F(SetUseCCache, smbc_setOptionUseCCache) \
    F(SetNoAutoAnonymousLogin, smbc_setOptionNoAutoAnonymousLogin) \
    F(SetUserData, smbc_setOptionUserData) \
    F(GetUserData, smbc_getOptionUserData) \
    F(SetAuthData, smbc_setFunctionAuthDataWithContext) \
    F(Opendir, smbc_getFunctionOpendir) \
    F(Readdir, smbc_getFunctionReaddir) \
    F(ReaddirPlus2, smbc_getFunctionReaddirPlus2) \
    F(Closedir, smbc_getFunctionClosedir) \
    F(Stat, smbc_getFunctionStat)

struct SmbLibrary
{
    void *Handle = nullptr;  // for the library's less public entry points
    SMB_FUNCTIONS(LATE_FUNCTION)
};

// The library, loaded at the first call and kept until the program ends;
// none when it or one of its entry points is missing. Any thread.
const SmbLibrary *Smb();
