/*
 * Builds read-only previews for received files, each returning a new child widget or nullptr when
 * the file cannot be shown. Pictures go into an aspect-fit image view on white. Text and HTML both
 * go through readText, which reads at most 4 MiB, rejects anything holding a zero byte and decodes
 * UTF-8 with a Latin-1 fallback. HTML is shown in a QTextBrowser subclass whose resource loading
 * always returns nothing, with link opening turned off.
 */
#include "media/preview/DocumentViews.h"

#include "media/library/AssetImageLoader.h"

#include "toolkit/core/Colors.h"
#include "toolkit/drawing/ImageView.h"

#include <QFile>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTextBrowser>

namespace {

// 4 MiB, 4,194,304 bytes; longer files are shown cut at that length.
constexpr qint64 kMaxTextBytes = 4 * 1024 * 1024;

// HTML rendered from the file alone: no scripts (the text engine has none),
// no pictures, style sheets or frames fetched from anywhere, links not followed.
class SealedTextBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Every image, style sheet or other resource request gets an empty value, so only the file's
    // own markup is drawn.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

QString readText(const QString& path, bool* ok) {
    QFile file(path);
    *ok = false;
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.read(kMaxTextBytes);
    if (bytes.contains('\0')) return {};  // not text
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Latin-1 maps each byte to one character, so this fallback always yields text.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    *ok = true;
    return text;
}

}  // namespace

QWidget* DocumentViews::imageView(const QString& path, QWidget* parent) {
    const QImage image = AssetImageLoader::loadFullImage(path.toStdString());
    // A picture that fails to load gives no view at all.
    if (image.isNull()) return nullptr;
    auto* view = new toolkit::ImageView(image, parent);
    view->setObjectName("imagePreview");
    view->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    toolkit::setBackgroundColor(view, Qt::white);
    return view;
}

QWidget* DocumentViews::textView(const QString& path, QWidget* parent) {
    bool ok = false;
    const QString text = readText(path, &ok);
    if (!ok) return nullptr;
    auto* view = new QPlainTextEdit(parent);
    view->setObjectName("textPreview");
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(text);
    return view;
}

QWidget* DocumentViews::htmlView(const QString& path, QWidget* parent) {
    bool ok = false;
    const QString text = readText(path, &ok);
    if (!ok) return nullptr;
    auto* view = new SealedTextBrowser(parent);
    view->setObjectName("htmlPreview");
    // Clicks on links neither navigate inside the view nor open outside it.
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setHtml(text);
    return view;
}
