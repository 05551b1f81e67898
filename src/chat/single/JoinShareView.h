#pragma once
#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
namespace toolkit {
class ImageView;
}

// The bar across the top of a one-to-one chat while a live location share
// runs there. Collapsed, 44 points high: "<starter>正在共享位置" and an
// arrow; a tap opens the join question, which grows the bar (0.1 s) to hold
// the question and the buttons "取消" and "加入"; "取消" returns it to the
// collapsed bar (0.3 s). What joining means is the owner's.
class JoinShareView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kCollapsedHeight = 44;
    static constexpr const char* kQuestion = "加入位置共享，聊天中其他人也能看到你的位置，确定加入？";

    // `starterName` is asked each time the collapsed bar is built.
    JoinShareView(double width, std::function<std::string()> starterName, QWidget* parent);

    void setOnTapped(std::function<void()> tapped) { onTapped_ = std::move(tapped); }
    void setOnCancel(std::function<void()> cancel) { onCancel_ = std::move(cancel); }
    void setOnJoin(std::function<void()> join) { onJoin_ = std::move(join); }

    // The collapsed bar.
    void showCollapsed();
    // The join question, growing in 0.1 s; its buttons show at the end.
    void showQuestion();
    // Back to the collapsed bar in 0.3 s.
    void collapse();
    bool isAskingToJoin() const { return asking_; }

    QLabel* label() const { return label_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* joinButton() const { return joinButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void clearContents();
    QPushButton* makeButton(const char* text, unsigned colour, const char* objectName);

    double width_;
    std::function<std::string()> starterName_;
    std::function<void()> onTapped_;
    std::function<void()> onCancel_;
    std::function<void()> onJoin_;
    QLabel* label_ = nullptr;
    toolkit::ImageView* arrow_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* joinButton_ = nullptr;
    bool asking_ = false;
};
