#pragma once
#include "media/library/PhotoFetchResult.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

namespace toolkit {
class ImageView;
}

// A group row of the older picker: the poster (its newest picture) 78
// points high, the name ("camera roll" in any case shown as "相机胶卷"), the
// number of items and a split line.
class ZRImageAlbumCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ZRImageAlbumCell(const QString& reuseIdentifier);
    static double getCellHeight() { return 90; }
    static QString displayName(const QString& groupName);

    void bind(const QString& groupName, const PhotoFetchResult& assets);
    QLabel* titleLabel() const { return title_; }
    QLabel* countLabel() const { return count_; }
    toolkit::ImageView* posterView() const { return poster_; }
    QString accessibilityText() const;

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    toolkit::ImageView* poster_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QString name_;
    long items_ = 0;
};
