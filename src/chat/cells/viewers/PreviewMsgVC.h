#pragma once
#include "general/markup/TextCellCache.h"
#include "im/model/Message.h"
#include "toolkit/screens/ViewController.h"

class CTLabel;
class QScrollArea;

// A text message read alone, full screen, in large type (a double tap on
// its bubble): on white for a received message, on the default green of
// own bubbles otherwise. A tap anywhere closes it. The chat screen presents
// it inside an MWPhotoBrowserNavController.
class PreviewMsgVC : public toolkit::ViewController {
    Q_OBJECT
public:
    // Own messages, whatever bubble colour the user chose.
    static constexpr uint32_t kOwnBackground = 0x3CC97C;

    explicit PreviewMsgVC(QWidget* parent = nullptr);

    const MessagePtr& message() const { return message_; }
    void setMessage(MessagePtr message) { message_ = std::move(message); }
    // The cell's layout; replaced by a large one whenever the text is not empty.
    const TextCellCachePtr& textCache() const { return textCache_; }
    void setTextCache(TextCellCachePtr cache) { textCache_ = std::move(cache); }

    void onClose();

    QScrollArea* scrollView() const { return scroll_; }
    CTLabel* label() const { return label_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    MessagePtr message_;
    TextCellCachePtr textCache_;
    QScrollArea* scroll_ = nullptr;
    CTLabel* label_ = nullptr;
};
