// The web views' one profile keeps its lasting cookies on disk, in a folder
// of the user's data that only the user may enter.
#include "AppTestSupport.h"

#include "app/web/WebEngine.h"

#include "base/AppHome.h"

#include <QWebEngineProfile>

#include <sys/stat.h>

namespace {

class WebProfileTest : public apptest::AppScreenTest {};

TEST_F(WebProfileTest, LastingCookiesAreKeptInAPrivateFolderOfTheUsersData) {
    QWebEngineProfile* profile = WebEngine::profile();
    EXPECT_FALSE(profile->isOffTheRecord());
    const QString folder = profile->persistentStoragePath();
    EXPECT_TRUE(folder.startsWith(QString::fromStdString(base::AppHome::library()))) << folder.toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(profile->persistentCookiesPolicy(), QWebEngineProfile::AllowPersistentCookies);

    // (When the engine writes its cookie database is its own affair: it
    // writes lazily, so the test checks where and how, not when.)
}

}  // namespace
