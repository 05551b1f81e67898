/*
 * Answers whether any desktop program claims a URL scheme by scanning the freedesktop files as
 * plain text. It checks, in order, the default and added associations in each mimeapps.list, each
 * application folder's mimeinfo.cache, and every .desktop entry beneath that folder. The scheme is
 * lower-cased into an x-scheme-handler type, the first match ends the search, and an unreadable or
 * missing file counts as no match.
 */
#include "toolkit/platform/SchemeHandlers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

namespace toolkit {

namespace {

// "key=value" lines of the named groups of a desktop or mimeapps file.
bool groupNames(const QString& path, const QStringList& groups, const QString& key, const QString& type,
                bool keyIsType) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&file);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith('[')) {
            // A group header switches whether the following lines are read; only lines under the
            // named groups count.
            inGroup = groups.contains(line.mid(1, line.size() - 2));
            continue;
        }
        if (!inGroup) continue;
        const int equals = line.indexOf('=');
        // Lines with nothing before '=' are skipped, which covers blank lines, comments and stray
        // text.
        if (equals <= 0) continue;
        const QString name = line.left(equals).trimmed();
        const QStringList values = line.mid(equals + 1).split(';', Qt::SkipEmptyParts);
        // With keyIsType, the type itself is the key, as in mimeapps and the cache
        // (x-scheme-handler/tel=app.desktop), and any value means a handler. Otherwise the named
        // key's semicolon list must contain the type, as a desktop entry's MimeType line does.
        if (keyIsType) {
            if (name == type && !values.isEmpty()) return true;
        } else if (name == key && values.contains(type)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool SchemeHandlers::hasHandler(const QString& scheme, const QStringList& applicationFolders,
                                const QStringList& mimeAppsFiles) {
    const QString type = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    for (const QString& file : mimeAppsFiles)
        if (groupNames(file, {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}, {}, type, true))
            return true;
    for (const QString& folder : applicationFolders) {
        if (groupNames(folder + QStringLiteral("/mimeinfo.cache"), {QStringLiteral("MIME Cache")}, {}, type, true)) return true;
        QDirIterator entries(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext())
            if (groupNames(entries.next(), {QStringLiteral("Desktop Entry")}, QStringLiteral("MimeType"), type, false))
                return true;
    }
    return false;
}

bool SchemeHandlers::hasHandler(const QString& scheme) {
    QStringList mimeApps;
    // mimeapps.list is looked for in each config folder and also in each applications folder.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        mimeApps << folder + QStringLiteral("/mimeapps.list");
    const QStringList applications = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : applications) mimeApps << folder + QStringLiteral("/mimeapps.list");
    return hasHandler(scheme, applications, mimeApps);
}

}  // namespace toolkit
