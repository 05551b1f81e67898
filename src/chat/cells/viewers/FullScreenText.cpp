/*
 * Builds and shows one message's text in large type for full-screen reading. layout() measures the
 * text into a TextCellCache at the screen width less 20. makeScrollView() makes a transparent
 * scroll area with a thin vertical indicator and an empty content widget. show() moves a CTLabel
 * into that content widget, centres it on each axis that has more than 20 points to spare, sizes
 * the content to fit, and draws the layout into the label. show() reads scroll.widget(), so it
 * needs a scroll area from makeScrollView().
 */
#include "chat/cells/viewers/FullScreenText.h"

#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "general/markup/CTLabel.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

TextCellCachePtr FullScreenText::layout(const Message& message) {
    // Ten points of margin on each side: a frame 375 wide gives a text width of 355.
    const double width = toolkit::Screen::applicationFrame().width() - 20;
    auto cache = TextCellCache::build(ZarvoMsgBaloonBaseCell::factsOf(message),
                                      toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", kFontSize), width);
    // Never taller than the measuring height.
    cache->textSize.setHeight(std::min(cache->textSize.height(), 10000.0));
    // The cell size is the clamped text size, so anything that reads CellSize sees the same 10000
    // cap.
    cache->CellSize = cache->textSize;
    return cache;
}

QScrollArea* FullScreenText::makeScrollView(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName("scrollView");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not resizable: the content widget keeps the size show() gives it, so a text taller than the
    // area scrolls instead of being squeezed.
    scroll->setWidgetResizable(false);
    toolkit::setBackgroundColor(scroll, Qt::transparent);
    // A thin indicator over the page, as a phone shows it.
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 4px; background: transparent; margin: 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 80); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // With no fill of its own, the viewport lets the view's background show behind the text.
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName("scrollContent");
    toolkit::setBackgroundColor(content, Qt::transparent);
    scroll->setWidget(content);
    return scroll;
}

void FullScreenText::show(QScrollArea& scroll, CTLabel& label, TextCellCache& layout) {
    QWidget* content = scroll.widget();
    label.setParent(content);
    toolkit::setBackgroundColor(&label, Qt::transparent);
    label.setNumberOfLines(0);
    const QSizeF area = toolkit::frame(&scroll).size();
    const QSizeF text = layout.textSize;
    double x = 0;
    double y = 0;
    // A text is centred only when at least 20 points are spare. A text 300 wide in a 355 area gets
    // x = 27.5; a text 340 wide leaves 15 spare and stays at x = 0.
    if (text.width() < area.width() - 20) x = (area.width() - text.width()) / 2;
    // A text shorter than the area less 20 is centred vertically; a longer one starts at the top
    // and scrolls.
    if (text.height() < area.height() - 20) y = (area.height() - text.height()) / 2;
    toolkit::setFrame(&label, QRectF(QPointF(x, y), text));
    // The content is the text plus 20 below it, and it reaches at least the label's far edges so a
    // centred label is never cut. A text 300×100 at (27.5, 200) gives a content of 328×300.
    const QSizeF contentSize(text.width(), text.height() + 20);
    content->resize(static_cast<int>(std::ceil(std::max(contentSize.width(), x + text.width()))),
                    static_cast<int>(std::ceil(std::max(contentSize.height(), y + text.height()))));
    layout.setFrameRef(nullptr);
    layout.showIn(label);
    label.show();
}
