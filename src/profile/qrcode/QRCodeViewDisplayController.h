#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "app/seams/ContactSelection.h"
#include "profile/qrcode/KXActivityToFriend.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class UIActivityViewController;
namespace toolkit {
class ImageView;
}

// The QR card of a user (my own), a group or a public account: the code,
// the head image and name, a tip line, and a share button that sends the
// card as a picture to a friend or group or saves it.
class QRCodeViewDisplayController : public ZarvoViewController,
                                    public KXActivityToFriendDelegate,
                                    public ContactSelectionViewControllerDelegate {
    Q_OBJECT
public:
    enum QRType : int { kUser = 0, kGroup = 1, kRobot = 2 };

    explicit QRCodeViewDisplayController(QWidget* parent = nullptr);
    ~QRCodeViewDisplayController() override;

    void setJid(const std::string& jid) { jid_ = jid; }
    void setName(const std::string& name) { name_ = name; }
    void setQRtype(int type) { qrType_ = type; }

    // The text a card of that kind and id carries; none for another kind,
    // and none for an id holding "&" or "#", which would change the link.
    static std::optional<std::string> qrText(int type, const std::string& jid);

    // The share button.
    void onMoreClick();
    // The card drawn at scale 1.
    QImage convertViewToImage() const;

    void performActivity() override;
    void contactSelectionViewControllerChatVC(ContactSelection& picker, toolkit::ViewController* chatVC) override;
    void contactSelectionViewControllerGroupChatVC(ContactSelection& picker,
                                                   toolkit::ViewController* groupChatVC) override;

    QWidget* cardView() const { return card_; }
    toolkit::ImageView* qrImageView() const { return qrView_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QLabel* tipLabel() const { return tipLabel_; }
    UIActivityViewController* shareSheet() const { return sheet_.get(); }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void fill();
    void handCardTo(toolkit::ViewController* chat, bool group);

    std::string jid_;
    std::string name_;
    int qrType_ = 0;
    QWidget* card_ = nullptr;
    toolkit::ImageView* qrView_ = nullptr;
    QWidget* infoView_ = nullptr;
    toolkit::ImageView* headView_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* tipLabel_ = nullptr;
    // The screen under this one when it came, and the bar's state then.
    QPointer<toolkit::ViewController> below_;
    bool oldNavHidden_ = false;
    std::unique_ptr<UIActivityViewController> sheet_;
    std::unique_ptr<ContactSelection> picker_;
};
