#pragma once
#include "app/registry/ClassInfo.h"
#include "chat/base/ChatTextCell.h"
#include "general/bubble/MenuImageView.h"
#include "general/markup/CTLabel.h"

#include <QPointer>

class QLabel;
namespace toolkit {
class ActivityIndicatorView;
class ImageView;
}  // namespace toolkit

// The text message cell (type 1, and every row whose type no cell draws):
// the rich text of the message in a bubble, the sending state of own
// messages, the upload progress of an inline picture over the text, the
// long-press menu (copy, delete, withdraw, forward, and favourite when the
// text holds pictures), a double tap that reads the message full-screen and
// the links of the text (digits dial, addresses open in the in-app browser).
//
// The screen lays a message out with getCellCacheByMessage (kept per
// message id), sets the message and the layout, then calls refreshUI.
class SingleChatCell : public ChatTextCell, public MenuImageViewDelegate, public CTLabelDelegate {
    Q_OBJECT
public:
    // The label's tag, by which the screens find it in the bubble.
    static constexpr int kLabelTag = 9999;

    explicit SingleChatCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~SingleChatCell() override;

    static ClassPtr classInfo();
    // The laid-out message: its text in the chat font (the user's size less
    // 2), at most 240/320 of the screen wide, at least 30 wide; the row 30
    // points higher than the text. An empty body: text (30, 0), row (30, 40).
    static TextCellCachePtr getCellCacheByMessage(const Message& message);
    // The width the text may take (fixed at the first layout of the process).
    static double textWidthLimit();

    void setFrameWidth(double width) override { frameWidth_ = width; }
    double frameWidth() const { return frameWidth_; }
    void setDelegate(SingleChatCellDelegate* delegate) override { delegate_ = delegate; }
    void setMessage(MessagePtr message) override { message_ = std::move(message); }
    const MessagePtr& message() const override { return message_; }
    void setTextCache(TextCellCachePtr cache) override { textCache_ = std::move(cache); }
    const TextCellCachePtr& textCache() const { return textCache_; }
    void refreshUI() override;
    MenuImageView* backView() const override { return backView_; }
    QWidget* contentLabel() const override { return label_; }
    int indexForCellImagesAtLocation(const QPointF& pointInLabel) const override;
    QRectF getCellBackViewFrame() const override;

    CTLabel* label() const { return label_; }
    QWidget* progressView() const { return progressView_; }
    QLabel* progressLabel() const { return progressLabel_; }
    toolkit::ActivityIndicatorView* activityView() const { return spinner_; }
    toolkit::ImageView* failedView() const { return failedView_; }

    // MenuImageViewDelegate
    void onMenuActionWithType(int type) override;
    // CTLabelDelegate: digits only are dialled; addresses open in the browser.
    std::optional<bool> attributedLabelShouldFollowLink(CTLabel& label, const LinkResult& link) override;
    bool openURL(const QUrl& url) override;

    // A transfer step of a message's picture ("kNotifyFileManagerUpdate").
    void transferProgress(const std::string& messageId, double propress, const std::string& status,
                          const MessagePtr& transferred);
    // A tap on the failed mark.
    void tapFailed();

private:
    void addFavourites();

    double frameWidth_ = 0;
    SingleChatCellDelegate* delegate_ = nullptr;
    MessagePtr message_;
    TextCellCachePtr textCache_;
    MenuImageView* backView_;
    CTLabel* label_;
    QWidget* progressView_;
    QLabel* progressLabel_;
    toolkit::ActivityIndicatorView* spinner_;
    toolkit::ImageView* failedView_;
};
