/*
 * Keeps one operator per open database path in a single process-wide instance. openCloseMutex_
 * lets only one open or close run at a time, so two opens of the same path cannot both create a
 * connection. mapMutex_ guards only the map, so look-ups through GetInstance do not wait behind a
 * slow open.
 */
#include "store/DatabaseManager.h"

#include "store/Database.h"
#include "store/DatabaseOperator.h"

DatabaseManager& DatabaseManager::sharedInstance() {
    static DatabaseManager* instance = new DatabaseManager();  // lives for the process
    return *instance;
}

std::shared_ptr<DatabaseOperator> DatabaseManager::GetInstanceByFilename(const std::string& path) {
    std::lock_guard<std::mutex> lock(mapMutex_);
    auto it = mapping_.find(path);
    return it == mapping_.end() ? nullptr : it->second;
}

std::shared_ptr<DatabaseOperator> DatabaseManager::GetInstance(const std::string& path) {
    return sharedInstance().GetInstanceByFilename(path);
}

bool DatabaseManager::OpenByFullPath(const std::string& path) {
    auto& self = sharedInstance();
    std::lock_guard<std::mutex> guard(self.openCloseMutex_);
    // GetInstanceByFilename locks mapMutex_ itself, so it must run before mapMutex_ is taken
    // below; the mutex is not recursive.
    if (self.GetInstanceByFilename(path)) return true;
    auto database = std::make_shared<Database>();
    auto op = std::make_shared<DatabaseOperator>(database);
    // On a failed open nothing is stored, so a later call tries again.
    if (!database->open(path, false)) return false;
    std::lock_guard<std::mutex> lock(self.mapMutex_);
    self.mapping_[path] = op;
    return true;
}

bool DatabaseManager::CloseByFullPath(const std::string& path) {
    auto& self = sharedInstance();
    std::lock_guard<std::mutex> guard(self.openCloseMutex_);
    auto op = self.GetInstanceByFilename(path);
    if (!op) return true;
    // The entry is erased even when close reports false (cursors still open), so the manager
    // forgets the path and the next open builds a new connection.
    bool closed = op->database()->close();
    {
        std::lock_guard<std::mutex> lock(self.mapMutex_);
        self.mapping_.erase(path);
    }
    return closed;
}
