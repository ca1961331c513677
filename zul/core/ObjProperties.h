// A store of int and text values by key, with a file format of its own.
#pragma once

#include <map>
#include <string>
#include <variant>

class GFile;

class ObjProperties
{
public:
    bool Get(const std::string &key, int &value) const;  // true when present as int
    bool Get(const std::string &key, std::string &value) const;  // true when present as text
    void Set(const std::string &key, int value);
    void Set(const std::string &key, const std::string &value);
    bool Remove(const std::string &key);
    void Empty();
    int Count() const { return int(values_.size()); }
    // Writes the store to file, or reads it from file replacing the contents.
    // A damaged, truncated or foreign file gives false and leaves the store unchanged.
    bool Serialize(GFile &file, bool write);

private:
    std::map<std::string, std::variant<int, std::string>> values_;
};
