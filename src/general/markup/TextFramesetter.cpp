#include "general/markup/TextFramesetter.h"

#include "general/markup/TextPlaceholderObject.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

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

}  // namespace

TextFramesetter::TextFramesetter(const AttributedString& text) : text_(text), document_(new QTextDocument)
{
    document_->setUndoRedoEnabled(false);
    document_->setDocumentMargin(0);
    const AttributedString::Paragraph& paragraph = text_.paragraph();
    QTextOption option;
    option.setAlignment(paragraph.alignment);
    option.setWrapMode(!paragraph.wraps          ? QTextOption::NoWrap
                       : paragraph.wrapsAnywhere ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere);
    document_->setDefaultTextOption(option);
    if (!text_.runs().empty()) {
        document_->setDefaultFont(text_.runs().front().font);
    }
    document_->documentLayout()->registerHandler(TextPlaceholderObject::kObjectType, &placeholderObject());

    QTextCursor cursor(document_.get());
    const QString& string = text_.string();
    for (const AttributedString::Run& run : text_.runs()) {
        QTextCharFormat format;
        format.setFont(run.font);
        format.setForeground(run.color);
        if (run.placeholder) {
            format.setObjectType(TextPlaceholderObject::kObjectType);
            format.setProperty(TextPlaceholderObject::kWidth, run.placeholder->width());
            format.setProperty(TextPlaceholderObject::kHeight, run.placeholder->height());
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
        } else {
            cursor.insertText(oneParagraph(string.mid(run.start, run.length)), format);
        }
    }
}

TextFramesetter::~TextFramesetter() = default;

QTextLayout* TextFramesetter::layoutAt(double width)
{
    const double w = width > 0 ? width : -1;
    if (w != width_) {
        document_->setTextWidth(w);
        width_ = w;
    }
    // Make sure the layout is done before anyone reads its lines.
    document_->documentLayout()->documentSize();
    return document_->firstBlock().layout();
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

