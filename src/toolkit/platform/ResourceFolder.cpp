/*
 * Builds the ordered search list of data folders: an environment override, the installed data
 * folder relative to the program, then any build-time folders that were compiled in. path returns
 * the first folder that holds the asked-for entry.
 */
#include "toolkit/platform/ResourceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifndef ZARVO_DATA_FROM_PROGRAM
#define ZARVO_DATA_FROM_PROGRAM "../share/zarvo"
#endif
#ifndef ZARVO_BUILD_RESOURCES
#define ZARVO_BUILD_RESOURCES ""
#endif
#ifndef ZARVO_SOURCE_RESOURCES
#define ZARVO_SOURCE_RESOURCES ""
#endif

namespace toolkit {

QString ResourceFolder::installedRoot() {
    const QString program =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // Before an application object exists, the working directory stands in for the program folder.
    // For example, /opt/app/bin plus ../share/x cleans to /opt/app/share/x.
    return QDir::cleanPath(program + QStringLiteral("/") + QStringLiteral(ZARVO_DATA_FROM_PROGRAM));
}

QStringList ResourceFolder::roots() {
    QStringList out;
    const QString env = qEnvironmentVariable("ZARVO_RESOURCES");
    if (!env.isEmpty()) out << env;
    out << installedRoot();
    // Folders left empty at build time are skipped.
    for (const char* folder : {ZARVO_BUILD_RESOURCES, ZARVO_SOURCE_RESOURCES})
        if (*folder) out << QString::fromUtf8(folder);
    return out;
}

QString ResourceFolder::path(const QString& relative) {
    const QStringList all = roots();
    for (const QString& root : all) {
        const QString candidate = root + QStringLiteral("/") + relative;
        if (QFileInfo::exists(candidate)) return candidate;
    }
    // Nothing holds it: the first place it is looked for.
    return all.front() + QStringLiteral("/") + relative;
}

}  // namespace toolkit
