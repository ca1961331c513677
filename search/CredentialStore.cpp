/*
 * Finds and keeps logins in two layers: maps in memory, and the Secret Service behind them. Find
 * tries the share and then the whole server; for each key FindKey asks session_, then refused_,
 * and only then the service, whose answer it stores in one of the two. Keep and Refused change the
 * same maps. mutex_ guards them, but is released before a login is read from the service or
 * written to it.
 */
#include "search/CredentialStore.h"

#include <libsecret/secret.h>

#include "zul/core/ZulString.h"

#include "zul/core/LateLibrary.h"

namespace
{

// libsecret, loaded when a login is first looked up (zul/core/LateLibrary.h): linked,
// it and GIO under it took a megabyte and a tenth of the start-up time.
// Each entry point the program calls, as F(member, symbol); GObject's comes
// with the library.
#define SECRET_FUNCTIONS(F) \
    F(ServiceGet, secret_service_get_sync) \
    F(Search, secret_password_search_sync) \
    F(Store, secret_password_store_sync) \
    F(Clear, secret_password_clear_sync) \
    F(Attributes, secret_retrievable_get_attributes) \
    F(Retrieve, secret_retrievable_retrieve_secret_sync) \
    F(Text, secret_value_get_text) \
    F(Unref, secret_value_unref) \
    F(ObjectUnref, g_object_unref)

struct SecretLibrary
{
    // The same list declares the members here and names what LoadSecret binds, so a new entry
    // point is added in one place.
    SECRET_FUNCTIONS(LATE_FUNCTION)
};

// Gives the table only when the library opened and the binding succeeded; otherwise null, so that
// callers need a single check.
SecretLibrary *LoadSecret()
{
    static SecretLibrary secret;
    void *h = OpenLateLibrary("libsecret-1.so.0");
    bool bound = h && LATE_BIND_ALL(SECRET_FUNCTIONS, h, secret);
    return bound ? &secret : nullptr;
}

// None when the library is missing. Any thread.
const SecretLibrary *Secret()
{
    // A static local is initialized once even when several threads arrive together. A failed load
    // is remembered too and not tried again.
    static const SecretLibrary *library = LoadSecret();
    return library;
}

// The attribute names must match those passed to Search, Clear and Store below. The entry with a
// null name ends the list.
const SecretSchema Schema = {"org.tarvel.SmbLogin",
                             SECRET_SCHEMA_NONE,
                             {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"share", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                             0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// A missing attribute becomes an empty string; a std::string must not be built from null.
std::string Text(GHashTable *attributes, const char *name)
{
    auto *value = static_cast<const char *>(g_hash_table_lookup(attributes, name));
    return value ? value : "";
}

// LookUp and Store: only once ServiceAnswers, so with the library loaded.
std::optional<Login> LookUp(const std::string &server, const std::string &share)
{
    const SecretLibrary *secret = Secret();
    GError *error = nullptr;
    // The flags let the service unlock a locked item, which may prompt the user and take long, and
    // load the secret along with it. Without SECRET_SEARCH_ALL at most one item comes back, so the
    // first is enough.
    GList *items = secret->Search(
        &Schema, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error, "server",
        server.c_str(), "share", share.c_str(), nullptr);
    std::optional<Login> found;
    if (items)
    {
        auto *item = static_cast<SecretRetrievable *>(items->data);
        GHashTable *attributes = secret->Attributes(item);
        SecretValue *value = secret->Retrieve(item, nullptr, nullptr);
        if (value)
        {
            // Login copies the texts, so the value and the attribute table can be released right
            // after.
            found = Login{Text(attributes, "user"), Text(attributes, "domain"), secret->Text(value)};
            secret->Unref(value);
        }
        g_hash_table_unref(attributes);
    }
    // Frees the list and drops the reference held on each item; an empty list is fine here.
    g_list_free_full(items, secret->ObjectUnref);
    if (error)
        g_error_free(error);
    return found;
}

// User and domain are attributes as well, so storing a login with another user would add a second
// item beside the old one. Clearing by server and share alone removes the old one whatever its
// user.
void Store(const std::string &server, const std::string &share, const Login &login)
{
    const SecretLibrary *secret = Secret();
    // One login a server and share: the one kept before goes.
    secret->Clear(&Schema, nullptr, nullptr, "server", server.c_str(), "share", share.c_str(), nullptr);
    std::string label = "Tarvel login for smb://" + server + (share.empty() ? "" : "/" + share);
    secret->Store(&Schema, SECRET_COLLECTION_DEFAULT, label.c_str(), login.Password.c_str(), nullptr,
                               nullptr, "server", server.c_str(), "share", share.c_str(), "user", login.User.c_str(),
                               "domain", login.Domain.c_str(), nullptr);
}

// Opening a session makes the service really respond, where having the library loaded would not
// prove that one is running. The service object is needed only for this test and is released at
// once.
bool ServiceAnswers()
{
    const SecretLibrary *secret = Secret();
    if (!secret)
        return false;
    GError *error = nullptr;
    SecretService *service = secret->ServiceGet(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    secret->ObjectUnref(service);
    return true;
}

}  // namespace

CredentialStore::CredentialStore(bool secretService) : useService_(secretService)
{
}

// Only the server is lowered: "NAS" and "Media" give the key "nas", "Media". Every access to the
// maps and the service goes through this form.
CredentialStore::Key CredentialStore::KeyOf(const std::string &server, const std::string &share)
{
    return {LowerAsciiText(server), share};
}

// The lock is held while the service is asked, so that threads arriving together wait for one
// answer instead of each asking. The mutex is not recursive: never call this with mutex_ held.
// With useService_ false the library is not even loaded.
bool CredentialStore::CanRemember()
{
    std::lock_guard lock(mutex_);
    if (!serviceAnswers_)
        serviceAnswers_ = useService_ && ServiceAnswers();
    return *serviceAnswers_;
}

std::optional<Login> CredentialStore::Find(const std::string &server, const std::string &share)
{
    if (std::optional<Login> login = FindKey(KeyOf(server, share)))
        return login;
    // An empty share was already the key for the whole server, so there is no second lookup.
    return share.empty() ? std::nullopt : FindKey(KeyOf(server, {}));
}

std::optional<Login> CredentialStore::FindKey(const Key &key)
{
    {
        // The session comes before refused_, so a login kept after a refusal is found although its
        // key is still in refused_. The block ends the lock before CanRemember takes it again.
        std::lock_guard lock(mutex_);
        if (auto found = session_.find(key); found != session_.end())
            return found->second;
        if (refused_.contains(key))
            return std::nullopt;
    }
    if (!CanRemember())
        return std::nullopt;
    // Runs without the lock, since an unlock prompt could otherwise hold up every other thread.
    // CanRemember has just returned true, which is what LookUp requires.
    std::optional<Login> login = LookUp(key.first, key.second);
    std::lock_guard lock(mutex_);
    // emplace does not overwrite, so a login that Keep stored during the lookup stays in the
    // session.
    if (login)
        session_.emplace(key, *login);
    else
        refused_.insert(key);  // nothing there: not asked again
    return login;
}

void CredentialStore::Keep(const std::string &server, const std::string &share, const Login &login, bool remember)
{
    Key key = KeyOf(server, share);
    {
        std::lock_guard lock(mutex_);
        // Replaces an earlier login for the key. The session has it even when the service is
        // absent or not wanted.
        session_[key] = login;
    }
    if (remember && CanRemember())
        Store(key.first, key.second, login);
}

// Erasing alone would let FindKey read the same login from the service again, hence the entry in
// refused_. Only this exact key is affected: after a refusal for a share, Find can still return
// the login of the whole server.
void CredentialStore::Refused(const std::string &server, const std::string &share)
{
    std::lock_guard lock(mutex_);
    Key key = KeyOf(server, share);
    session_.erase(key);
    refused_.insert(key);
}
