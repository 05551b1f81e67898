#pragma once
// A fresh application home for one test: makes a temporary folder, points
// base::AppHome at it and drops the shared UserDefaults and Keychain so they
// open files inside it. On destruction the shared instances are dropped again,
// AppHome goes back to its default root and the folder is removed.
//
//   class MyTest : public ::testing::Test {
//   protected:
//       TempHome home_;
//   };
#include <string>

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    // The root folder (what AppHome::root() now returns).
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
