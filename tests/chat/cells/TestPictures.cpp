#include "chat/cells/TestPictures.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <vector>

namespace celltest {

std::string picture(const char* format, QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(0, 0, size.width(), size.height());
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes.toStdString();
}

namespace {

// Codes of three bits: a clear code after every two pixels keeps the table
// from growing, so every code stays three bits wide.
std::string gifImageData(int colourIndex, int pixels) {
    std::vector<int> codes;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0) codes.push_back(4);  // clear
        codes.push_back(colourIndex);
    }
    codes.push_back(5);  // end
    std::string packed;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        count += 3;
        while (count >= 8) {
            packed += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed += static_cast<char>(bits & 0xFF);
    std::string data(1, '\x02');  // minimum code size
    for (size_t i = 0; i < packed.size(); i += 255) {
        const std::string block = packed.substr(i, 255);
        data += static_cast<char>(block.size());
        data += block;
    }
    data += '\0';
    return data;
}

}  // namespace

std::string animatedGif() {
    std::string gif = "GIF89a";
    gif += std::string("\x04\x00\x04\x00\x81\x00\x00", 7);  // 4 x 4, global table of 4 colours
    gif += std::string("\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00", 12);
    gif += std::string("\x21\xFF\x0B" "NETSCAPE2.0" "\x03\x01\x00\x00\x00", 19);  // loop forever
    for (int colour : {0, 1}) {
        gif += std::string("\x21\xF9\x04\x00\x14\x00\x00\x00", 8);       // 0.2 s
        gif += std::string("\x2C\x00\x00\x00\x00\x04\x00\x04\x00\x00", 10);  // the whole picture
        gif += gifImageData(colour, 16);
    }
    gif += ';';
    return gif;
}

}  // namespace celltest
