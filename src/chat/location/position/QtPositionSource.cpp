/*
 * Turns Qt Positioning updates, or a replayed NMEA log read fix by fix, into PositionSource fixes
 * and failures; create() picks the log constructor when the settings name a log. Both paths end in
 * onPosition, which drops updates while not started and normalises the heading. Failures go
 * through failLater, which logs at once and reports on a zero-delay call tagged "failure", and
 * stopUpdates cancels that call. updating_ is the shared gate: startUpdates sets it, stopUpdates
 * clears it, and every queued failure checks it again.
 */
#include "chat/location/position/QtPositionSource.h"

#include "chat/location/platform/LocationSettings.h"
#include "chat/location/position/NmeaFixParser.h"
#include "chat/location/position/NmeaLogReplay.h"

#include "toolkit/core/DelayedCalls.h"

#include "base/Logger.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>

#include <cmath>

PositionSource* PositionSource::create(QObject* parent) {
    const std::string log = LocationSettings::nmeaLog();
    if (!log.empty()) return new QtPositionSource(QString::fromStdString(log), parent);
    return new QtPositionSource(parent);
}

QtPositionSource::QtPositionSource(QObject* parent) : PositionSource(parent) {
    // createDefaultSource may return null; the name and reason record that, and startUpdates later
    // reports the reason as a failure.
    source_ = QGeoPositionInfoSource::createDefaultSource(this);
    if (source_) {
        name_ = source_->sourceName();
    } else {
        name_ = "none";
        unavailable_ = "no position source on this system";
    }
    attach();
}

QtPositionSource::QtPositionSource(const QString& nmeaLogPath, QObject* parent) : PositionSource(parent) {
    name_ = "nmea:" + nmeaLogPath;
    replay_ = new NmeaLogReplay(this);
    QString error;
    // A log that cannot be loaded leaves both source_ and nmea_ null, so startUpdates takes the
    // no-source branch and reports the load error.
    if (!replay_->load(nmeaLogPath, &error)) {
        unavailable_ = error;
        return;
    }
    nmea_ = new NmeaFixParser(this);
    replay_->setHandler([this](const QByteArray& sentences) {
        QGeoPositionInfo fix;
        // Epochs without a located fix are dropped here; the rest still pass onPosition's
        // updating_ check.
        if (nmea_->readFix(sentences, &fix)) onPosition(fix);
    });
}

// Cancels queued failure reports so none runs on a destroyed object.
QtPositionSource::~QtPositionSource() { toolkit::DelayedCalls::cancelAll(this); }

void QtPositionSource::attach() {
    if (!source_) return;
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo& info) { onPosition(info); });
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error error) {
        if (error == QGeoPositionInfoSource::NoError || !updating_) return;
        failLater(QString("the position source %1 failed (error %2)").arg(name_).arg(static_cast<int>(error)));
    });
}

void QtPositionSource::startUpdates() {
    if (updating_) return;
    updating_ = true;
    // The replay is started but never stopped by stopUpdates; it keeps sending, and onPosition
    // discards its fixes while not updating.
    if (nmea_) {
        replay_->start();
        return;
    }
    if (!source_) {
        failLater(unavailable_);
        return;
    }
    source_->startUpdates();
    // A source that cannot start says so at once, without a signal.
    if (source_->error() != QGeoPositionInfoSource::NoError) {
        failLater(QString("the position source %1 cannot start (error %2)")
                      .arg(name_)
                      .arg(static_cast<int>(source_->error())));
    }
}

void QtPositionSource::stopUpdates() {
    if (!updating_) return;
    updating_ = false;
    // A failure queued but not yet delivered is dropped by the stop.
    toolkit::DelayedCalls::cancel(this, "failure");
    if (source_) source_->stopUpdates();
}

void QtPositionSource::onPosition(const QGeoPositionInfo& info) {
    if (!updating_ || !info.isValid() || !info.coordinate().isValid()) return;
    Fix fix;
    fix.coordinate = {info.coordinate().latitude(), info.coordinate().longitude()};
    if (info.hasAttribute(QGeoPositionInfo::Direction)) {
        const double heading = info.attribute(QGeoPositionInfo::Direction);
        // Adding 360 before fmod maps any heading in (-360, 360) into [0, 360): -90 becomes 270
        // and 360 becomes 0. A non-finite heading leaves -1 (none known).
        if (std::isfinite(heading)) fix.heading = std::fmod(heading + 360.0, 360.0);
    }
    reportFix(fix);
}

void QtPositionSource::failLater(const QString& reason) {
    BLOG(Warn, reason.toStdString());
    // Reported from the main queue, never from inside the caller's start.
    toolkit::DelayedCalls::after(
        this, 0,
        [this, reason] {
            // updating_ is read again when the call runs, not only when it was queued.
            if (updating_) reportFailure(reason);
        },
        "failure");
}
