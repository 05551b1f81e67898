#pragma once
#include "im/contacts/ZarvoDatasourceItem.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

// Builds the shared organisation tree (ZarvoContactDatasourceManager) for
// the screens that show it: on a background queue, when the tree is still
// empty or was built for another user than the one signed in now; then the
// screen's reload runs on the main queue (also when the tree was already
// built). The users of the tree get search entries of their names' pinyin
// and initials, so the user search finds them by either; a build counts as
// finished only once those are stored. Any thread.
class ContactTreeLoader {
public:
    ContactTreeLoader() = delete;

    // `reload` runs on the main queue after a build, while `receiver` lives.
    static void load(QObject* receiver, std::function<void()> reload);
    // The shared tree's rows, empty while a build is running (its reload
    // follows): a screen opening never shows people its search cannot find.
    static std::vector<ZarvoDatasourceItemPtr> rows();
    // The user the tree was last built for ("" before the first build).
    static std::string builtFor();
    // Forgets the build (a test's fresh start).
    static void reset();

    // "zhangwei" and "zw" for "张伟": the pinyin of a name and its initials.
    static std::string initialsOf(const std::string& name);
};
