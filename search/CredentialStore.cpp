#include "search/CredentialStore.h"

#include <libsecret/secret.h>

#include "zul/core/ZulString.h"

namespace
{

const SecretSchema Schema = {"org.tarvel.SmbLogin",
                             SECRET_SCHEMA_NONE,
                             {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"share", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {"domain", SECRET_SCHEMA_ATTRIBUTE_STRING},
                              {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                             0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

std::string Text(GHashTable *attributes, const char *name)
{
    auto *value = static_cast<const char *>(g_hash_table_lookup(attributes, name));
    return value ? value : "";
}

std::optional<Login> LookUp(const std::string &server, const std::string &share)
{
    GError *error = nullptr;
    GList *items = secret_password_search_sync(
        &Schema, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error, "server",
        server.c_str(), "share", share.c_str(), nullptr);
    std::optional<Login> found;
    if (items)
    {
        auto *item = static_cast<SecretRetrievable *>(items->data);
        GHashTable *attributes = secret_retrievable_get_attributes(item);
        SecretValue *secret = secret_retrievable_retrieve_secret_sync(item, nullptr, nullptr);
        if (secret)
        {
            found = Login{Text(attributes, "user"), Text(attributes, "domain"), secret_value_get_text(secret)};
            secret_value_unref(secret);
        }
        g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
    if (error)
        g_error_free(error);
    return found;
}

void Store(const std::string &server, const std::string &share, const Login &login)
{
    // One login a server and share: the one kept before goes.
    secret_password_clear_sync(&Schema, nullptr, nullptr, "server", server.c_str(), "share", share.c_str(), nullptr);
    std::string label = "Tarvel login for smb://" + server + (share.empty() ? "" : "/" + share);
    secret_password_store_sync(&Schema, SECRET_COLLECTION_DEFAULT, label.c_str(), login.Password.c_str(), nullptr,
                               nullptr, "server", server.c_str(), "share", share.c_str(), "user", login.User.c_str(),
                               "domain", login.Domain.c_str(), nullptr);
}

bool ServiceAnswers()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

}  // namespace

CredentialStore::CredentialStore(bool secretService) : useService_(secretService)
{
}

CredentialStore::Key CredentialStore::KeyOf(const std::string &server, const std::string &share)
{
    return {LowerAsciiText(server), share};
}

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
    return share.empty() ? std::nullopt : FindKey(KeyOf(server, {}));
}

std::optional<Login> CredentialStore::FindKey(const Key &key)
{
    {
        std::lock_guard lock(mutex_);
        if (auto found = session_.find(key); found != session_.end())
            return found->second;
        if (refused_.contains(key))
            return std::nullopt;
    }
    if (!CanRemember())
        return std::nullopt;
    std::optional<Login> login = LookUp(key.first, key.second);
    std::lock_guard lock(mutex_);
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
        session_[key] = login;
    }
    if (remember && CanRemember())
        Store(key.first, key.second, login);
}

void CredentialStore::Refused(const std::string &server, const std::string &share)
{
    std::lock_guard lock(mutex_);
    Key key = KeyOf(server, share);
    session_.erase(key);
    refused_.insert(key);
}
