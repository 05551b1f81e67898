#pragma once
#include "contacts/session/RunsText.h"
#include "contacts/session/TextRuns.h"

#include <QWidget>

// One line of coloured text pieces, cut with "…" where it is wider than the
// label (line breaks show as spaces). Laid out when the text, font or width
// changes; painting only draws.
class RunsLabel : public QWidget {
    Q_OBJECT
public:
    explicit RunsLabel(QWidget* parent = nullptr);

    void setRuns(TextRuns runs);
    const TextRuns& runs() const { return text_.runs(); }
    // The pieces joined (what the driver reads).
    QString text() const { return text_.text(); }
    void setTextColor(const QColor& color);
    // The text as it shows, "…" included.
    QString shownText() const { return text_.shownText(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    RunsText text_;
};
