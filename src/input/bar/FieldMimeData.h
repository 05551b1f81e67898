#pragma once
#include <QMimeData>
#include <QTextDocumentFragment>

// What a copy or a drag out of the input field carries: for every reader the
// text as it shows (each emoticon as its tip name), and, for a paste back
// into a field of this program, the typed text itself with its emoticons.
class FieldMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit FieldMimeData(const QTextDocumentFragment& fragment);

    const QTextDocumentFragment& fragment() const { return fragment_; }

private:
    QTextDocumentFragment fragment_;
};
