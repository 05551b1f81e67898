#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <cstddef>

// An NMEA log played back as a receiver would send it: the sentences of one
// fix (one time of day) at a time, at the pace of the log's own times, on
// the project's clock; at the end it starts again from the top. Qt's NMEA
// source reads it as a live device and does the parsing.
class NmeaLogReplay : public QIODevice {
    Q_OBJECT
public:
    explicit NmeaLogReplay(QObject* parent = nullptr);
    ~NmeaLogReplay() override;

    // Reads the log; false (with the reason) when it cannot be read or holds
    // no sentence.
    bool load(const QString& path, QString* error);
    // Starts sending, the first fix at once; does nothing while running.
    void start();
    void stop();
    bool isRunning() const { return running_; }
    size_t fixCount() const { return static_cast<size_t>(fixes_.size()); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool canReadLine() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Epoch {
        QByteArray sentences;
        double secondOfDay = -1;
    };
    void sendNext();

    QList<Epoch> fixes_;
    QByteArray pending_;
    int next_ = 0;
    bool running_ = false;
};
