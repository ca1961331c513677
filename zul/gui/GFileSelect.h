// The file and folder choosers.
#pragma once

#include <functional>
#include <optional>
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

    enum class Mode { OPEN, SAVE, FOLDER };
    // What a chooser is given: the kind of choice and the preset; it gives
    // the chosen path, or none when the user cancelled.
    using Chooser = std::function<std::optional<std::string>(Mode mode, const std::string &preset)>;
    // Puts chooser in place of the modal dialog for every later choice, so a
    // test drives a page's chooser without depending on focus or timing; an
    // empty one brings the dialog back. The user interface thread only.
    static void ReplaceChooser(Chooser chooser);

private:
    bool Choose(Mode mode);
    GView *parent_ = nullptr;
    std::string name_;
    std::vector<std::pair<std::string, std::string>> types_;
};
