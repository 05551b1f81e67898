/*
 * Truncates fractions before splitting into minutes and seconds, so 59.9 s reads 00:59.
 */
#include "media/players/PlayerTimeText.h"

QString PlayerTimeText::text(double seconds) {
    const int s = static_cast<int>(seconds);
    return QString::asprintf("%02d:%02d", s / 60, s % 60);
}
