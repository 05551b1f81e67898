/*
 * Sizes each placeholder's inline object from the width and height properties on its format and
 * draws nothing.
 */
#include "general/markup/TextPlaceholderObject.h"

#include <QSizeF>

QSizeF TextPlaceholderObject::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    return QSizeF(format.doubleProperty(kWidth), format.doubleProperty(kHeight));
}

void TextPlaceholderObject::drawObject(QPainter*, const QRectF&, QTextDocument*, int, const QTextFormat&)
{
}
