/*
 * Gives each benchmark run a new application home. The constructor makes a unique directory under
 * /tmp from the prefix, points AppHome at it, and resets the shared UserDefaults and Keychain. The
 * destructor resets them again, clears the root and deletes the whole tree. Copying is deleted, so
 * one object owns the directory's removal.
 */
#pragma once
#include "base/AppHome.h"
#include "base/Keychain.h"
#include "base/UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A fresh application home under /tmp for one benchmark run, removed
// afterwards.
class BenchHome {
public:
    explicit BenchHome(const std::string& prefix = "zarvo-imbench") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        root_ = ::mkdtemp(buffer.data());
        base::AppHome::setRoot(root_);
        base::UserDefaults::resetStandard();
        base::Keychain::resetShared();
    }
    ~BenchHome() {
        base::UserDefaults::resetStandard();
        base::Keychain::resetShared();
        base::AppHome::setRoot("");
        std::filesystem::remove_all(root_);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
    const std::string& root() const { return root_; }

private:
    std::string root_;
};
