#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>

namespace toolkit {

// The application's own artwork, compiled into the program and loaded by the
// resource names the screens use, as a phone's named-image lookup does:
// "radio_checked.png", "im_sent_msg_bg@2x.png" and "menu_session" all name
// the picture "radio_checked" / "im_sent_msg_bg" / "menu_session".
//
// - An SVG picture is drawn at the screen's scale.
// - A bitmap (PNG, JPEG, GIF) comes in scale variants: "pic.png" has scale 1,
//   "pic@2x.png" scale 2, "pic@3x.png" scale 3 (the scale is the image's
//   device pixel ratio). The variant for the screen's scale is preferred,
//   then the plain file, then any other variant. A name that carries "@2x"
//   or "@3x" asks for exactly that file when it exists. A name without an
//   extension means ".png".
// - Pictures are decoded once and kept, by name.
//
// A name with no picture gives a null image, is logged, and is recorded:
// the Qt test main fails the running test when a screen asked for one.
// Any thread.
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

    // Where the pictures come from: the compiled-in artwork unless a folder
    // is set (tests bring pictures of their own); an empty folder goes back
    // to the artwork. Setting it empties the kept pictures.
    void setFolder(const QString& folder);
    QString folder() const;

private:
    struct Found {
        QString path;
        double scale = 1;  // 0: an SVG, drawn at the screen's scale
    };
    Found find(const QString& name) const;
    QString root() const;

    mutable std::mutex mutex_;
    QString folder_;
    std::map<QString, QImage> byName_;
    std::map<QString, QImage> byPath_;
    QStringList missing_;
};

}  // namespace toolkit
