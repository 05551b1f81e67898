/*
 * Chooses the zxing-cpp formats for the requested kinds, flattens the picture onto white and
 * converts it to 8-bit grey. It then asks zxing-cpp for one code and returns that code's text when
 * the result is valid.
 */
#include "profile/qrcode/QRCodeReader.h"

#include <QPainter>

// Defined before the include so the header sees it. The result text is then decoded as UTF-8 by
// fromStdString.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

std::optional<QString> QRCodeReader::read(const QImage& image, Kinds kinds)
{
    // A null picture is refused before any drawing.
    if (image.isNull()) return std::nullopt;
    using ZXing::BarcodeFormat;
    ZXing::BarcodeFormats formats;
    switch (kinds) {
    case Kinds::Any:
        formats = BarcodeFormat::Aztec | BarcodeFormat::Codabar | BarcodeFormat::Code39 | BarcodeFormat::Code93 |
                  BarcodeFormat::Code128 | BarcodeFormat::DataBar | BarcodeFormat::DataBarExpanded |
                  BarcodeFormat::DataMatrix | BarcodeFormat::EAN8 | BarcodeFormat::EAN13 | BarcodeFormat::MaxiCode |
                  BarcodeFormat::PDF417 | BarcodeFormat::QRCode | BarcodeFormat::UPCA | BarcodeFormat::UPCE |
                  BarcodeFormat::MicroQRCode;
        break;
    case Kinds::QrOnly:
        formats = BarcodeFormat::QRCode;
        break;
    case Kinds::ProductCodes:
        formats = BarcodeFormat::EAN13 | BarcodeFormat::EAN8 | BarcodeFormat::Code128;
        break;
    case Kinds::QrAndProduct:
        formats = BarcodeFormat::QRCode | BarcodeFormat::EAN13 | BarcodeFormat::EAN8 | BarcodeFormat::Code128;
        break;
    }
    // A code drawn on a transparent canvas reads as dark on white.
    QImage flat(image.size(), QImage::Format_RGB32);
    // White goes down first and the picture is painted over it, so transparent pixels end up white
    // rather than holding whatever the new buffer contained.
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), image);
    }
    // The reader is handed single-channel luminance, matching ImageFormat::Lum below.
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(formats);
    // Try-harder and try-rotate spend more time so that small, skewed or turned codes are still
    // found.
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    // The view borrows grey's bytes with grey's own row stride, so grey must stay alive until
    // ReadBarcode returns.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(grey.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // A picture with no code of the allowed formats gives nothing.
    if (!result.isValid()) return std::nullopt;
    return QString::fromStdString(result.text());
}
