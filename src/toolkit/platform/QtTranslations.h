#pragma once
#include <QString>

class QTranslator;

namespace toolkit {

// Qt's own texts (the standard right-click menu of text fields: undo, cut,
// copy, paste, select all; the standard dialogs' buttons) in the language
// the application's screens are written in, Simplified Chinese, from the
// translations Qt installs beside itself. Without them installed Qt's texts
// stay English and a warning is logged. GUI thread only.
class QtTranslations {
public:
    static constexpr const char* kLanguage = "zh_CN";

    // Loads "qtbase_<kLanguage>" from `folder` (empty: Qt's translations
    // folder) into the application. True when it is in use; a second call
    // while installed changes nothing.
    static bool install(const QString& folder = QString());
    // Takes them out again (Qt's texts are English once more).
    static void uninstall();
    static bool installed();
};

}  // namespace toolkit
