/*
 * Encodes a text with libqrencode and paints its dark modules as black squares on a transparent
 * square image, with a three-module margin round the symbol. Each call encodes again, and
 * symbolWidth reports the module count of that same encoding.
 */
#include "profile/qrcode/QRCodeGenerator.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <memory>

namespace {

// Releases the encoder's result through the library's own free call when the unique_ptr goes.
struct QRcodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

std::unique_ptr<QRcode, QRcodeFree> encode(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // An empty text yields no symbol, so both callers return their empty result.
    if (bytes.isEmpty()) return nullptr;
    return std::unique_ptr<QRcode, QRcodeFree>(QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
}

}  // namespace

int QRCodeGenerator::symbolWidth(const QString& text)
{
    auto code = encode(text);
    return code ? code->width : 0;
}

QImage QRCodeGenerator::qrImageForString(const QString& text, double imageSize)
{
    auto code = encode(text);
    if (!code) return {};
    const int side = static_cast<int>(imageSize);
    if (side <= 0) return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(1);
    const int width = code->width;
    // Example: side 200 with a 21-module symbol gives module 200 / 27 ≈ 7.41, so the symbol runs
    // from 22.2 to 177.8.
    const float module = static_cast<float>(side) / static_cast<float>(width + 6);
    QPainterPath dark;
    for (int row = 0; row < width; ++row) {
        for (int column = 0; column < width; ++column) {
            // Bit 0 of each module byte marks a dark module.
            if (code->data[row * width + column] & 1) {
                dark.addRect(QRectF((column + 3) * module, (row + 3) * module, module, module));
            }
        }
    }
    // Winding fill paints any overlap between neighbouring squares dark, where odd-even fill would
    // cut it out.
    dark.setFillRule(Qt::WindingFill);
    QPainter painter(&image);
    painter.fillPath(dark, Qt::black);
    return image;
}
