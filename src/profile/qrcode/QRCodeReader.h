#pragma once
#include <QImage>
#include <QString>

#include <optional>

// Reads the first QR code or bar code in a picture with zxing-cpp. What it
// looks for: every kind but Interleaved 2 of 5 (picked photos), or only the
// kinds of a live scan.
class QRCodeReader {
public:
    enum class Kinds {
        Any,           // every kind but Interleaved 2 of 5
        QrOnly,        // live scan, code type 0
        ProductCodes,  // live scan, code type 1: EAN-13, EAN-8, Code 128
        QrAndProduct,  // live scan, code type 2
    };

    QRCodeReader() = delete;

    // The text of the first code found, or nothing.
    static std::optional<QString> read(const QImage& image, Kinds kinds = Kinds::Any);
};
