#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <QByteArray>
#include <QImage>

#include <functional>

class QLabel;
namespace toolkit {
class ImageView;
}

// The profile screen's avatar row: "头像" and my avatar (the JPEG picked on
// the screen, else my stored head image); a tap on the avatar goes to
// onHeaderClick.
class IconCellTableViewCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit IconCellTableViewCell(const QString& reuseIdentifier);
    static double getCellHeight() { return 100; }

    void setPhotoData(const QByteArray& jpeg);
    void setOnHeaderClick(std::function<void()> click) { onHeaderClick_ = std::move(click); }
    void refreshUI();

    toolkit::ImageView* avatarView() const { return avatar_; }

private:
    QByteArray photoData_;
    QWidget* panel_;
    QLabel* title_;
    toolkit::ImageView* avatar_;
    std::function<void()> onHeaderClick_;
};
