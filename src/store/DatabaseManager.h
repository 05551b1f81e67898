#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

class DatabaseOperator;

// The process-wide map from database file path to its operator.
class DatabaseManager {
public:
    static DatabaseManager& sharedInstance();

    // Opens the file unless it is open already; true when it is open after.
    static bool OpenByFullPath(const std::string& path);
    // The path's operator, or nullptr when the path is not open.
    static std::shared_ptr<DatabaseOperator> GetInstance(const std::string& path);
    // Closes the path's database and forgets it; true when not open.
    static bool CloseByFullPath(const std::string& path);

    std::shared_ptr<DatabaseOperator> GetInstanceByFilename(const std::string& path);

private:
    DatabaseManager() = default;

    std::mutex openCloseMutex_;  // one open or close at a time
    std::mutex mapMutex_;
    std::map<std::string, std::shared_ptr<DatabaseOperator>> mapping_;
};
