#pragma once
#include <QImage>

#include <string>

// File kinds by name extension (compared in lower case) and their icons, for
// the file cell, the code snippet cell and the file preview.
class FileIconTools {
public:
    enum Kind : int {
        kUnknown = 0,
        kAudio = 1,
        kVideo = 2,
        kArchive = 3,
        kWebPage = 4,
        kWord = 5,
        kSpreadsheet = 6,
        kPresentation = 7,
        kPdf = 8,
        kImage = 9,
        kText = 10,
    };

    FileIconTools() = delete;

    static int getFileTypeByFileExtension(const std::string& extension);
    // The kind's icon; audio draws the play mark over the centre of its card.
    static QImage getFileIconWihtExtension(const std::string& extension);
    // The extension of a file name (after its last dot), empty without one.
    static std::string extensionOf(const std::string& fileName);
};
