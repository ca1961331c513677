// The file and folder choosers.
#pragma once

#include <string>
#include <utility>
#include <vector>

class GView;

class GFileSelect
{
public:
    GFileSelect() = default;

    void Parent(GView *parent) { parent_ = parent; }
    // Preset (a file or folder to start from) and, after a choice, the result.
    void Name(const char *name) { name_ = name ? name : ""; }
    const char *Name() const { return name_.c_str(); }
    // A filter such as ("Images", "*.gif;*.png"); none means every file.
    void Type(const char *description, const char *pattern);

    // Each shows a modal chooser; false when the user cancelled.
    bool Open();        // an existing file
    bool Save();        // a file to write
    bool OpenFolder();  // an existing folder

private:
    enum class Mode { OPEN, SAVE, FOLDER };
    bool Choose(Mode mode);
    GView *parent_ = nullptr;
    std::string name_;
    std::vector<std::pair<std::string, std::string>> types_;
};
