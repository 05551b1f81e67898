/*
 * Draws three demonstration emoticon packs with QPainter and registers them with the emoticon
 * endpoints. Each face is a drawing function on a 100-unit canvas, built from shared eye, mouth
 * and shape helpers, and packs() holds the fixed list of packs and faces. addTo renders every face
 * to PNG, registers each image under its pack and without one, and registers each pack as a zip of
 * a directory entry, an XML index from packIndex and the face images, with a thumbnail of its
 * first face. zipArchive and packIndex build those bytes.
 */
#include "service/DemoEmoticonPacks.h"

#include "service/EmoticonEndpoints.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryFile>

#include <minizip/zip.h>

#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

// The shortcut without its "/" names both the PNG inside the pack and the key its single image is
// registered under; the tip goes into the index.
struct Face {
    std::string shortcut;  // with its leading "/"
    std::string tip;
    Draw draw;             // on a 100 × 100 canvas
};

// pkgid is the archive's top folder and the key for the pack and its images; name goes into the
// index and, with desc, into the pack's registration.
struct Pack {
    std::string pkgid;
    std::string name;
    std::string desc;
    std::vector<Face> faces;
};

enum class Eyes { Dots, Closed, Wink, Wide, Hearts };
enum class Mouth { Smile, Grin, Frown, Round, Flat, Tongue };

const QColor kInk(70, 45, 20);

// The heart's point lies half the size below the centre and its two cubic lobes meet at a notch a
// quarter of the size above it: size 16 gives s = 8, the point 8 below, the notch 4 above.
void heartAt(QPainter& p, QPointF centre, double size, const QColor& colour)
{
    QPainterPath path;
    const double s = size / 2;
    path.moveTo(centre.x(), centre.y() + s);
    path.cubicTo(centre.x() - 2.2 * s, centre.y() - 0.2 * s, centre.x() - 0.9 * s, centre.y() - 1.6 * s,
                 centre.x(), centre.y() - 0.5 * s);
    path.cubicTo(centre.x() + 0.9 * s, centre.y() - 1.6 * s, centre.x() + 2.2 * s, centre.y() - 0.2 * s,
                 centre.x(), centre.y() + s);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

void drawEyes(QPainter& p, Eyes eyes)
{
    p.setBrush(kInk);
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
    const QPointF left(36, 40), right(64, 40);
    // Angles are in sixteenths of a degree: the closed eye is the upper half of a 16×12 ellipse,
    // an arch.
    auto closed = [&](QPointF c) { p.drawArc(QRectF(c.x() - 8, c.y() - 6, 16, 12), 0, 180 * 16); };
    auto dot = [&](QPointF c, double r) { p.drawEllipse(c, r, r * 1.3); };
    switch (eyes) {
    case Eyes::Dots: dot(left, 4); dot(right, 4); break;
    case Eyes::Closed: p.setBrush(Qt::NoBrush); closed(left); closed(right); break;
    case Eyes::Wink: dot(left, 4); p.setBrush(Qt::NoBrush); closed(right); break;
    case Eyes::Wide:
        p.setBrush(Qt::white);
        p.drawEllipse(left, 9, 10);
        p.drawEllipse(right, 9, 10);
        p.setBrush(kInk);
        dot(left, 3);
        dot(right, 3);
        break;
    case Eyes::Hearts: heartAt(p, left, 16, QColor(230, 40, 70)); heartAt(p, right, 16, QColor(230, 40, 70)); break;
    }
}

void drawMouth(QPainter& p, Mouth mouth)
{
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (mouth) {
    // From 200° through 140° to 340°: the lower part of the ellipse, a curve opening upward.
    case Mouth::Smile: p.drawArc(QRectF(30, 46, 40, 26), 200 * 16, 140 * 16); break;
    case Mouth::Grin: {
        QPainterPath path;
        // A straight top edge at y 58 closed by a clockwise half circle of radius 22 below it,
        // passing (50, 80), filled dark red.
        path.moveTo(28, 58);
        path.lineTo(72, 58);
        path.arcTo(QRectF(28, 36, 44, 44), 0, -180);
        p.setBrush(QColor(150, 40, 40));
        p.drawPath(path);
        break;
    }
    // From 20° to 160°: the upper part of the ellipse, a curve opening downward.
    case Mouth::Frown: p.drawArc(QRectF(32, 62, 36, 22), 20 * 16, 140 * 16); break;
    case Mouth::Round: p.setBrush(QColor(150, 40, 40)); p.drawEllipse(QPointF(50, 68), 7, 9); break;
    case Mouth::Flat: p.drawLine(QPointF(36, 68), QPointF(64, 68)); break;
    case Mouth::Tongue:
        p.drawArc(QRectF(30, 46, 40, 26), 200 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 90, 110));
        p.drawChord(QRectF(44, 62, 16, 16), 180 * 16, 180 * 16);
        break;
    }
}

