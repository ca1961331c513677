/*
 * Loads libsmbclient and binds its functions into one shared table.
 */
#include "search/SmbLibrary.h"

#include "zul/core/LateLibrary.h"

namespace
{

SmbLibrary *Load()
{
    static SmbLibrary smb;
    smb.Handle = OpenLateLibrary("libsmbclient.so.0");
    return smb.Handle && LATE_BIND_ALL(SMB_FUNCTIONS, smb.Handle, smb) ? &smb : nullptr;
}

}  // namespace

const SmbLibrary *Smb()
{
    // The result is kept, so a failed load is not tried again.
    static const SmbLibrary *library = Load();
    return library;
}
