/*
 * Builds the share card for a user, group or public account: the code for qrText's link, the head
 * image, the name and a tip, all sized from the view's width. viewDidLoad creates the widgets,
 * layoutSubviews places them and redraws the code when its size changes, and fill loads the
 * content. The more button snapshots the card into a share sheet. Its send-to-friend action opens
 * a contact picker, and the picker's chat callbacks receive the snapshot as a JPEG. The navigation
 * bar is shown while the card is up and put back for the screen beneath.
 */
#include "profile/qrcode/QRCodeViewDisplayController.h"

#include "profile/common/BorderedView.h"
#include "profile/common/ProfileNeighbours.h"
#include "profile/common/ProfileStyle.h"
#include "profile/qrcode/QRCodeGenerator.h"
#include "profile/qrcode/SaveImageActivity.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ContactsScreens.h"
#include "app/web/UIActivityViewController.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/drawing/WidgetSnapshot.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>

QRCodeViewDisplayController::QRCodeViewDisplayController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("QRCodeViewDisplayController"));
}

QRCodeViewDisplayController::~QRCodeViewDisplayController() = default;

std::optional<std::string> QRCodeViewDisplayController::qrText(int type, const std::string& jid)
{
    // An id is put into the link as it is: one that would end the query
    // value or begin a fragment is refused.
    if (jid.find_first_of("&#") != std::string::npos) return std::nullopt;
    switch (type) {
    case kUser:
        return "zarvo://user?id=" + jid;
    case kGroup:
        return "zarvo://group?id=" + jid;
    case kRobot:
        return "zarvo://robot?id=" + jid + "&type=robot";
    default:
        return std::nullopt;
    }
}

void QRCodeViewDisplayController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), toolkit::rgba(0xF1F1F1));
    // The more button calls onMoreClick, which builds the share sheet.
    auto* more = new toolkit::BarButtonItem(UIImageBrom::imageWithName("barbuttonicon_more@2x.png"), [this] { onMoreClick(); });
    more->setObjectName(QStringLiteral("moreButton"));
    navigationItem()->setRightBarButtonItem(more);

    // The card's children are only created here; layoutSubviews gives them their frames.
    auto* card = new BorderedView(view());
    card->setObjectName(QStringLiteral("qrCardView"));
    card->setFill(toolkit::rgba(0xEAEAEA));
    card->setBorder(0.5, toolkit::rgba(0xD1D1D1));
    card->setRadius(5);
    card_ = card;
    qrView_ = new toolkit::ImageView(card_);
    qrView_->setObjectName(QStringLiteral("qrImageView"));
    infoView_ = ProfileStyle::makeFilledView(card_, Qt::white);
    // The info strip takes mouse events itself instead of letting them through to the card.
    infoView_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    headView_ = new toolkit::ImageView(infoView_);
    headView_->setObjectName(QStringLiteral("qrHeadImageView"));
    headView_->setCornerRadius(5);
    headView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    nameLabel_ = new QLabel(infoView_);
    nameLabel_->setObjectName(QStringLiteral("qrNameLabel"));
    nameLabel_->setFont(toolkit::Fonts::boldSystemFont(14));
    ProfileStyle::setTextColor(nameLabel_, toolkit::rgba(0x333333));
    tipLabel_ = new QLabel(infoView_);
    tipLabel_->setObjectName(QStringLiteral("qrTipLabel"));
    tipLabel_->setFont(toolkit::Fonts::boldSystemFont(12));
    ProfileStyle::setTextColor(tipLabel_, toolkit::rgba(0x999999));
    // Layout must come before fill, because fill draws the code at qrView_'s frame width. Without
    // it, the code would be drawn at the unplaced size.
    layoutSubviews();
    fill();
}

void QRCodeViewDisplayController::layoutSubviews()
{
    // Layout can run before viewDidLoad has built the card, and then there is nothing to place.
    if (!card_) return;
    const double w = width();
    const double h = height();
    // The card is w − 80 wide and w − 20 tall, centred vertically. Example: w 375 and h 667 give a
    // 295 × 355 card at y 136.
    toolkit::setFrame(card_, 40, (h - w - 20) / 2, w - 80, w - 20);
    const double c = w - 80;
    const double cardHeight = w - 20;
    // The code fills the card's width less 20-point margins. For w 375 that is 255 × 255, and the
    // 60-point info strip sits at the card's bottom, at y 295.
    toolkit::setFrame(qrView_, 20, 20, c - 40, c - 40);
    toolkit::setFrame(infoView_, 0, cardHeight - 60, c, 60);
    toolkit::setFrame(headView_, 10, 10, 40, 40);
    toolkit::setFrame(nameLabel_, 60, 10, c - 60 - 10, 20);
    toolkit::setFrame(tipLabel_, 60, 30, c - 60 - 10, 20);
    // The code is drawn at the view's size, one pixel per point.
    if (!qrView_->image().isNull() && qrView_->image().width() != static_cast<int>(c - 40)) fill();
}

