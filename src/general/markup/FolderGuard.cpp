/*
 * Checks file paths against folders by comparing their resolved absolute paths as text, and vets
 * single names before they are used to build a path.
 */
#include "general/markup/FolderGuard.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The path with links resolved as far as it exists.
QString resolved(const QString& path)
{
    QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) {
        return canonical;
    }
    // Not there (yet): resolve the folder it would be in.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!parent.isEmpty()) {
        return QDir::cleanPath(parent + QLatin1Char('/') + info.fileName());
    }
    // When neither the path nor its folder exists, only "." and ".." in the absolute path are
    // cleaned, and no links are resolved.
    return QDir::cleanPath(info.absoluteFilePath());
}

}  // namespace

bool FolderGuard::isInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty() || QDir::isRelativePath(path) || QDir::isRelativePath(folder)) {
        return false;
    }
    if (path.contains(QChar(0))) {
        return false;
    }
    QString root = resolved(folder);
    // The trailing '/' keeps a sibling such as "/data/emoticons/x" from passing for the folder
    // "/data/emo". It also makes the folder itself count as outside.
    if (!root.endsWith(QLatin1Char('/'))) {
        root += QLatin1Char('/');
    }
    return resolved(path).startsWith(root);
}

bool FolderGuard::isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}
