#pragma once
#include "chat/location/position/PositionSource.h"

#include <QPointer>

class QGeoPositionInfo;
class QGeoPositionInfoSource;
class NmeaLogReplay;

// A position source on Qt Positioning: the system's default source, or Qt's
// NMEA source reading an NMEA log replay. A replay keeps running once
// started (a receiver does not stop when nobody listens); fixes reach the
// handler only between start and stop. No source at all, or one that
// fails, is reported as a failure.
class QtPositionSource : public PositionSource {
    Q_OBJECT
public:
    // The system's source.
    explicit QtPositionSource(QObject* parent = nullptr);
    // Qt's NMEA source over a replay of the log at `nmeaLogPath`.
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
    QString name_;
    QString unavailable_;  // why there is no source, when there is none
    bool updating_ = false;
    bool started_ = false;
};
