#pragma once
#include <QScrollArea>
#include <QString>

// A PDF file's pages, drawn by Poppler at the view's width, one under the
// other, scrolling. False from load when the file is no readable PDF.
class PdfDocumentView : public QScrollArea {
    Q_OBJECT
public:
    explicit PdfDocumentView(QWidget* parent = nullptr);
    bool load(const QString& path);
    int pageCount() const { return pages_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    QString path_;
    int pages_ = 0;
    int renderedWidth_ = 0;
};
