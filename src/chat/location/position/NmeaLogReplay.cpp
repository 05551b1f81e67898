#include "chat/location/position/NmeaLogReplay.h"

#include "toolkit/core/DelayedCalls.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr const char* kReplayKey = "nmea-replay";

// The time of day of a sentence that carries one (GGA, RMC, GLL...), or -1.
double nmeaSecondOfDay(const QByteArray& sentence) {
    const QList<QByteArray> fields = sentence.split(',');
    if (fields.size() < 2) return -1;
    const QByteArray kind = fields[0].right(3);
    QByteArray time;
    if (kind == "GGA" || kind == "RMC" || kind == "ZDA") {
        time = fields[1];
    } else if (kind == "GLL" && fields.size() > 5) {
        time = fields[5];
    }
    if (time.size() < 6) return -1;
    bool ok = false;
    const int h = time.left(2).toInt(&ok);
    if (!ok) return -1;
    const int m = time.mid(2, 2).toInt(&ok);
    if (!ok) return -1;
    const double s = time.mid(4).toDouble(&ok);
    if (!ok) return -1;
    return h * 3600 + m * 60 + s;
}

}  // namespace

NmeaLogReplay::NmeaLogReplay(QObject* parent) : QObject(parent) {}

NmeaLogReplay::~NmeaLogReplay() { toolkit::DelayedCalls::cancelAll(this); }

bool NmeaLogReplay::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QString("cannot read the NMEA log %1: %2").arg(path, file.errorString());
        return false;
    }
    fixes_.clear();
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (!line.startsWith('$')) continue;
        const double second = nmeaSecondOfDay(line);
        if (fixes_.isEmpty() || (second >= 0 && second != fixes_.back().secondOfDay)) {
            fixes_.append(Epoch{QByteArray(), second});
        }
        fixes_.back().sentences += line + "\r\n";
    }
    next_ = 0;
    if (fixes_.isEmpty()) {
        if (error) *error = QString("the NMEA log %1 holds no sentence").arg(path);
        return false;
    }
    return true;
}

void NmeaLogReplay::start() {
    if (running_ || fixes_.isEmpty()) return;
    running_ = true;
    // A receiver's first fix comes a second after it starts, never inside
    // the start itself.
    toolkit::DelayedCalls::after(this, kFirstFixDelay, [this] { sendNext(); }, kReplayKey);
}

void NmeaLogReplay::stop() {
    running_ = false;
    toolkit::DelayedCalls::cancel(this, kReplayKey);
}

void NmeaLogReplay::sendNext() {
    if (!running_ || fixes_.isEmpty()) return;
    if (next_ >= fixes_.size()) next_ = 0;
    const Epoch& epoch = fixes_[next_];
    ++next_;
    // The pause until the next fix is the log's own, one second when the
    // log does not tell (or starts again from the top).
    double pause = 1.0;
    if (next_ < fixes_.size() && epoch.secondOfDay >= 0 && fixes_[next_].secondOfDay > epoch.secondOfDay) {
        pause = std::min(10.0, fixes_[next_].secondOfDay - epoch.secondOfDay);
    }
    toolkit::DelayedCalls::after(this, pause, [this] { sendNext(); }, kReplayKey);
    if (handler_) handler_(epoch.sentences);
}
