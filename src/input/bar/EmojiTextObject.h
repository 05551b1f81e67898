#pragma once
#include "input/text/EmojiTextAttachment.h"

#include <QImage>
#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <map>
#include <optional>
#include <string>

class QTextDocument;

// An emoticon inside the text being typed: one object character whose
// format carries the attachment (pack id, shortcut, tip name) and its image
// file. Drawn 20 × 20 points, 2 points below the baseline; a missing image
// draws nothing but keeps its place and its mark-up.
class EmojiTextObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kObjectType = QTextFormat::UserObject + 7;
    static constexpr int kPackageId = QTextFormat::UserProperty + 71;
    static constexpr int kShortCut = QTextFormat::UserProperty + 72;
    static constexpr int kTipsName = QTextFormat::UserProperty + 73;
    static constexpr int kImagePath = QTextFormat::UserProperty + 74;

    explicit EmojiTextObject(QObject* parent = nullptr) : QObject(parent) {}

    // Draws emoticons in this document.
    static void install(QTextDocument* document);
    // The format of one emoticon character.
    static QTextCharFormat format(const EmojiTextAttachment& attachment, const std::optional<std::string>& imagePath);
    // The attachment of an emoticon character's format; nothing for others.
    static std::optional<EmojiTextAttachment> attachment(const QTextFormat& format);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    QImage imageFor(const QString& path);

    std::map<QString, QImage> images_;
};
