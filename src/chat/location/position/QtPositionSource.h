#pragma once
#include "chat/location/position/PositionSource.h"

#include <QPointer>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class NmeaFixParser;
class NmeaLogReplay;

// A position source on Qt Positioning: the system's default source, or an
// NMEA log replayed on the project's clock and read fix by fix with Qt's
// NMEA source. A replay keeps running once started (a receiver does not
// stop when nobody listens); fixes reach the handler only between start and
// stop. No source at all, or one that fails, is reported as a failure.
class QtPositionSource : public PositionSource {
    Q_OBJECT
public:
    // The system's source.
    explicit QtPositionSource(QObject* parent = nullptr);
    // A replay of the NMEA log at `nmeaLogPath`.
    QtPositionSource(const QString& nmeaLogPath, QObject* parent);
    ~QtPositionSource() override;

    void startUpdates() override;
    void stopUpdates() override;
    bool isUpdating() const override { return updating_; }
    QString sourceName() const override { return name_; }

private:
    void attach();
    void onPosition(const QGeoPositionInfo& info);
    void failLater(const QString& reason);

    QPointer<QGeoPositionInfoSource> source_;
    NmeaLogReplay* replay_ = nullptr;
    NmeaFixParser* nmea_ = nullptr;
    QString name_;
    QString unavailable_;  // why there is no source, when there is none
    bool updating_ = false;
};
