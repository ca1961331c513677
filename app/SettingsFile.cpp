/*
 * Picks the place of the settings file and moves an ObjProperties store to and from it. The folder
 * is chosen by testing access, without creating anything; a missing folder is made only on saving.
 */
#include "app/SettingsFile.h"

#include "zul/core/FileAccess.h"
#include "zul/core/GFile.h"
#include "zul/core/ObjProperties.h"
#include "zul/core/UserFile.h"
#include "zul/core/ZulPaths.h"

#include <QStandardPaths>

#include <filesystem>
#include <unistd.h>

namespace {

const char *const FileName = "tarvel.r";

bool IsWritableFolder(const std::string &folder)
{
    // Creating a file in a folder needs both write and search permission.
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string ChooseSettingsFilePath(const std::string &exeFolder, const std::string &configFolder)
{
    if (IsWritableFolder(exeFolder))
        return WithSlash(exeFolder) + FileName;
    return WithSlash(configFolder) + "tarvel/" + FileName;
}

std::string SettingsFilePath()
{
    return ChooseSettingsFilePath(
        ZulGetExePath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString());
}

bool LoadSettings(const std::string &path, ObjProperties &store)
{
    GFile file;
    return file.Open(path, O_READ) && store.Serialize(file, false);
}

bool SaveSettings(const std::string &path, ObjProperties &store)
{
    // A failure here is not reported by itself: without the folder, the write below fails and
    // gives false.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    return WriteUserFile(path, [&store](int fd) {
               GFile file;
               if (!file.OpenDescriptor(fd, O_WRITE))
                   return false;
               bool written = store.Serialize(file, true);
               // Close comes first so that it runs even after a failed Serialize, and its own
               // failure also counts as a failed write.
               return file.Close() && written;
           }) == 0;
}
