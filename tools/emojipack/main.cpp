// Builds the built-in emoticon pack: renders each emoticon of the list from
// the colour emoji font at scale 1 and 2, writes the pack index and zips it
// all, with the font's licence, as "<pack>/..." entries.
//
//   zarvo-emojipack <list> <licence> <pack name> <output zip>
#include <QByteArray>
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <QTextStream>

#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One line of the list: the emoji text assembled from its code points, the PNG name used for both
// scales (the @2x file adds a suffix to it), and the shortcut and tip that go into the pack index.
struct Face {
    QString text;      // the emoji itself
    QString fileName;  // e_<code points>.png
    QString shortcut;
    QString tip;
};

// Replaces &, <, > and the double quote with entities, so a shortcut, tip or pack name containing
// them still leaves the index's attribute values well formed.
QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// The emoji drawn at the font's own bitmap size, cut to what it covers and
// scaled, centred, into a transparent square of `pixels`.
QImage render(const QString& text, int pixels)
{
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(109);
    // The glyph is drawn centred on a transparent canvas larger than either output size, so the
    // cropping and downscaling below start from more detail than they keep.
    QImage large(200, 200, QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::transparent);
    {
        QPainter painter(&large);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, 200, 200), Qt::AlignCenter, text);
    }
    QRect covered;
    // Every pixel is visited, and the bounding box grows by each pixel with any alpha; a glyph
    // that draws nothing leaves the box empty.
    for (int y = 0; y < large.height(); ++y) {
        for (int x = 0; x < large.width(); ++x) {
            if (qAlpha(large.pixel(x, y)) != 0) covered |= QRect(x, y, 1, 1);
        }
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Nothing drawn gives a fully transparent square, which the coverage check in main then
    // rejects.
    if (covered.isEmpty()) return image;
    // The cropped glyph is fitted into the square with its proportions kept and centred on the
    // short side: a 120×100 box becomes 32×26 at 32 pixels and is drawn 3 pixels down.
    const QImage glyph = large.copy(covered).scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&image);
    painter.drawImage(QPointF((pixels - glyph.width()) / 2.0, (pixels - glyph.height()) / 2.0), glyph);
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool add(zipFile zip, const QString& name, const QByteArray& data)
{
    // A fixed date keeps the archive the same from build to build.
    zip_fileinfo info{};
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mon = 0;
    info.tmz_date.tm_mday = 1;
    const QByteArray entry = name.toUtf8();
    if (zipOpenNewFileInZip(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_BEST_COMPRESSION) != ZIP_OK) {
        return false;
    }
    // Empty data writes nothing, which is how the pack's directory entry is made; the entry is
    // closed even after a failed write, and a failed close also makes the result false.
    bool ok = data.isEmpty() || zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK;
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    return ok;
}

int fail(const char* why)
{
    std::fprintf(stderr, "zarvo-emojipack: %s\n", why);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) return fail("usage: zarvo-emojipack <list> <licence> <pack name> <output zip>");
    // An offscreen platform is set only when the environment names none, so a caller's choice is
    // kept.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const QString pack = QString::fromLocal8Bit(argv[3]);

    QFile list(QString::fromLocal8Bit(argv[1]));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return fail("cannot read the list");
    std::vector<Face> faces;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank lines and lines starting with # are skipped; any other line must have exactly
        // three tab-separated fields, or the run stops at it.
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QStringList fields = line.split('\t');
        if (fields.size() != 3) return fail("a list line is not <code points> <shortcut> <tip>");
        Face face;
        QStringList hex;
        // The first field is hexadecimal code points joined by +: "1F468+200D+1F469" gives three
        // characters and the file name e_1f468_200d_1f469.png.
        for (const QString& code : fields[0].split('+')) {
            bool ok = false;
            const char32_t c = code.toUInt(&ok, 16);
            if (!ok) return fail("a code point is not hexadecimal");
            face.text += QString::fromUcs4(&c, 1);
            hex << code.toLower();
        }
        face.fileName = "e_" + hex.join('_') + ".png";
        face.shortcut = fields[1];
        face.tip = fields[2];
        faces.push_back(face);
    }
    if (faces.empty()) return fail("the list is empty");
    // The check reads the family the raw font actually resolved to, so a substitute family without
    // "Emoji" in its name stops the run before any image is made.
    if (!QRawFont::fromFont(QFont(QStringLiteral("Noto Color Emoji"))).familyName().contains("Emoji")) {
        return fail("the Noto Color Emoji font is not installed (fonts-noto-color-emoji)");
    }

    QFile licence(QString::fromLocal8Bit(argv[2]));
    if (!licence.open(QIODevice::ReadOnly)) return fail("cannot read the licence");

    QString index = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EMOTIONS>\n";
    index += "  <DEFAULTFACE emotionName=\"" + xmlEscaped(pack) + "\">\n";
    for (const Face& face : faces) {
        index += "    <FACE shortcut=\"" + xmlEscaped(face.shortcut) + "\" tip=\"" + xmlEscaped(face.tip) +
                 "\">\n      <FILE_ORG>" + face.fileName + "</FILE_ORG>\n    </FACE>\n";
    }
    index += "  </DEFAULTFACE>\n</EMOTIONS>\n";

    const QByteArray out = QString::fromLocal8Bit(argv[4]).toLocal8Bit();
    // The archive is written under a .part name and renamed only after every entry and the close
    // succeeded, so the output path never receives a half-written archive from this run.
    const QByteArray part = out + ".part";
    zipFile zip = zipOpen(part.constData(), APPEND_STATUS_CREATE);
    if (!zip) return fail("cannot write the archive");
    bool ok = add(zip, pack + "/", {}) && add(zip, pack + "/" + pack + ".xml", index.toUtf8()) &&
              add(zip, pack + "/LICENSE.txt", licence.readAll());
    for (const Face& face : faces) {
        const QImage small = render(face.text, 32);
        int covered = 0;
        for (int y = 0; y < small.height(); ++y) {
            for (int x = 0; x < small.width(); ++x) covered += qAlpha(small.pixel(x, y)) != 0;
        }
        // A 32×32 render must cover at least 1024 / 8 = 128 pixels; fewer stops the run and names
        // the face.
        if (covered < small.width() * small.height() / 8) {
            zipClose(zip, nullptr);
            std::fprintf(stderr, "zarvo-emojipack: %s rendered empty\n", qPrintable(face.fileName));
            return 1;
        }
        const QString base = face.fileName.chopped(4);
        ok = ok && add(zip, pack + "/" + face.fileName, png(small)) &&
             add(zip, pack + "/" + base + "@2x.png", png(render(face.text, 64)));
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (!ok) return fail("writing the archive failed");
    if (std::rename(part.constData(), out.constData()) != 0) return fail("cannot move the archive in place");
    return 0;
}
