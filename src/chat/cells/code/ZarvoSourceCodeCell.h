#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include "base/Value.h"

// A code snippet (type 64): a bubble with a text-file icon captioned
// "代码段", the language as title and the first lines of the code. A tap
// opens the snippet in ZarvoSourceCodeVC. The body is {"Code", "CodeType",
// "CodeStyle"}; any other body is shown as plain code.
class ZarvoSourceCodeCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr const char* kPlainTitle = "Source Code";

    explicit ZarvoSourceCodeCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // 110 in a group chat, 90 otherwise.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // What the viewer gets: the body's dictionary, or {"Code": the body,
    // "CodeType": "languare-objectivec"} for a body that is no dictionary
    // with at least one entry.
    static base::Value sourceCodeDic(const Message& message);

    void refreshUI() override;
    void tapHandle();
    void onMenuActionWithType(int type) override;

    QWidget* codeContentView() const { return content_; }
    toolkit::ImageView* iconView() const { return icon_; }
    QLabel* captionLabel() const { return caption_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* codeLabel() const { return code_; }

private:
    QWidget* content_;
    toolkit::ImageView* icon_;
    QLabel* caption_;
    QLabel* title_;
    QLabel* code_;
};
