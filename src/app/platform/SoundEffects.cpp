/*
 * Plays the toolkit's feedback sounds with Qt sound effects, one per file path, created on first
 * use and reused afterwards.
 */
#include "app/platform/SoundEffects.h"

#include "toolkit/platform/Feedback.h"

#include "base/Logger.h"

#include <QCoreApplication>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

void SoundEffects::install() { toolkit::Feedback::setSoundPlayer([](const QString& path) { play(path); }); }

void SoundEffects::play(const QString& path) {
    static QHash<QString, QSoundEffect*> loaded;
    // A new path inserts a null slot, which the reference lets the block below fill in place;
    // effects are parented to the application and never removed from the map.
    QSoundEffect*& effect = loaded[path];
    if (!effect) {
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(path));
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
            if (effect->status() == QSoundEffect::Error) BLOG(Warn, "a sound could not be played on this machine");
        });
    }
    // A sound still loading plays as soon as it has loaded.
    effect->play();
}
