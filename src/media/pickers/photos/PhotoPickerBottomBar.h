#pragma once
#include <QWidget>

class MediaButton;

// The pickers' bar under the grid and the preview: preview, edit, the
// quality choice and send, on 0xF1F1F1 with a hairline along its top.
class PhotoPickerBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 46;

    // `withPreview` false leaves the preview button out (the preview screen's bar).
    explicit PhotoPickerBottomBar(bool withPreview, QWidget* parent = nullptr);

    MediaButton* previewButton() const { return preview_; }
    MediaButton* editButton() const { return edit_; }
    MediaButton* photoTypeButton() const { return photoType_; }
    MediaButton* sendButton() const { return send_; }
    // n selected of at most `maximum`: the enabled buttons and the send title.
    void setSelectionCount(long n, long maximum);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MediaButton* preview_ = nullptr;
    MediaButton* edit_;
    MediaButton* photoType_;
    MediaButton* send_;
};
