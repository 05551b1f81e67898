#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include "general/markup/CTLabel.h"

#include <QSizeF>

// A customer-service note's address as underlined white text in a bubble
// of its own (no menu, no sending state). No screen of this system creates
// it; it is kept for the note's payload ({"url", ...}).
class KX_ProductNoteCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    explicit KX_ProductNoteCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // The note text's height + 30.
    static double getCellHeightWithContent(const std::string& body);
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // The note's text size: its "url", 15 points, at most 240/320 of the screen wide.
    static QSizeF textSize(const std::string& body);

    void refreshUI() override;
    // Does nothing.
    void onClick() {}

    MenuImageView* noteBubble() const { return bubble_; }
    CTLabel* titleLabel() const { return title_; }

private:
    MenuImageView* bubble_;
    CTLabel* title_;
};
