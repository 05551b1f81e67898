#pragma once
#include "contacts/session/TextRuns.h"

#include <QTextLayout>
#include <QWidget>

// One line of coloured text pieces, cut with "…" where it is wider than the
// label (line breaks show as spaces). Laid out when the text, font or width
// changes; painting only draws.
class RunsLabel : public QWidget {
    Q_OBJECT
public:
    explicit RunsLabel(QWidget* parent = nullptr);

    void setRuns(TextRuns runs);
    const TextRuns& runs() const { return runs_; }
    // The pieces joined (what the driver reads).
    QString text() const { return plainText(runs_); }
    void setTextColor(const QColor& color);
    // The text as it shows, "…" included.
    QString shownText() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutText();

    TextRuns runs_;
    QColor color_;
    QString shown_;
    QTextLayout layout_;
    int laidOutWidth_ = -1;
};
