/*
 * Makes media files for the tests on demand and keeps them in one folder per test process.
 * folder() creates that folder once, under the system temp directory with the process id in its
 * name, and hands it to qttest::removeAtEndOfRun. clip() and tone() build their files by running
 * ffmpeg through run(), and return the existing path when a file of that name is already there.
 * jpeg() draws a picture with QPainter and writes it with QImageWriter; for any orientation other
 * than 1 it then splices an EXIF segment into the written bytes. clip, tone and jpeg return an
 * empty string when ffmpeg or the image writer fails.
 */
#include "MediaSamples.h"

#include "qtsupport/EndOfRun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <unistd.h>

namespace media_samples {

std::string folder() {
    // The static is initialised on the first call only, so every later call in the process returns
    // the same path; the process id keeps two test processes running at once apart.
    static const std::string path = [] {
        const std::string p = std::filesystem::temp_directory_path().string() + "/zarvo-media-samples-" +
                              std::to_string(::getpid());
        std::filesystem::create_directories(p);
        qttest::removeAtEndOfRun(p);
        return p;
    }();
    return path;
}

// The command's output goes to /dev/null, so a failing ffmpeg shows only as a false result.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The name holds every argument, e.g. clip(2, 640, 480) is clip-2s-640x480-r0.mp4, so each set of
// arguments is made once and afterwards found by the exists check.
std::string clip(int seconds, int w, int h, int rotate) {
    const std::string path = folder() + "/clip-" + std::to_string(seconds) + "s-" + std::to_string(w) + "x" +
                             std::to_string(h) + "-r" + std::to_string(rotate) + ".mp4";
    if (std::filesystem::exists(path)) return path;
    // ffmpeg writes to a temporary name first and only a finished file reaches path, so a
    // half-written file is never taken for a cached one.
    const std::string made = path + ".tmp.mp4";
    std::string cmd = "ffmpeg -nostdin -y -f lavfi -i testsrc2=size=" + std::to_string(w) + "x" + std::to_string(h) +
                      ":rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 -t " + std::to_string(seconds) +
                      " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k " + made;
    if (!run(cmd)) return {};
    if (rotate) {
        // Rotation is a second pass that copies the streams unchanged and only adds the rotate tag
        // to the first video stream.
        if (!run("ffmpeg -nostdin -y -i " + made + " -c copy -metadata:s:v:0 rotate=" + std::to_string(rotate) +
                 " " + path))
            return {};
        std::filesystem::remove(made);
    } else {
        std::filesystem::rename(made, path);
    }
    return path;
}

std::string tone(int seconds) {
    const std::string path = folder() + "/tone-" + std::to_string(seconds) + "s.m4a";
    if (std::filesystem::exists(path)) return path;
    if (!run("ffmpeg -nostdin -y -f lavfi -i sine=frequency=330:sample_rate=22050 -t " + std::to_string(seconds) +
             " -c:a aac -b:a 32k " + path))
        return {};
    return path;
}

std::string jpeg(const std::string& path, int w, int h, int exifOrientation) {
    QImage image(w, h, QImage::Format_RGB32);
    // A small landscape whose colours follow the file's name, so pictures
    // tell apart in screenshots; a red block in the top-left corner shows
    // which way is up.
    const int hue = static_cast<int>(std::hash<std::string>{}(path) % 360);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor::fromHsv(hue, 120, 235));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 60, 255));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv((hue + 180) % 360, 170, 150));
    QPolygonF hills;
    hills << QPointF(0, h) << QPointF(0, h * 0.7) << QPointF(w * 0.35, h * 0.45) << QPointF(w * 0.6, h * 0.65)
          << QPointF(w * 0.8, h * 0.5) << QPointF(w, h * 0.68) << QPointF(w, h);
    painter.drawPolygon(hills);
    painter.setBrush(QColor(255, 215, 80));
    painter.drawEllipse(QPointF(w * 0.75, h * 0.25), std::min(w, h) * 0.1, std::min(w, h) * 0.1);
    painter.fillRect(QRect(0, 0, std::max(1, w / 4), std::max(1, h / 4)), Qt::red);
    painter.end();
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    writer.setQuality(85);
    if (exifOrientation != 1) {
        // Qt writes no EXIF orientation; the bitmap is stored as the tag asks
        // to turn it, and the tag is set with exiftool-free bytes below.
        writer.setTransformation(QImageIOHandler::TransformationNone);
    }
    if (!writer.write(image)) return {};
    if (exifOrientation != 1) {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        file.close();
        // An APP1 segment with one IFD entry: Orientation (0x0112), SHORT, 1.
        QByteArray exif("Exif\0\0", 6);
        exif += QByteArray("MM\0\x2a\0\0\0\x08", 8);
        exif += QByteArray("\0\x01", 2);
        exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);
        exif += char(0), exif += char(exifOrientation), exif += QByteArray("\0\0", 2);
        exif += QByteArray("\0\0\0\0", 4);
        QByteArray app1("\xff\xe1", 2);
        // The length counts the EXIF bytes plus its own two bytes: 32 + 2 = 34, written high byte
        // first.
        const int length = exif.size() + 2;
        app1 += char(length >> 8), app1 += char(length & 0xff);
        app1 += exif;
        // Offset 2 is right after the JPEG start-of-image marker, so this segment becomes the
        // file's first.
        bytes.insert(2, app1);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    return path;
}

}  // namespace media_samples
