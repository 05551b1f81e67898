#pragma once
#include "chat/location/geo/LocationCoordinate2D.h"

#include <QObject>
#include <QString>

#include <functional>

// Where the device's position comes from (the location manager of the
// screens): fixes with the course over ground as the true heading, or the
// news that no position can be had. Made by create() from the settings:
// an NMEA log replayed by Qt's NMEA source when one is set, else the
// system's source (geoclue through Qt Positioning). Main thread.
class PositionSource : public QObject {
    Q_OBJECT
public:
    struct Fix {
        LocationCoordinate2D coordinate;
        // True heading in degrees clockwise from north; negative: none known.
        double heading = -1;
    };
    using FixHandler = std::function<void(const Fix& fix)>;
    using FailureHandler = std::function<void(const QString& reason)>;

    explicit PositionSource(QObject* parent = nullptr) : QObject(parent) {}

    // The source the settings name, owned by `parent`.
    static PositionSource* create(QObject* parent);

    void setHandlers(FixHandler onFix, FailureHandler onFailure) {
        onFix_ = std::move(onFix);
        onFailure_ = std::move(onFailure);
    }
    // Fixes are reported between start and stop.
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    virtual bool isUpdating() const = 0;
    // What the source is, for the log.
    virtual QString sourceName() const = 0;

protected:
    void reportFix(const Fix& fix) {
        if (onFix_) onFix_(fix);
    }
    void reportFailure(const QString& reason) {
        if (onFailure_) onFailure_(reason);
    }

private:
    FixHandler onFix_;
    FailureHandler onFailure_;
};
