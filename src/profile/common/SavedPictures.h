#pragma once
#include <QImage>
#include <QString>

// Where the platform's "save picture" action puts pictures: the desktop's
// pictures folder, under "Zarvo-<kind>-<time>.png" (a number added when the
// name is taken). Tests point it at a folder of their own.
class SavedPictures {
public:
    SavedPictures() = delete;

    static QString folder();
    // An empty folder goes back to the desktop's pictures folder.
    static void setFolder(const QString& folder);
    // The saved file's path; empty when it could not be written.
    static QString save(const QImage& image, const QString& kind);
};
