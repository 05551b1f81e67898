#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

// A contact card (type 256): a bubble headed "推荐联系人" with the
// recommended user's avatar, name and department from the contact store. A
// tap opens that user's card; a failed own card offers a resend from its
// failed mark. The card JSON ({"userId"}) is in the extend information of a
// message built in memory and in the body of a stored one; the cell copies
// it into the body before it reads it.
class CardShareMsgCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "推荐联系人";

    explicit CardShareMsgCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~CardShareMsgCell() override;

    static ClassPtr classInfo();
    // 140 in a group chat, 120 otherwise.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // The card's user id after the source rule (the message's body then holds the JSON).
    static std::string cardUserId(Message& message);

    void refreshUI() override;
    // A tap on the bubble: the recommended user's card.
    void tapHandle();
    // A tap on the failed mark: rebuilds the card message and asks for a resend.
    void tapGesHandle();

    QLabel* titleLabel() const { return title_; }
    QWidget* splitLine() const { return split_; }
    toolkit::ImageView* cardAvatar() const { return cardAvatar_; }
    QLabel* cardNameLabel() const { return cardName_; }
    QLabel* cardDescLabel() const { return cardDesc_; }

private:
    QLabel* title_;
    QWidget* split_;
    toolkit::ImageView* cardAvatar_;
    QLabel* cardName_;
    QLabel* cardDesc_;
};
