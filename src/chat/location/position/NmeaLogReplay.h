#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>

// An NMEA log played back as a receiver would send it: the sentences of one
// fix (one time of day) at a time, at the pace of the log's own times, on
// the project's clock; at the end it starts again from the top.
class NmeaLogReplay : public QObject {
    Q_OBJECT
public:
    using EpochHandler = std::function<void(const QByteArray& sentences)>;
    static constexpr double kFirstFixDelay = 1.0;

    explicit NmeaLogReplay(QObject* parent = nullptr);
    ~NmeaLogReplay() override;

    // Reads the log; false (with the reason) when it cannot be read or holds
    // no sentence.
    bool load(const QString& path, QString* error);
    // Each fix's sentences, "\r\n" after each.
    void setHandler(EpochHandler handler) { handler_ = std::move(handler); }
    // Starts sending, the first fix a second later; does nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }
    size_t fixCount() const { return static_cast<size_t>(fixes_.size()); }

private:
    struct Epoch {
        QByteArray sentences;
        double secondOfDay = -1;
    };
    void sendNext();

    QList<Epoch> fixes_;
    EpochHandler handler_;
    int next_ = 0;
    bool running_ = false;
};
