#include "general/markup/TextFramesetter.h"

#include "general/markup/TextPlaceholderObject.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Lines without a width limit.
constexpr double kNoLimit = 1e7;
// Room for rounding when a line is compared with a width.
constexpr double kWidthSlack = 0.01;

size_t typesets = 0;
size_t lineLayouts = 0;

TextPlaceholderObject& placeholderObject()
{
    static TextPlaceholderObject object;
    return object;
}

// Line ends become line separators, so the text stays one paragraph whose
// positions are the string's indices.
QString oneParagraph(QString text)
{
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) {
            c = QChar::LineSeparator;
        }
    }
    return text;
}

QTextOption textOption(const AttributedString::Paragraph& paragraph)
{
    QTextOption option;
    option.setAlignment(paragraph.alignment);
    option.setWrapMode(!paragraph.wraps          ? QTextOption::NoWrap
                       : paragraph.wrapsAnywhere ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QTextCharFormat runFormat(const AttributedString::Run& run)
{
    QTextCharFormat format;
    format.setFont(run.font);
    format.setForeground(run.color);
    return format;
}

bool hasPlaceholders(const AttributedString& text)
{
    for (const AttributedString::Run& run : text.runs()) {
        if (run.placeholder) {
            return true;
        }
    }
    return false;
}

}  // namespace

TextFramesetter::TextFramesetter(const AttributedString& text) : text_(text)
{
    ++typesets;
    if (hasPlaceholders(text_)) {
        makeDocument();
    } else {
        makePlainLayout();
    }
}

TextFramesetter::~TextFramesetter() = default;

size_t TextFramesetter::typesetCount()
{
    return typesets;
}

size_t TextFramesetter::lineLayoutCount()
{
    return lineLayouts;
}

bool TextFramesetter::linesServe(double width) const
{
    if (!laidOut_) {
        return false;
    }
    if (width == width_) {
        return true;
    }
    // Only left-aligned left-to-right text keeps its lines where they are
    // whatever the width; a narrower width keeps the breaks while the widest
    // line still fits, a wider one only when nothing wrapped.
    const Qt::Alignment alignment = text_.paragraph().alignment & Qt::AlignHorizontal_Mask;
    const bool leftAligned =
        alignment == Qt::AlignLeft || alignment == (Qt::AlignLeft | Qt::AlignAbsolute) || alignment == Qt::AlignLeading;
    if (!leftAligned || text_.string().isRightToLeft()) {
        return false;
    }
    const double was = width_ > 0 ? width_ : kNoLimit;
    const double now = width > 0 ? width : kNoLimit;
    return now <= was && widest_ <= now + kWidthSlack;
}

void TextFramesetter::makePlainLayout()
{
    const QFont base = text_.runs().empty() ? QFont() : text_.runs().front().font;
    plain_ = std::make_unique<QTextLayout>(oneParagraph(text_.string()), base);
    plain_->setCacheEnabled(true);
    // One run in the layout's own font needs no formats: its colour goes on
    // the pen when it is drawn. Formats make shaping look the font up again
    // for every item of the text.
    const std::vector<AttributedString::Run>& runs = text_.runs();
    if (runs.size() == 1 && runs.front().start == 0 && runs.front().length == text_.length()) {
        penColor_ = runs.front().color;
        return;
    }
    QList<QTextLayout::FormatRange> formats;
    for (const AttributedString::Run& run : text_.runs()) {
        formats.push_back(QTextLayout::FormatRange{run.start, run.length, runFormat(run)});
    }
    plain_->setFormats(formats);
}

void TextFramesetter::makeDocument()
{
    document_ = std::make_unique<QTextDocument>();
    document_->setUndoRedoEnabled(false);
    document_->setDocumentMargin(0);
    document_->setDefaultTextOption(textOption(text_.paragraph()));
    if (!text_.runs().empty()) {
        document_->setDefaultFont(text_.runs().front().font);
    }
    // The text goes in before the document has a layout: with one, every
    // insertion would lay the paragraph out again.
    QTextCursor cursor(document_.get());
    const QString& string = text_.string();
    for (const AttributedString::Run& run : text_.runs()) {
        QTextCharFormat format = runFormat(run);
        if (run.placeholder) {
            format.setObjectType(TextPlaceholderObject::kObjectType);
            format.setProperty(TextPlaceholderObject::kWidth, run.placeholder->width());
            format.setProperty(TextPlaceholderObject::kHeight, run.placeholder->height());
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        } else {
            cursor.insertText(oneParagraph(string.mid(run.start, run.length)), format);
        }
    }
    document_->documentLayout()->registerHandler(TextPlaceholderObject::kObjectType, &placeholderObject());
}

QTextLayout* TextFramesetter::layoutAt(double width)
{
    const double w = width > 0 ? width : -1;
    if (linesServe(w)) {
        return document_ ? document_->firstBlock().layout() : plain_.get();
    }
    ++lineLayouts;
    laidOut_ = true;
    if (document_) {
        document_->setTextWidth(w);
        width_ = w;
        // Make sure the layout is done before anyone reads its lines.
        document_->documentLayout()->documentSize();
        widest_ = document_->idealWidth();
        return document_->firstBlock().layout();
    }
    {
        width_ = w;
        QTextOption option = textOption(text_.paragraph());
        if (w < 0) {
            option.setWrapMode(QTextOption::NoWrap);
        }
        plain_->setTextOption(option);
        plain_->clearLayout();
        plain_->beginLayout();
        double y = 0;
        for (QTextLine line = plain_->createLine(); line.isValid(); line = plain_->createLine()) {
            line.setLineWidth(w > 0 ? w : kNoLimit);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        plain_->endLayout();
        widest_ = 0;
        for (int i = 0; i < plain_->lineCount(); ++i) {
            widest_ = std::max(widest_, static_cast<double>(plain_->lineAt(i).naturalTextWidth()));
        }
    }
    return plain_.get();
}

void TextFramesetter::applyPen(QPainter& painter) const
{
    if (penColor_.isValid()) {
        // The pen a format's foreground would have set.
        painter.setPen(QPen(QBrush(penColor_), 0));
    }
}

QSizeF TextFramesetter::suggestFrameSize(double width)
{
    if (text_.isEmpty()) {
        return QSizeF(0, 0);
    }
    QTextLayout* layout = layoutAt(width);
    double widest = 0;
    double bottom = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        widest = std::max(widest, static_cast<double>(line.naturalTextWidth()));
        bottom = std::max(bottom, static_cast<double>(line.y() + line.height()));
    }
    return QSizeF(widest, bottom);
}
