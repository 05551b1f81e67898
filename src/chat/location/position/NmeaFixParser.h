#pragma once
#include <QByteArray>
#include <QNmeaPositionInfoSource>

class QGeoPositionInfo;

// Qt's NMEA source as the reader of one fix: the sentences of one time of
// day (GGA, RMC, ...) read by Qt's own NMEA parsing and merged into one
// position with its course and speed. Reading a fix the moment it is fed,
// rather than through a device, keeps a replay on the project's clock.
class NmeaFixParser : public QNmeaPositionInfoSource {
    Q_OBJECT
public:
    explicit NmeaFixParser(QObject* parent = nullptr);

    // The fix the sentences describe; false when none of them had a position.
    bool readFix(const QByteArray& sentences, QGeoPositionInfo* fix);
};
