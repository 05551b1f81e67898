#include "MediaSamples.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace media_samples {

std::string folder() {
    static const std::string path = [] {
        const std::string p = std::filesystem::temp_directory_path().string() + "/zarvo-media-samples-" +
                              std::to_string(::getpid());
        std::filesystem::create_directories(p);
        return p;
    }();
    return path;
}

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string clip(int seconds, int w, int h, int rotate) {
    const std::string path = folder() + "/clip-" + std::to_string(seconds) + "s-" + std::to_string(w) + "x" +
                             std::to_string(h) + "-r" + std::to_string(rotate) + ".mp4";
    if (std::filesystem::exists(path)) return path;
    const std::string made = path + ".tmp.mp4";
    std::string cmd = "ffmpeg -nostdin -y -f lavfi -i testsrc2=size=" + std::to_string(w) + "x" + std::to_string(h) +
                      ":rate=10 -f lavfi -i sine=frequency=440:sample_rate=22050 -t " + std::to_string(seconds) +
                      " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 32k " + made;
    if (!run(cmd)) return {};
    if (rotate) {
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
    image.fill(QColor(70, 130, 180));
    QPainter painter(&image);
    // A red block in the top-left corner shows which way is up.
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
        const int length = exif.size() + 2;
        app1 += char(length >> 8), app1 += char(length & 0xff);
        app1 += exif;
        bytes.insert(2, app1);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    return path;
}

}  // namespace media_samples
