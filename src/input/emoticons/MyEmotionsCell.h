#pragma once
#include "general/controls/ProgressHUD.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/ViewController.h"

#include <QPointer>

#include <string>

class MoskAutoImageView;
class ProgressHUD;
class QLabel;
class StateButton;
namespace toolkit {
class ViewController;
}

// One pack of the catalogue on the my-emoticons screen: thumbnail, name,
// description and the action button (download, update, remove).
class MyEmotionsCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    enum State : unsigned { kDownload = 0, kUpdate = 1, kRemove = 2 };

    explicit MyEmotionsCell(const QString& reuseIdentifier);

    void setEmotionImageStr(const std::string& url);
    void setEmotionPkId(const std::string& pkId) { pkId_ = pkId; }
    const std::string& pkId() const { return pkId_; }
    void setEmotionLoadUrl(const std::string& url) { loadUrl_ = url; }
    void setTitle(const std::string& title);
    void setDesc(const std::string& desc);
    void setEmotionState(unsigned state);
    unsigned state() const { return state_; }
    void setSuperVC(toolkit::ViewController* screen) { superVC_ = screen; }

    // The action button.
    void actionBtnHandle();
    // The row's overlay, made once over the screen's view.
    ProgressHUD* progressHUDWithText(const QString& text);
    void hideProgressHUD();
    // A download that failed: the row is usable again.
    void downloadFailed();

    StateButton* actionBtn() const { return actionBtn_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* descLabel() const { return descLabel_; }
    ProgressHUD* progressHUD() const { return progressHUD_; }

protected:
    void layoutSubviews() override;

private:
    void applyState();

    MoskAutoImageView* imageView_;
    QLabel* titleLabel_;
    QLabel* descLabel_;
    StateButton* actionBtn_;
    QWidget* sepLine_;
    unsigned state_ = kDownload;
    std::string pkId_;
    std::string loadUrl_;
    QPointer<ProgressHUD> progressHUD_;
    QPointer<toolkit::ViewController> superVC_;
};
