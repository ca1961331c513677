/*
 * Keeps a process-wide map from names to class objects, guarded by one mutex. Create enters an
 * object under its name, Find looks it up and the destructor takes it out again. The map holds
 * plain pointers and owns nothing.
 */
#include "zul/gui/GWin32Class.h"

#include <map>
#include <mutex>

namespace
{
std::mutex registryMutex;

// Never destroyed: class objects with static storage unregister at exit,
// possibly after a registry with static storage would be gone.
std::map<std::string, GWin32Class *> &Registry()
{
    static auto *classes = new std::map<std::string, GWin32Class *>;
    return *classes;
}
}  // namespace

GWin32Class::GWin32Class(const char *name) : name_(name ? name : "")
{
}

GWin32Class::~GWin32Class()
{
    std::lock_guard lock(registryMutex);
    auto it = Registry().find(name_);
    // Another object may have registered the same name later and replaced this one; that entry
    // must stay.
    if (registered_ && it != Registry().end() && it->second == this)
        Registry().erase(it);
}

bool GWin32Class::Create(const char *name)
{
    std::lock_guard lock(registryMutex);
    if (name)
    {
        if (registered_)
            Registry().erase(name_);
        name_ = name;
    }
    if (name_.empty())
        return false;
    Registry()[name_] = this;
    registered_ = true;
    return true;
}

GWin32Class *GWin32Class::Find(const char *name)
{
    if (!name)
        return nullptr;
    std::lock_guard lock(registryMutex);
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}
