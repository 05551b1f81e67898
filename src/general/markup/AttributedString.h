#pragma once
#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// A text whose runs carry a font and a colour; a placeholder run is one
// character that reserves room for an inline picture (its width, and its
// height above the baseline). Indices count UTF-16 code units.
class AttributedString {
public:
    // The character that stands for an inline picture.
    static constexpr char16_t kPlaceholder = u'\u00B7';

    struct Run {
        int start = 0;
        int length = 0;
        QFont font;
        QColor color;
        std::optional<QSizeF> placeholder;  // reserved size, placeholders only

        int end() const { return start + length; }
    };

    // Set over the whole text.
    struct Paragraph {
        // Qt::AlignLeft without Qt::AlignAbsolute follows the text's direction.
        Qt::Alignment alignment = Qt::AlignLeft;
        bool wraps = true;           // false: lines end only at line ends
        bool wrapsAnywhere = false;  // true: break between any characters
    };

    AttributedString() = default;

    const QString& string() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }
    bool isEmpty() const { return text_.isEmpty(); }
    const std::vector<Run>& runs() const { return runs_; }

    // Appends a run; empty text appends nothing.
    void append(const QString& text, const QFont& font, const QColor& color);
    // Appends one placeholder character in a fully clear colour.
    void appendPlaceholder(QSizeF size, const QFont& font);

    // The run holding the character at `index`, or null.
    const Run* runAt(int index) const;
    // The font or colour set over the whole text (placeholders keep their size
    // and stay clear).
    void setFont(const QFont& font);
    void setForegroundColor(const QColor& color);

    const Paragraph& paragraph() const { return paragraph_; }
    void setParagraph(const Paragraph& paragraph) { paragraph_ = paragraph; }

    // A plain text in one font and colour.
    static AttributedString plain(const QString& text, const QFont& font, const QColor& color);

private:
    QString text_;
    std::vector<Run> runs_;
    Paragraph paragraph_;
};
