// libsmbclient keeps per-call state (its talloc stack frames) in globals
// unless it is given thread functions; without them two threads that each
// use their own context corrupt each other's state. The library's own
// smbc_thread_posix is not exported by every build, so the same pthread
// table is handed to the Samba utility library underneath when it is not.
#include "search/SmbThreads.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "search/SmbLibrary.h"

namespace
{

// The table of smbc_thread_impl's parameters, in its order.
struct ThreadFunctions
{
    int (*createMutex)(const char *, void **, const char *);
    void (*destroyMutex)(void *, const char *);
    int (*lockMutex)(void *, int, const char *);
    int (*createTls)(const char *, void **, const char *);
    void (*destroyTls)(void **, const char *);
    int (*setTls)(void *, const void *, const char *);
    void *(*getTls)(void *, const char *);
};

constexpr int Unlock = 2;

int CreateMutex(const char *, void **lock, const char *)
{
    auto *mutex = static_cast<pthread_mutex_t *>(std::malloc(sizeof(pthread_mutex_t)));
    if (!mutex)
        return ENOMEM;
    pthread_mutex_init(mutex, nullptr);
    *lock = mutex;
    return 0;
}

void DestroyMutex(void *lock, const char *)
{
    pthread_mutex_destroy(static_cast<pthread_mutex_t *>(lock));
    std::free(lock);
}

int LockMutex(void *lock, int type, const char *)
{
    auto *mutex = static_cast<pthread_mutex_t *>(lock);
    return type == Unlock ? pthread_mutex_unlock(mutex) : pthread_mutex_lock(mutex);
}

int CreateTls(const char *, void **key, const char *)
{
    auto *tls = static_cast<pthread_key_t *>(std::malloc(sizeof(pthread_key_t)));
    if (!tls)
        return ENOMEM;
    if (int error = pthread_key_create(tls, nullptr))
    {
        std::free(tls);
        return error;
    }
    *key = tls;
    return 0;
}

void DestroyTls(void **key, const char *)
{
    if (!*key)
        return;
    pthread_key_delete(*static_cast<pthread_key_t *>(*key));
    std::free(*key);
    *key = nullptr;
}

int SetTls(void *key, const void *value, const char *)
{
    return key ? pthread_setspecific(*static_cast<pthread_key_t *>(key), value) : EINVAL;
}

// Asked before the key is made, on the first use of the library.
void *GetTls(void *key, const char *)
{
    return key ? pthread_getspecific(*static_cast<pthread_key_t *>(key)) : nullptr;
}

const ThreadFunctions Pthreads = {CreateMutex, DestroyMutex, LockMutex, CreateTls, DestroyTls, SetTls, GetTls};

}  // namespace

void InitSmbThreads()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (auto posix = reinterpret_cast<void (*)()>(::dlsym(Smb()->Handle, "smbc_thread_posix")))
        {
            posix();
            return;
        }
        using SetFunctions = int (*)(const ThreadFunctions *);
        if (auto set = reinterpret_cast<SetFunctions>(::dlsym(Smb()->Handle, "smb_thread_set_functions")))
            set(&Pthreads);
    });
}
