#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/lists/TableViewDataSource.h"

#include <QImage>

#include <functional>
#include <map>

namespace toolkit {
class TableView;
}

// "系统自带背景图": the 27 built-in backgrounds in nine rows of three. A tap
// hands the full-size picture to onPick and goes back.
class DefaultChatBGImageSelectController : public ZarvoViewController,
                                           public toolkit::TableViewDataSource,
                                           public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPictures = 27;
    static constexpr int kPerRow = 3;

    explicit DefaultChatBGImageSelectController(QWidget* parent = nullptr);

    // "chatBGImage_<n>.jpg".
    static QString pictureName(int number);
    static QImage fullPicture(int number);
    // The thumbnail of a picture, drawn once per grid and kept by name; null
    // when the picture cannot be loaded.
    QImage thumbnail(int number);

    void setOnPick(std::function<void(const QImage&)> onPick) { onPick_ = std::move(onPick); }
    void selectPicture(int number);
    toolkit::TableView* tableView() const { return tableView_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    std::map<QString, QImage> chatBgDic_;
    std::function<void(const QImage&)> onPick_;
    toolkit::TableView* tableView_ = nullptr;
};
