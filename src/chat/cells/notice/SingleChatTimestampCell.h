#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <string>

// A centred pill with a date and time: the time rows the IM manager puts
// before a message after a pause (type 101), and withdrawn messages (type
// -1), where it says who withdrew the message.
class SingleChatTimestampCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    explicit SingleChatTimestampCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // 25 for every row.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // What the pill says for a message.
    static std::string textFor(const Message& message);

    void refreshUI() override;

    toolkit::ImageView* timeButton() const { return button_; }
    QLabel* timeLabel() const { return label_; }

private:
    toolkit::ImageView* button_;
    QLabel* label_;
};
