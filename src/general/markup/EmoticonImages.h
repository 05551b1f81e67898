#pragma once
#include <QImage>
#include <QString>

// Emoticon pictures read from their files once and kept, as the platform's
// named-image loader does: a file named "x@2x.png" is at scale 2.
class EmoticonImages {
public:
    EmoticonImages() = delete;

    // Null when the file does not decode.
    static QImage imageAtPath(const QString& path);
    static void clear();
};
