#pragma once
#include "profile/dressup/AppearanceSamples.h"

#include "general/markup/MessageFacts.h"
#include "general/markup/TextCellCache.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <QImage>
#include <QString>

class CTLabel;
class MenuImageView;
class QLabel;
namespace toolkit {
class ImageView;
}

// A sample chat message of the appearance screens, drawn with the chat's
// own bubble and rich text label as a group chat row shows it: the head
// image at its side, received messages under their sender's name, the text
// in the chat font size (S - 2) and the bubble and text colours of the
// appearance settings. The layout is made anew for the current size.
class AppearanceSampleChatCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit AppearanceSampleChatCell(const QString& reuseIdentifier);

    // The layout of a message for a table `viewWidth` wide at the current
    // chat font size; its CellSize height is the row's height.
    static TextCellCachePtr getCellCacheByMessage(const MessageFacts& message, double viewWidth);
    static QFont textFont();
    // The row of a sample in a table: a cell of the table's (one kind per
    // direction) laid out for the table's width now and the current size,
    // and that row's height.
    static AppearanceSampleChatCell* cellFor(toolkit::TableView& table, const AppearanceSample& sample);
    static double heightFor(toolkit::TableView& table, const AppearanceSample& sample);

    void setFrameWidth(double width) { frameWidth_ = width; }
    void setMessage(const MessageFacts& message, const QString& nickName, const QImage& head);
    void setTextCache(const TextCellCachePtr& cache) { cache_ = cache; }
    void refreshUI();

    MenuImageView* bubble() const { return bubble_; }
    CTLabel* textLabelView() const { return label_; }
    QLabel* nickLabel() const { return nick_; }

protected:
    // A row the table gives another width (a screen whose table gets its
    // size after making its rows) lays its message out for that width.
    void layoutSubviews() override;

private:
    double frameWidth_ = 375;
    MessageFacts message_;
    QString nickName_;
    TextCellCachePtr cache_;
    toolkit::ImageView* head_;
    QLabel* nick_;
    MenuImageView* bubble_;
    CTLabel* label_;
};
