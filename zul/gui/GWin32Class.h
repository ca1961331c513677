// A named window class: the icon that the windows created with its name get.
#pragma once

#include <string>

#include <QIcon>

class GWin32Class
{
public:
    explicit GWin32Class(const char *name = nullptr);
    ~GWin32Class();
    GWin32Class(const GWin32Class &) = delete;
    GWin32Class &operator=(const GWin32Class &) = delete;

    QIcon Icon;  // set before Create; windows of the class show it

    // Registers the class under name (the name given at construction when null).
    bool Create(const char *name = nullptr);
    const char *Name() const { return name_.c_str(); }
    // The registered class of that name, or null.
    static GWin32Class *Find(const char *name);

private:
    std::string name_;
    bool registered_ = false;
};
