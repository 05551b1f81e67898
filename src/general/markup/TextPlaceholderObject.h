#pragma once
#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

// The inline object of a placeholder character in a typeset text: it
// reserves the picture's width, and its height above the baseline; the
// rich text label draws the picture itself.
class TextPlaceholderObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int kObjectType = QTextFormat::UserObject + 1;
    static constexpr int kWidth = QTextFormat::UserProperty + 1;
    static constexpr int kHeight = QTextFormat::UserProperty + 2;

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;
};
