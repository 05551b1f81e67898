/*
 * Shows every page of a PDF as a vertical column of images scaled to the viewport width, inside a
 * scroll area with hidden scroll bars. load opens the file with Poppler to check it and count
 * pages, then render reopens it and rebuilds the column, replacing the previous one. resizeEvent
 * re-renders only when the viewport width differs from renderedWidth_, the width of the last
 * render.
 */
#include "media/preview/PdfDocumentView.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Screen.h"

#include <poppler-qt6.h>

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

PdfDocumentView::PdfDocumentView(QWidget* parent) : QScrollArea(parent) {
    setObjectName("pdfView");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    toolkit::setBackgroundColor(viewport(), QColor(0xE5, 0xE5, 0xE5));
}

bool PdfDocumentView::load(const QString& path) {
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    // A missing, unreadable or locked file returns false without touching the stored state.
    if (!doc || doc->isLocked()) return false;
    path_ = path;
    pages_ = doc->numPages();
    // Reset so that, if render returns early at width 0, the first resize with a real width still
    // renders.
    renderedWidth_ = 0;
    render();
    // A readable file with no pages still returns false.
    return pages_ > 0;
}

void PdfDocumentView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (viewport()->width() != renderedWidth_) render();
}

void PdfDocumentView::render() {
    // Nothing to draw before a load or while the viewport has no width.
    if (path_.isEmpty() || viewport()->width() <= 0) return;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path_);
    if (!doc) return;
    doc->setRenderHint(Poppler::Document::Antialiasing);
    doc->setRenderHint(Poppler::Document::TextAntialiasing);
    renderedWidth_ = viewport()->width();
    const double margin = 8;
    const double pageWidth = renderedWidth_ - 2 * margin;
    const double scale = toolkit::Screen::scale();
    auto* column = new QWidget;
    toolkit::setBackgroundColor(column, QColor(0xE5, 0xE5, 0xE5));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(int(margin), int(margin), int(margin), int(margin));
    layout->setSpacing(int(margin));
    for (int i = 0; i < doc->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page = doc->page(i);
        // A page Poppler cannot give is left out of the column.
        if (!page) continue;
        const QSizeF points = page->pageSizeF();
        // Example: a 612-point page, viewport 400 so page width 384, screen scale 2: dpi about
        // 90.35, an image about 768 pixels wide, shown as 384 with a device pixel ratio of 2.
        const double dpi = 72.0 * pageWidth / points.width() * scale;
        QImage image = page->renderToImage(dpi, dpi);
        image.setDevicePixelRatio(scale);
        auto* label = new QLabel;
        label->setObjectName(QString("pdfPage%1").arg(i));
        label->setPixmap(QPixmap::fromImage(image));
        // Height keeps the page's proportion: a 792-point-high page at width 384 is 496.
        label->setFixedSize(int(pageWidth), int(points.height() * pageWidth / points.width()));
        label->setScaledContents(true);
        layout->addWidget(label, 0, Qt::AlignHCenter);
    }
    // Keeps the pages at the top when the column is shorter than the view.
    layout->addStretch();
    // The scroll area takes the new column and destroys the one it held before.
    setWidget(column);
}
