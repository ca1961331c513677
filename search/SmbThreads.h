// Makes libsmbclient safe for contexts on several threads.
#pragma once

// Call before the first context is made, once the library is loaded (Smb());
// later calls do nothing.
void InitSmbThreads();