Draw face(QColor skin, Eyes eyes, Mouth mouth, bool cat = false)
{
    // The closure copies colour, eyes, mouth and cat by value. Ears are drawn before the head so
    // the head covers their bases; whiskers come after it so they lie on top.
    return [=](QPainter& p) {
        p.setPen(QPen(skin.darker(140), 3));
        p.setBrush(skin);
        if (cat) {
            p.drawPolygon(QPolygonF({QPointF(14, 40), QPointF(20, 6), QPointF(44, 22)}));
            p.drawPolygon(QPolygonF({QPointF(86, 40), QPointF(80, 6), QPointF(56, 22)}));
        }
        p.drawEllipse(QRectF(8, 12, 84, 80));
        drawEyes(p, eyes);
        drawMouth(p, mouth);
        if (cat) {
            p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap));
            for (int side : {-1, 1}) {
                // side mirrors each pair: for -1 the lines run from (32, 60) to (8, 54) and from
                // (32, 64) to (8, 66).
                p.drawLine(QPointF(50 + side * 18, 60), QPointF(50 + side * 42, 54));
                p.drawLine(QPointF(50 + side * 18, 64), QPointF(50 + side * 42, 66));
            }
        }
    };
}

Draw star(QColor colour)
{
    return [=](QPainter& p) {
        QPolygonF points;
        // Ten points alternate between radius 46 (even i) and 20, every 36° from straight up; y is
        // subtracted because screen y grows downward, so i = 0 is the tip at (50, 8).
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 20 : 46, a = M_PI / 2 + i * M_PI / 5;
            points << QPointF(50 + r * std::cos(a), 54 - r * std::sin(a));
        }
        p.setPen(QPen(colour.darker(130), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(colour);
        p.drawPolygon(points);
    };
}

Draw sun()
{
    return [](QPainter& p) {
        p.setPen(QPen(QColor(245, 150, 20), 6, Qt::SolidLine, Qt::RoundCap));
        // Eight rays 45° apart, from radius 32 to 45, with a radius-24 disc drawn over their inner
        // ends.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(50 + 32 * std::cos(a), 50 + 32 * std::sin(a)),
                       QPointF(50 + 45 * std::cos(a), 50 + 45 * std::sin(a)));
        }
        p.setBrush(QColor(255, 205, 40));
        p.drawEllipse(QPointF(50, 50), 24, 24);
    };
}

Draw moon()
{
    return [](QPainter& p) {
        QPainterPath disc, bite;
        disc.addEllipse(QPointF(50, 50), 40, 40);
        bite.addEllipse(QPointF(68, 38), 34, 34);
        p.setPen(QPen(QColor(200, 170, 40), 3));
        p.setBrush(QColor(250, 225, 110));
        // A radius-40 disc minus a radius-34 circle shifted up and right leaves a crescent on the
        // lower left.
        p.drawPath(disc.subtracted(bite));
    };
}

Draw cloud()
{
    return [](QPainter& p) {
        QPainterPath path;
        path.addEllipse(QRectF(10, 44, 40, 36));
        path.addEllipse(QRectF(28, 24, 44, 44));
        path.addEllipse(QRectF(52, 40, 38, 40));
        path.addRoundedRect(QRectF(24, 56, 50, 24), 8, 8);
        p.setPen(QPen(QColor(120, 150, 190), 3));
        p.setBrush(QColor(225, 236, 250));
        // simplified() merges the overlapping shapes, so only the outer outline is stroked and not
        // the seams between them.
        p.drawPath(path.simplified());
    };
}

Draw drop()
{
    return [](QPainter& p) {
        QPainterPath path;
        path.moveTo(50, 8);
        // From the tip at (50, 8) a curve reaches (80, 64), a clockwise half circle of radius 30
        // passes (50, 94) to (20, 64), and a mirrored curve returns to the tip.
        path.cubicTo(62, 34, 80, 48, 80, 64);
        path.arcTo(QRectF(20, 34, 60, 60), 0, -180);
        path.cubicTo(20, 48, 38, 34, 50, 8);
        p.setPen(QPen(QColor(30, 110, 200), 3));
        p.setBrush(QColor(80, 170, 240));
        p.drawPath(path);
    };
}

