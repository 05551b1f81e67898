/*
 * Every voice path is built from the "Voices" subfolder of the documents folder. Names that
 * PlainFileName rejects yield "", and the save, exists and delete calls given "" neither write,
 * test nor remove anything.
 */
#include "input/voice/PathManage.h"

#include "base/AppHome.h"
#include "base/AtomicFile.h"
#include "input/common/PlainFileName.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string PathManage::getCacheDirectory()
{
    const fs::path folder = fs::path(base::AppHome::documents()) / "Voices";
    // Errors land in ec and are not checked, so the folder path is returned even when the folder
    // could not be made.
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
    }
    return folder.string();
}

std::string PathManage::getPathByFileName(const std::string& name, const std::string& extension)
{
    if (!PlainFileName::isValid(name + "." + extension)) {
        return {};
    }
    return getCacheDirectory() + "/" + name + "." + extension;
}

std::string PathManage::getPathToSaveWithSaveData(const std::string& data, const std::string& name,
                                                  const std::string& extension)
{
    const std::string path = getPathByFileName(name, extension);
    if (!path.empty()) {
        base::AtomicFile::write(path, data, 0644);
    }
    return path;
}

bool PathManage::fileExistsAtPath(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool PathManage::deleteFileAtPath(const std::string& path)
{
    std::error_code ec;
    // fs::remove answers false for an item that is already missing, so a second delete of the same
    // path returns false.
    return !path.empty() && fs::remove(path, ec) && !ec;
}
