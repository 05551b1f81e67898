#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "profile/info/InfoEditViewControllerDelegate.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/Value.h"

#include <QByteArray>
#include <QImage>

#include <string>
#include <vector>

namespace toolkit {
class TableView;
}

// "个人信息": my avatar, name, account, introduction, web nickname (merchant
// accounts only) and my QR card row; the web nickname is edited in the field
// editor, the avatar replaced from the photos library or the camera
// (uploaded in the background), and a tap on the avatar shows it large.
class MySelfInfoViewController : public ZarvoViewController,
                                 public toolkit::TableViewDataSource,
                                 public toolkit::TableViewDelegate,
                                 public InfoEditViewControllerDelegate {
    Q_OBJECT
public:
    explicit MySelfInfoViewController(QWidget* parent = nullptr);

    void setUserId(const std::string& userId) { userId_ = userId; }
    void setUserInfo(const base::Value& userInfo) { userInfo_ = userInfo; }
    void setUserName(const std::string& userName) { userName_ = userName; }
    void setIcon(const QImage& icon) { icon_ = icon; }

    // The rows for a merchant account or another.
    static std::vector<std::string> rowsFor(bool merchant);
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const base::Value& userInfoDic() const { return userInfoDic_; }
    const QByteArray& photoData() const { return photoData_; }
    toolkit::TableView* tableView() const { return tableView_; }

    // The avatar: shown large, or replaced (choice 0: the photos library,
    // 1: the camera where there is one, 2: nothing).
    void userHeaderClick();
    void changeAvatar(int choice);
    // A picked picture: fitted into 120 x 120 points, JPEG at quality 0.5,
    // shown at once and uploaded in the background.
    void pickedAvatar(const QImage& image);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void infoEditViewControllerWillBackWithInfo(InfoEditViewController& editor, const base::Value& info) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    std::string userId_;
    base::Value userInfo_;
    std::string userName_;
    QImage icon_;
    QByteArray photoData_;
    base::Value userInfoDic_ = base::Value::object();
    std::vector<std::string> dataSource_;
    toolkit::TableView* tableView_ = nullptr;
};
