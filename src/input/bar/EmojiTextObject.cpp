/*
 * Stores an emoticon's attachment fields and image path as string properties on a custom object
 * format, and draws it through a text object handler registered on the document's layout. format
 * writes only the fields present and attachment reads back only those present, so an absent field
 * and an empty one stay distinct. Drawing loads each image file once and keeps it in images_ for
 * later paints.
 */
#include "input/bar/EmojiTextObject.h"

#include <QAbstractTextDocumentLayout>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>

void EmojiTextObject::install(QTextDocument* document)
{
    // Parented to the document, so the handler is deleted along with it.
    auto* handler = new EmojiTextObject(document);
    document->documentLayout()->registerHandler(kObjectType, handler);
}

QTextCharFormat EmojiTextObject::format(const EmojiTextAttachment& attachment,
                                        const std::optional<std::string>& imagePath)
{
    QTextCharFormat format;
    format.setObjectType(kObjectType);
    auto put = [&format](int property, const std::optional<std::string>& value) {
        if (value) format.setProperty(property, QString::fromStdString(*value));
    };
    put(kPackageId, attachment.packageId);
    put(kShortCut, attachment.shortCut);
    put(kTipsName, attachment.tipsName);
    put(kImagePath, imagePath);
    return format;
}

std::optional<EmojiTextAttachment> EmojiTextObject::attachment(const QTextFormat& format)
{
    if (format.objectType() != kObjectType) return std::nullopt;
    EmojiTextAttachment attachment;
    auto get = [&format](int property) -> std::optional<std::string> {
        if (!format.hasProperty(property)) return std::nullopt;
        return format.stringProperty(property).toStdString();
    };
    attachment.packageId = get(kPackageId);
    attachment.shortCut = get(kShortCut);
    attachment.tipsName = get(kTipsName);
    return attachment;
}

QSizeF EmojiTextObject::intrinsicSize(QTextDocument*, int, const QTextFormat&)
{
    // Every emoticon takes the size of a default attachment's bounds, whatever its format says.
    return EmojiTextAttachment().attachmentBounds().size();
}

QImage EmojiTextObject::imageFor(const QString& path)
{
    auto it = images_.find(path);
    if (it != images_.end()) return it->second;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    // A failed read is cached too, as a null image, so a missing file is not reopened on every
    // paint.
    images_[path] = image;
    return image;
}

void EmojiTextObject::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                 const QTextFormat& format)
{
    const QString path = format.stringProperty(kImagePath);
    // No image path: nothing is drawn, but the object still takes its space.
    if (path.isEmpty()) return;
    const QImage image = imageFor(path);
    if (image.isNull()) return;
    const QRectF bounds = EmojiTextAttachment().attachmentBounds();
    // The line reserves the emoticon's height above the baseline; it is drawn
    // that far below (the bounds' negative y).
    const QRectF target(rect.left() + bounds.left(), rect.top() - bounds.top(), bounds.width(), bounds.height());
    painter->save();
    // save and restore keep the smooth-scaling hint from reaching the rest of the text's painting.
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
    painter->restore();
}
