#pragma once
#include <QString>

namespace toolkit {

// Where the application's shipped files are (the built-in emoticon pack,
// the sounds, a deployment's bundle files): relative to the program, so an
// installed copy finds its own wherever it was installed. In order:
//  1. the folder ZARVO_RESOURCES names (tests, the demonstration);
//  2. the data folder of an installed program, <program folder>/../share/zarvo
//     (the install layout's data folder beside its program folder);
//  3. in the build tree, the files made at build time, then the sources'.
// Artwork, the licence page and the code viewer's page are compiled in.
class ResourceFolder {
public:
    ResourceFolder() = delete;

    // The first of the folders above holding `relative` (a file or folder);
    // in the first folder when none holds it.
    static QString path(const QString& relative);
    // The installed program's data folder (exists or not).
    static QString installedRoot();
    // The folders in the order they are searched.
    static QStringList roots();
};

}  // namespace toolkit
