#pragma once
#include <QString>

// Texts of the application's string table that the media screens show, with
// the wording used while the table has none for a key.
class MediaTexts {
public:
    static QString text(const char* key);
};
