#pragma once
#include "app/registry/ClassInfo.h"
#include "general/bubble/MenuImageView.h"
#include "general/markup/MessageFacts.h"
#include "im/model/Message.h"
// TableViewCell::tableView() needs the table complete.
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
// The owning screen is held by a QPointer: the class must be complete here.
#include "toolkit/screens/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <cstdint>
#include <stdexcept>
#include <string>

class QLabel;
class ZarvoMsgBaloonBaseCellDelegate;
namespace toolkit {
class ActivityIndicatorView;
class ImageView;
}  // namespace toolkit

// The base of every pluggable message cell: a table cell with the bubble
// (a MenuImageView with its long-press menu), the sender's avatar and name
// on received group rows, the "sending" spinner and the "failed" mark of own
// messages. A cell class derives from it, describes itself with a
// MsgCellClass (its name and its row height) and is entered in the chat
// layer's cell catalogue (see ChatCellCatalog.h); the registry then hands it
// out for its message types.
//
// The contract of a cell class:
// - a static getCellHeightWihtMessage(message, chatType): the whole row
//   height (bubble plus margins, plus the name's room in group chats);
// - a constructor (reuse identifier) that calls initBackViewAndHeaderName()
//   for the common parts, then builds its own views; a class without a menu
//   sets the bubble's menu list to none;
// - refreshUI(): gives the bubble the message when it wants the shape to
//   point the message's way (backView()->setMessage), works out the
//   bubble's size, calls setBackViewWithWidth(), then places its own views
//   relative to backView() (or gives the bubble an image of its own after
//   the call, which replaces the shape);
// - onMenuActionWithType() when it has a menu: 0 copies the body through
//   the bubble, 1, 3 and 4 go to the delegate's processEvent.
//
// The hosting screen makes a cell once per reuse identifier and sets
// frameWidth, chatType and delegate once; for every row it sets
// owerViewController and message, then calls refreshUI. Main thread only.
class ZarvoMsgBaloonBaseCell : public toolkit::TableViewCell, public MenuImageViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* kClassName = "ZarvoMsgBaloonBaseCell";
    // Posted (sender: the Message) when the failed mark of a failed message is tapped.
    static constexpr const char* kXmppStreamReSendMessage = "kXmppStreamReSendMessage";

    // What a cell class without its own height or layout raises.
    class Exception : public std::logic_error {
    public:
        static constexpr const char* kName = "ZarvoMsgBaloonBaseCell Exception";
        explicit Exception(const std::string& reason) : std::logic_error(reason) {}
        const char* name() const { return kName; }
    };

    explicit ZarvoMsgBaloonBaseCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~ZarvoMsgBaloonBaseCell() override;

    // This class as the registries know it (a MsgCellClass).
    static ClassPtr classInfo();
    // The row height of a message; each class gives its own (the base raises).
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // The bubble pictures of received and own rows: none, so the bubble draws
    // its shape in the chat colours.
    static QImage leftBallocImage();
    static QImage rightBallcoImage();
    // The fields of a message that the bubble and text views read.
    static MessageFacts factsOf(const Message& message);

    // Lays the cell out for its message; each class gives its own (the base raises).
    virtual void refreshUI();

    // Builds the five common views in the content view.
    void initBackViewAndHeaderName();
    // Places the bubble (width x height), the name and avatar, and the send
    // state marks, by the message's direction and state.
    void setBackViewWithWidth(double width, double height);
    // The bubble's rectangle in the coordinates of the table's content.
    QRectF getCellBackViewFrame() const;

    // An avatar tap: the sender's user card (received rows only).
    void onHeaderViewClick();
    // An avatar long press: mentions the sender once the press begins (the
    // input bar's "ATSomeOneNotifacation" with the nickname as object).
    void longGesHandle(bool began);
    // A tap on the failed mark: asks for a resend while the message failed.
    void tapGesHandle();

    MenuImageView* backView() const { return backView_; }
    toolkit::ImageView* HeadView() const { return headView_; }
    QLabel* nameLabel() const { return nameLabel_; }
    toolkit::ActivityIndicatorView* actIndView() const { return actIndView_; }
    toolkit::ImageView* msgSendFailedImageView() const { return msgSendFailedImageView_; }

    bool isReply() const { return isReply_; }
    void setIsReply(bool reply) { isReply_ = reply; }
    int32_t chatType() const { return chatType_; }
    void setChatType(int32_t chatType) { chatType_ = chatType; }
    ZarvoMsgBaloonBaseCellDelegate* delegate() const { return delegate_; }
    // Not owned; the screen outlives its cells.
    void setDelegate(ZarvoMsgBaloonBaseCellDelegate* delegate) { delegate_ = delegate; }
    toolkit::ViewController* owerViewController() const { return owerViewController_; }
    void setOwerViewController(toolkit::ViewController* controller) { owerViewController_ = controller; }
    double frameWidth() const { return frameWidth_; }
    void setFrameWidth(double width) { frameWidth_ = width; }
    const MessagePtr& message() const { return message_; }
    // Only stores it; the caller calls refreshUI afterwards.
    void setMessage(MessagePtr message) { message_ = std::move(message); }

protected:
    // A press on the avatar starts afresh: a long press does not end in a tap.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The common views; subclasses that build their own bubble may set backView_.
    MenuImageView* backView_ = nullptr;
    toolkit::ImageView* headView_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    toolkit::ActivityIndicatorView* actIndView_ = nullptr;
    toolkit::ImageView* msgSendFailedImageView_ = nullptr;

private:
    bool isReply_ = false;
    int32_t chatType_ = 1;
    ZarvoMsgBaloonBaseCellDelegate* delegate_ = nullptr;
    QPointer<toolkit::ViewController> owerViewController_;
    double frameWidth_ = 0;
    MessagePtr message_;
    bool avatarLongPressed_ = false;
};
