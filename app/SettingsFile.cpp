#include "app/SettingsFile.h"

#include "zul/core/GFile.h"
#include "zul/core/ObjProperties.h"
#include "zul/core/ZulPaths.h"

#include <QStandardPaths>

#include <atomic>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const FileName = "tarvel.r";

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsWritableFolder(const std::string &folder)
{
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

// A name beside target that no other writer in this or another process uses.
std::string TemporaryNameFor(const std::string &target)
{
    static std::atomic<unsigned> counter{0};
    return target + ".new-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Serialises store into the already created file at path, then forces it to disk.
bool WriteAndFlush(int fd, const std::string &path, ObjProperties &store)
{
    GFile file;
    if (!file.Open(path, O_WRITE))
        return false;
    bool written = store.Serialize(file, true);
    written = file.Close() && written;
    return written && fsync(fd) == 0;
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
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    const std::string temporary = TemporaryNameFor(path);
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat old;
    bool saved = (stat(path.c_str(), &old) != 0 || fchmod(fd, old.st_mode & 07777) == 0) &&
                 WriteAndFlush(fd, temporary, store);
    saved = close(fd) == 0 && saved;
    saved = saved && rename(temporary.c_str(), path.c_str()) == 0;
    if (!saved)
        unlink(temporary.c_str());
    return saved;
}
