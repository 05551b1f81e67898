#pragma once
#include "app/seams/MainTabView.h"
#include "profile/info/InfoEditViewControllerDelegate.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/Value.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <string>
#include <vector>

class QLabel;
namespace toolkit {
class AlertView;
class ImageView;
class TableView;
class TableViewCell;
}

// The me tab: a 300-point header (my head image blurred behind my avatar,
// my name and signature) over one list of rows chosen by key: account id,
// web name, introduction, my QR card, privacy settings, the new-message
// switch, clear cache, log out and the version line. It keeps the user type
// ("merchant" or not) current for the application and announces it with
// "UserTypeInfoDidChangeNotification" after every profile fetch.
//
// Every screen it opens is pushed on the main tab controller's navigation
// controller. Row heights and fonts follow the chat font size S.
class MySelfView : public MainTabView,
                   public toolkit::TableViewDataSource,
                   public toolkit::TableViewDelegate,
                   public InfoEditViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kUserTypeInfoDidChangeNotification = "UserTypeInfoDidChangeNotification";
    static constexpr const char* kPirunCookieKey = "PirunCookie";
    static constexpr double kHeaderHeight = 300;

    explicit MySelfView(QWidget* parent = nullptr);
    ~MySelfView() override;

    // The rows for a user type, in display order.
    static std::vector<std::string> rowsForUserType(bool merchant);
    // Whether the stored login cookie says "merchant".
    static bool storedUserIsMerchant();
    // The header background's frame for a content offset (pulled down: it
    // grows with the pull, centred, its top following it); none when the
    // frame stays as it is.
    static bool headerBackgroundFrameForOffset(double offsetY, double tableWidth, QRectF* frame);
    // Where a tap on the header background at `point` goes.
    static bool tapOpensSignatureEditor(QPointF point, double signatureTop);

    void viewWillAppear(bool animated) override;
    void setVisible(bool visible) override;

    void initDatasource();
    void getUserInfo();
    void refreshUI();
    void setUpTableViewHeader();

    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const base::Value& userInfo() const { return userInfo_; }
    const std::string& userId() const { return userId_; }
    const base::Value& userVCardInfo() const { return userVCardInfo_; }
    toolkit::TableView* tableView() const { return tableView_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* descLabel() const { return descLabel_; }
    toolkit::ImageView* headerBackImageView() const { return headerBackImageView_; }
    toolkit::ImageView* avatarView() const { return avatar_; }
    QWidget* statusBarBacking() const { return statusBarBacking_; }

    // Header taps.
    void onHeaderBgViewClick(QPointF point);
    void descTapGesHandle();
    void onUserHeaderClick();
    // The row actions that no row of the lists shows.
    void onNewMsgNotifySwitch(bool on);

    // toolkit::TableViewDataSource / TableViewDelegate
    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void scrollViewDidScroll(toolkit::TableView& tableView) override;

    void infoEditViewControllerWillBackWithInfo(InfoEditViewController& editor, const base::Value& info) override;

    static bool rowHighlights(const std::string& key);
    static double rowHeight(const std::string& key, double fontSize);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void pushScreen(QWidget* screen);
    void showClearCacheAlert();
    void logout(bool clearCache);
    void updateFont();
    void placeAvatar();
    void placeStatusBarBacking();
    void applyUserType(const base::Value& row);
    toolkit::TableViewCell* plainCell(toolkit::TableView& tableView, const std::string& key);

    std::string userName_;
    std::string userId_;
    base::Value userInfo_ = base::Value::object();
    base::Value userVCardInfo_;
    std::vector<std::string> dataSource_;
    toolkit::TableView* tableView_ = nullptr;
    QWidget* header_ = nullptr;
    toolkit::ImageView* headerBackImageView_ = nullptr;
    toolkit::ImageView* avatar_ = nullptr;
    // The strip under the window's status bar while the list is scrolled up.
    QWidget* statusBarBacking_ = nullptr;
    toolkit::ImageView* statusBarBackingImage_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* descLabel_ = nullptr;
    QPointer<toolkit::AlertView> checkversionView_;
};
