#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <QImage>

class QLabel;
namespace toolkit {
class ImageView;
}

// A row of the explore tab (and the me tab's red-packet and balance rows):
// an icon, a title, an optional top line, a bottom line and an unread dot.
// Callers set isFirst, isLast, iconImage and title, call refeshUI, then set
// hasNotRead.
class ZRCommonCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ZRCommonCell(const QString& reuseIdentifier);

    // Chat font size + 32.
    static double getCellHeight();

    void setIconImage(const QImage& image) { iconImage_ = image; }
    void setTitle(const QString& title) { title_ = title; }
    void setIsFirst(bool first) { isFirst_ = first; }
    void setIsLast(bool last) { isLast_ = last; }
    bool isFirst() const { return isFirst_; }
    bool isLast() const { return isLast_; }
    // Shows or hides the unread dot at once.
    void setHasNotRead(bool hasNotRead);
    bool hasNotRead() const { return hasNotRead_; }

    void refeshUI();

    toolkit::ImageView* iconImageView() const { return iconImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* topLine() const { return topLine_; }
    QWidget* bottomLine() const { return bottomLine_; }
    toolkit::ImageView* notReadFlag() const { return notReadFlag_; }

private:
    QImage iconImage_;
    QString title_;
    bool isFirst_ = false;
    bool isLast_ = false;
    bool hasNotRead_ = false;
    toolkit::ImageView* iconImageView_;
    QLabel* titleLabel_;
    QWidget* topLine_;
    QWidget* bottomLine_;
    toolkit::ImageView* notReadFlag_;
};
