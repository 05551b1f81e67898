#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

#include <map>

namespace toolkit {

// The application's own artwork, compiled into the program and loaded by the
// resource names the screens use: "radio_checked.png", "im_sent_msg_bg@2x.png"
// and "menu_session" all name a picture by its base name (scale suffix and
// extension are dropped). Pictures are SVG (drawn at the screen's scale) or
// PNG, decoded once and kept.
//
// A name with no picture gives a null image, is logged, and is recorded:
// the Qt test main fails the running test when a screen asked for one.
class ImageBundle {
public:
    static ImageBundle& shared();

    QImage image(const QString& name);
    bool contains(const QString& name) const;
    // Every base name in the bundle.
    QStringList names() const;

    // Names asked for and missing since the last call.
    QStringList takeMissing();

    // "a/b/im_sent_msg_bg@2x.png" -> "im_sent_msg_bg".
    static QString baseName(const QString& name);

private:
    QString pathFor(const QString& base) const;

    std::map<QString, QImage> cache_;
    QStringList missing_;
};

}  // namespace toolkit
