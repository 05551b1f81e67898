#pragma once
#include "contacts/session/TextRuns.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>

class QPainter;

// One line of coloured text pieces laid out for a width, cut with "…" where
// it is wider (line breaks show as spaces). Laid out again only when the
// pieces, font, colour or width change; drawing only draws.
class RunsText {
public:
    RunsText();

    // Each returns whether anything changed (and the text was laid out).
    bool setRuns(TextRuns runs);
    bool setFont(const QFont& font);
    bool setColor(const QColor& color);
    bool setWidth(int width);

    const TextRuns& runs() const { return runs_; }
    // The pieces joined.
    QString text() const { return plainText(runs_); }
    // The text as it shows, "…" included.
    QString shownText() const { return shown_; }
    const QFont& font() const { return font_; }

    // Draws the line centred on a box of `height` whose top left is `at`.
    void draw(QPainter& painter, const QPointF& at, double height) const;

private:
    void layout();

    TextRuns runs_;
    QFont font_;
    QColor color_;
    int width_ = 0;
    QString shown_;
    QTextLayout layout_;
};
