/*
 * Loads Qt's own translation file for the fixed language into a single process-wide translator and
 * installs it into the application. The static slot keeps the translator alive while it is
 * installed, and uninstall removes it and destroys it.
 */
#include "toolkit/platform/QtTranslations.h"

#include "base/Logger.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace toolkit {
namespace {
std::unique_ptr<QTranslator>& current() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
}  // namespace

bool QtTranslations::install(const QString& folder) {
    if (current()) return true;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    const QString name = QStringLiteral("qtbase_") + QString::fromLatin1(kLanguage);
    if (!translator->load(name, from)) {
        BLOG(Warn, "Qt's own texts stay English: no " << name.toStdString() << ".qm in " << from.toStdString());
        return false;
    }
    // The translator is kept only once Qt has accepted it, so installed() reports only a
    // translator in use. On failure it is destroyed here.
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    current() = std::move(translator);
    return true;
}

void QtTranslations::uninstall() {
    if (!current()) return;
    QCoreApplication::removeTranslator(current().get());
    current().reset();
}

bool QtTranslations::installed() { return current() != nullptr; }

}  // namespace toolkit
