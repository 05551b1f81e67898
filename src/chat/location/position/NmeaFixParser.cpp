/*
 * Uses QNmeaPositionInfoSource's protected per-sentence parser to merge a block of NMEA sentences
 * into one QGeoPositionInfo. The constructor gives it no device, so the object serves only as this
 * parser.
 */
#include "chat/location/position/NmeaFixParser.h"

#include <QGeoPositionInfo>

NmeaFixParser::NmeaFixParser(QObject* parent) : QNmeaPositionInfoSource(RealTimeMode, parent) {}

bool NmeaFixParser::readFix(const QByteArray& sentences, QGeoPositionInfo* fix) {
    QGeoPositionInfo merged;
    bool located = false;
    for (const QByteArray& line : sentences.split('\n')) {
        const QByteArray sentence = line.trimmed();
        // Blank lines and text outside sentences are skipped; only lines beginning with '$' reach
        // the parser.
        if (!sentence.startsWith('$')) continue;
        QGeoPositionInfo info;
        bool hasFix = false;
        if (!parsePosInfoFromNmeaData(sentence.constData(), static_cast<int>(sentence.size()), &info, &hasFix)) continue;
        // Only a sentence that reports a fix sets the coordinate, and a later one overwrites an
        // earlier one: for GGA then RMC, RMC's position wins.
        if (info.coordinate().isValid() && hasFix) {
            merged.setCoordinate(info.coordinate());
            located = true;
        }
        if (info.timestamp().isValid()) merged.setTimestamp(info.timestamp());
        // Course, speed and accuracy merge the same way: each is taken from the last sentence that
        // has it.
        for (auto attribute : {QGeoPositionInfo::Direction, QGeoPositionInfo::GroundSpeed,
                               QGeoPositionInfo::HorizontalAccuracy}) {
            if (info.hasAttribute(attribute)) merged.setAttribute(attribute, info.attribute(attribute));
        }
    }
    // fix may be null when only the answer is wanted; it is left untouched when no sentence
    // located.
    if (located && fix) *fix = merged;
    return located;
}
