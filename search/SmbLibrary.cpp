#include "search/SmbLibrary.h"

#include "zul/core/LateLibrary.h"

namespace
{

bool BindAll(SmbLibrary &smb)
{
    void *h = smb.Handle;
    return BindLate(h, "smbc_new_context", smb.NewContext) && BindLate(h, "smbc_free_context", smb.FreeContext) &&
           BindLate(h, "smbc_init_context", smb.InitContext) && BindLate(h, "smbc_setDebug", smb.SetDebug) &&
           BindLate(h, "smbc_setTimeout", smb.SetTimeout) &&
           BindLate(h, "smbc_setOptionUseKerberos", smb.SetUseKerberos) &&
           BindLate(h, "smbc_setOptionFallbackAfterKerberos", smb.SetFallbackAfterKerberos) &&
           BindLate(h, "smbc_setOptionUseCCache", smb.SetUseCCache) &&
           BindLate(h, "smbc_setOptionNoAutoAnonymousLogin", smb.SetNoAutoAnonymousLogin) &&
           BindLate(h, "smbc_setOptionUserData", smb.SetUserData) &&
           BindLate(h, "smbc_getOptionUserData", smb.GetUserData) &&
           BindLate(h, "smbc_setFunctionAuthDataWithContext", smb.SetAuthData) &&
           BindLate(h, "smbc_getFunctionOpendir", smb.Opendir) && BindLate(h, "smbc_getFunctionReaddir", smb.Readdir) &&
           BindLate(h, "smbc_getFunctionReaddirPlus2", smb.ReaddirPlus2) &&
           BindLate(h, "smbc_getFunctionClosedir", smb.Closedir) && BindLate(h, "smbc_getFunctionStat", smb.Stat);
}

SmbLibrary *Load()
{
    static SmbLibrary smb;
    smb.Handle = OpenLateLibrary("libsmbclient.so.0");
    return smb.Handle && BindAll(smb) ? &smb : nullptr;
}

}  // namespace

const SmbLibrary *Smb()
{
    static const SmbLibrary *library = Load();
    return library;
}
