#include "search/SmbLibrary.h"

#include <dlfcn.h>

namespace
{

template <class Function>
bool Bind(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

bool BindAll(SmbLibrary &smb)
{
    void *h = smb.Handle;
    return Bind(h, "smbc_new_context", smb.NewContext) && Bind(h, "smbc_free_context", smb.FreeContext) &&
           Bind(h, "smbc_init_context", smb.InitContext) && Bind(h, "smbc_setDebug", smb.SetDebug) &&
           Bind(h, "smbc_setTimeout", smb.SetTimeout) &&
           Bind(h, "smbc_setOptionUseKerberos", smb.SetUseKerberos) &&
           Bind(h, "smbc_setOptionFallbackAfterKerberos", smb.SetFallbackAfterKerberos) &&
           Bind(h, "smbc_setOptionUseCCache", smb.SetUseCCache) &&
           Bind(h, "smbc_setOptionNoAutoAnonymousLogin", smb.SetNoAutoAnonymousLogin) &&
           Bind(h, "smbc_setOptionUserData", smb.SetUserData) &&
           Bind(h, "smbc_getOptionUserData", smb.GetUserData) &&
           Bind(h, "smbc_setFunctionAuthDataWithContext", smb.SetAuthData) &&
           Bind(h, "smbc_getFunctionOpendir", smb.Opendir) && Bind(h, "smbc_getFunctionReaddir", smb.Readdir) &&
           Bind(h, "smbc_getFunctionReaddirPlus2", smb.ReaddirPlus2) &&
           Bind(h, "smbc_getFunctionClosedir", smb.Closedir) && Bind(h, "smbc_getFunctionStat", smb.Stat);
}

SmbLibrary *Load()
{
    // Never closed: contexts and the library's thread keys live until exit.
    static SmbLibrary smb;
    smb.Handle = ::dlopen("libsmbclient.so.0", RTLD_NOW | RTLD_LOCAL);
    return smb.Handle && BindAll(smb) ? &smb : nullptr;
}

}  // namespace

const SmbLibrary *Smb()
{
    static const SmbLibrary *library = Load();
    return library;
}
