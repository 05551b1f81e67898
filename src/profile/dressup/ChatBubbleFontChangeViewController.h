#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "profile/dressup/AppearanceSamples.h"

#include "toolkit/lists/TableViewDataSource.h"

#include "base/Value.h"

#include <QColor>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

class ColorPickerView;
class QPushButton;
class TextInputAlert;
namespace toolkit {
class TableView;
}

// The chat colours: four sample buttons (received bubble and text, own
// bubble and text) open a colour picker over the panel, whose every change
// shows at once in the sample chat (it is written to the store); "保  存"
// keeps it, "取  消" and leaving unsaved put the saved colours back; another
// button restores the defaults. Leaving after a save copies the saved
// colours to the server.
class ChatBubbleFontChangeViewController : public ZarvoViewController,
                                           public toolkit::TableViewDataSource,
                                           public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kOtherBubbleTag = 1000;
    static constexpr int kResetTag = 1004;
    static constexpr int kPickerTag = 2000;

    explicit ChatBubbleFontChangeViewController(QWidget* parent = nullptr);

    // The six hexadecimal digits of an entry ("0x" prefix allowed, either
    // case); none for anything else.
    static std::optional<int64_t> parseHexColour(const std::string& text);
    // The stored form of a picked colour: red, green and blue cut to whole
    // steps of 1/255, the picker's opacity.
    static base::Value colourEntry(const QColor& color, double alpha);

    const base::Value& chatColorInfo() const { return chatColorInfo_; }
    const base::Value& lastChatColorInfo() const { return lastChatColorInfo_; }
    bool isSaved() const { return isSaved_; }
    bool isValueChange() const { return isValueChange_; }
    ColorPickerView* picker() const { return picker_; }
    QPushButton* colourButton(int tag) const;
    toolkit::TableView* sampleTable() const { return table_; }

    // The panel's buttons and the picker's.
    void onColourButton(int tag);
    void onSave();
    void onCancel();
    void onReset();
    void onHexEntry();
    void applyHexText(const std::string& text);
    void pickerChanged();

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void refresh();
    void store(const base::Value& info);
    void showHud(const QString& message);
    void buildPicker();

    base::Value chatColorInfo_;
    base::Value lastChatColorInfo_;
    bool isSaved_ = true;
    bool isValueChange_ = false;
    int changeBtnType_ = 0;
    std::vector<AppearanceSample> placeholderMsgs_;
    toolkit::TableView* table_ = nullptr;
    QWidget* settingView_ = nullptr;
    std::vector<QPushButton*> buttons_;  // tags 1000 to 1004
    ColorPickerView* picker_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* hexButton_ = nullptr;
    QPointer<TextInputAlert> rgbPopView_;
};
