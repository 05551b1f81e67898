#pragma once
#include <QString>
#include <QStringList>

namespace toolkit {

// Whether the desktop has a program for links of a URL scheme ("tel",
// "mailto"): an application entry that declares "x-scheme-handler/<scheme>"
// among its types, or a default or added association of that type, in the
// folders the desktop's standards name (XDG_DATA_HOME, XDG_DATA_DIRS,
// XDG_CONFIG_HOME, XDG_CONFIG_DIRS).
class SchemeHandlers {
public:
    SchemeHandlers() = delete;

    static bool hasHandler(const QString& scheme);
    // The same over given application folders and mimeapps.list files.
    static bool hasHandler(const QString& scheme, const QStringList& applicationFolders, const QStringList& mimeAppsFiles);
};

}  // namespace toolkit