// Chooses the tip, head image and title by qrType_. An unknown type returns early and leaves the
// labels and the code untouched.
void QRCodeViewDisplayController::fill()
{
    auto manager = KX_IMManager::sharedInstance();
    const std::optional<std::string> text = qrText(qrType_, jid_);
    QString tipKey;
    QImage head;
    QString title;
    switch (qrType_) {
    case kUser:
        tipKey = QStringLiteral("qrcode_tips_user");
        head = QtImGraphics::imageOf(manager->myHeaderImage());
        title = ProfileStyle::text("myself_tab_qrcode");
        break;
    case kGroup:
        tipKey = QStringLiteral("qrcode_tips_group");
        head = QtImGraphics::imageOf(manager->getGroupImageByGroupId(jid_));
        title = ProfileStyle::text("group_qr_code");
        break;
    case kRobot: {
        tipKey = QStringLiteral("qrcode_tips_public_number");
        // A public account's card is looked up by the full address, the id joined to the IM domain
        // with "@". Its head image is then found by the card's HeaderSrc file name.
        const base::Value card = manager->getPublicNumberCardByJid(jid_ + "@" + manager->getDomain());
        head = QtImGraphics::imageOf(manager->getPublicNumberHeaderImageByFileName(PayloadJson::text(card, "HeaderSrc")));
        // The localized title's %@ placeholder is replaced by the account name.
        title = ProfileStyle::text("qrcode_@_qrcode").replace(QStringLiteral("%@"), QString::fromStdString(name_));
        break;
    }
    default:
        return;
    }
    setTitle(title);
    nameLabel_->setText(QString::fromStdString(name_));
    headView_->setImage(head);
    // The localized tip is shown only when a link text exists. An id refused by qrText gets the
    // fixed notice and an empty code image instead.
    if (text) {
        tipLabel_->setText(ProfileStyle::text(tipKey.toStdString()));
        // Drawn at qrView_'s current width, one pixel per point; layoutSubviews compares against
        // this width to decide when to redraw.
        qrView_->setImage(QRCodeGenerator::qrImageForString(QString::fromStdString(*text), toolkit::frame(qrView_).width()));
    } else {
        tipLabel_->setText(QString::fromUtf8("该号码无法生成二维码"));
        qrView_->setImage(QImage());
    }
}

// The screen beneath and the bar's hidden state are saved only when that screen changes. Coming
// back after a screen above closes therefore keeps the state saved the first time, not the shown
// bar this screen set.
void QRCodeViewDisplayController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) {
        const auto stack = nav->viewControllers();
        const int at = stack.indexOf(this);
        if (at > 0 && stack.at(at - 1) != below_) {
            below_ = stack.at(at - 1);
            oldNavHidden_ = nav->isNavigationBarHidden();
        }
        // The card always shows the bar, whatever the screen beneath had.
        nav->setNavigationBarHidden(false, animated);
    }
}

void QRCodeViewDisplayController::viewWillDisappear(bool animated)
{
    ZarvoViewController::viewWillDisappear(animated);
    // The bar goes back as it was only for the screen this one came over; a
    // screen opened above or instead of it (a chat the send-to-friend picker
    // opens) keeps the bar.
    toolkit::NavigationController* nav = navigationController();
    // The saved state is restored only when the saved screen beneath is the top one again, that
    // is, when this screen is leaving the stack back to it.
    if (nav && below_ && nav->topViewController() == below_) nav->setNavigationBarHidden(oldNavHidden_, animated);
}

// Renders the card and its children into a transparent image of the card's size at scale 1;
// returns a null image if the view was never loaded.
QImage QRCodeViewDisplayController::convertViewToImage() const
{
    if (!card_) return {};
    QImage image(card_->size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    toolkit::WidgetSnapshot::render(card_, &painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// Each press snapshots the card as it looks at that moment and builds a new sheet, replacing any
// earlier sheet_.
void QRCodeViewDisplayController::onMoreClick()
{
    const QImage image = convertViewToImage();
    std::vector<std::unique_ptr<UIActivity>> activities;
    // This controller serves as both delegate and guard, so a pick arriving after it is destroyed
    // does nothing.
    activities.push_back(std::make_unique<KXActivityToFriend>(this, this));
    activities.push_back(std::make_unique<SaveImageActivity>(image, QStringLiteral("QRCode")));
    sheet_ = std::make_unique<UIActivityViewController>(std::move(activities));
    // Releasing ownership and using deleteLater, rather than resetting sheet_, keeps the sheet
    // alive until control has left its own callback.
    sheet_->setCompletionHandler([this](const QString&, bool) {
        // The sheet is let go once it has finished its own work.
        if (sheet_) sheet_.release()->deleteLater();
    });
    sheet_->present();
}

// Opens the contact picker inside its own navigation controller. It is presented from the
// navigation stack when there is one; picker_ keeps the picker alive while its callbacks can still
// come here.
void QRCodeViewDisplayController::performActivity()
{
    picker_ = ContactsScreens::shared().makeContactSelection();
    picker_->setDelegate(this);
    auto* nav = new ZarvoNavController(picker_->screen());
    if (toolkit::NavigationController* own = navigationController()) own->presentViewController(nav, true);
    else presentViewController(nav, true);
}

// The card is rendered again at send time and encoded in memory as a JPEG of quality 80, then
// handed to the chosen chat. The group flag tells a group chat from a one-to-one chat.
void QRCodeViewDisplayController::handCardTo(toolkit::ViewController* chat, bool group)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    convertViewToImage().save(&buffer, "JPG", 80);
    ProfileNeighbours::shared().handImageToChat(chat, group, jpeg);
}

// A person or a group receives the same card; only the group flag differs.
void QRCodeViewDisplayController::contactSelectionViewControllerChatVC(ContactSelection&, toolkit::ViewController* chatVC)
{
    handCardTo(chatVC, false);
}

void QRCodeViewDisplayController::contactSelectionViewControllerGroupChatVC(ContactSelection&,
                                                                            toolkit::ViewController* groupChatVC)
{
    handCardTo(groupChatVC, true);
}