const std::vector<Pack>& packs()
{
    const QColor yellow(255, 214, 70), orange(250, 170, 80), grey(200, 200, 205);
    // Built once, on the first call; the colours above are copied into the drawing closures. The
    // 18 shortcuts are distinct across all three packs, so the images registered without a pack
    // never share a name.
    static const std::vector<Pack> all = {
        {"demo_faces",
         "圆圆脸",
         "八张黄色圆脸，喜怒哀乐",
         {{"/yx", "微笑", face(yellow, Eyes::Dots, Mouth::Smile)},
          {"/dx", "大笑", face(yellow, Eyes::Closed, Mouth::Grin)},
          {"/ng", "难过", face(yellow, Eyes::Dots, Mouth::Frown)},
          {"/zy", "眨眼", face(yellow, Eyes::Wink, Mouth::Tongue)},
          {"/jy", "惊讶", face(yellow, Eyes::Wide, Mouth::Round)},
          {"/wy", "无语", face(yellow, Eyes::Dots, Mouth::Flat)},
          {"/xh", "喜欢", face(yellow, Eyes::Hearts, Mouth::Smile)},
          {"/sq", "生气", face(QColor(240, 110, 80), Eyes::Wide, Mouth::Frown)}}},
        {"demo_shapes",
         "彩色图形",
         "爱心、星星和天气",
         {{"/ax", "爱心", [](QPainter& p) { heartAt(p, QPointF(50, 54), 64, QColor(230, 40, 70)); }},
          {"/xx", "星星", star(QColor(255, 200, 40))},
          {"/ty", "太阳", sun()},
          {"/yl", "月亮", moon()},
          {"/yd", "云朵", cloud()},
          {"/sd", "水滴", drop()}}},
        {"demo_cats",
         "小猫咪",
         "四只小猫",
         {{"/mx", "猫笑", face(orange, Eyes::Closed, Mouth::Smile, true)},
          {"/mk", "猫哭", face(grey, Eyes::Dots, Mouth::Frown, true)},
          {"/mj", "猫惊", face(orange, Eyes::Wide, Mouth::Round, true)},
          {"/ma", "猫爱", face(grey, Eyes::Hearts, Mouth::Tongue, true)}}},
    };
    return all;
}

std::string png(const Draw& draw, int size)
{
    // The painter is scaled so the 100-unit drawing fills the square, e.g. size 64 makes one unit
    // 0.64 pixels; its braces end it before the image is encoded.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 100.0, size / 100.0);
        draw(painter);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

std::string DemoEmoticonPacks::zipArchive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // minizip writes files only; the archive goes through a temporary one.
    QTemporaryFile file;
    // The temporary file is opened only to create it and get its name, closed so minizip can write
    // it by path, reopened to read the result, and removed when file goes out of scope; an empty
    // string comes back when it cannot be made, zipped or read.
    if (!file.open()) return {};
    file.close();
    const QByteArray path = file.fileName().toLocal8Bit();
    zipFile zip = zipOpen(path.constData(), APPEND_STATUS_CREATE);
    if (!zip) return {};
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // Nothing is written for empty data, which with a name ending in "/" makes a directory
        // entry.
        zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6);
        if (!data.empty()) zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    if (!file.open()) return {};
    return file.readAll().toStdString();
}

std::string DemoEmoticonPacks::packIndex(const std::string& name,
                                         const std::vector<std::tuple<std::string, std::string, std::string>>& faces)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EMOTIONS><DEFAULTFACE emotionName=\"" + name + "\">";
    for (const auto& [shortcut, tip, file] : faces) {
        xml += "<FACE shortcut=\"" + shortcut + "\" tip=\"" + tip + "\"><FILE_ORG>" + file + "</FILE_ORG></FACE>";
    }
    return xml + "</DEFAULTFACE></EMOTIONS>";
}

void DemoEmoticonPacks::addTo(EmoticonEndpoints& endpoints)
{
    for (const Pack& pack : packs()) {
        std::vector<std::tuple<std::string, std::string, std::string>> index;
        std::vector<std::pair<std::string, std::string>> entries = {{pack.pkgid + "/", ""}};
        for (const Face& f : pack.faces) {
            // "/yx" becomes yx.png in the archive and the image key yx.
            const std::string file = f.shortcut.substr(1) + ".png";
            const std::string image = png(f.draw, kImageSize);
            index.emplace_back(f.shortcut, f.tip, file);
            entries.emplace_back(pack.pkgid + "/" + file, image);
            // The single image a message naming the face fetches, with the
            // pack or without one.
            endpoints.addImage(pack.pkgid, f.shortcut.substr(1), image);
            endpoints.addImage(std::nullopt, f.shortcut.substr(1), image);
        }
        // The index is complete only after the loop, so it is inserted at position 1: each archive
        // holds the folder, then index.xml, then the faces in list order.
        entries.insert(entries.begin() + 1, {pack.pkgid + "/index.xml", packIndex(pack.name, index)});
        // front() needs at least one face per pack, which each of the three has.
        endpoints.addPack(pack.pkgid, pack.name, zipArchive(entries), pack.desc,
                          png(pack.faces.front().draw, kThumbSize));
    }
}
