#pragma once
#include <QImage>
#include <QString>

// QR images of texts, encoded with libqrencode: version chosen by the
// encoder, error correction level L, 8-bit byte mode, case-sensitive. The
// image is s × s pixels at scale 1 (s, the requested side in points, cut to
// a whole number), transparent, with the dark modules black; a quiet zone
// of 3 modules surrounds the symbol (module side s / (width + 6)) and any
// remainder of the division stays blank at the right and bottom.
class QRCodeGenerator {
public:
    QRCodeGenerator() = delete;

    // Null for an empty text or one the encoder cannot encode.
    static QImage qrImageForString(const QString& text, double imageSize);
    // The symbol's width in modules for a text (0 when it cannot be encoded).
    static int symbolWidth(const QString& text);
};
