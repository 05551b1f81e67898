#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <QPointer>

class InfoEditViewControllerDelegate;
namespace toolkit {
class TextField;
}

// A one-line text editor pushed onto the navigation stack. The field starts
// with the current value; "完成" hands {"type", "value"} to the delegate and
// pops, the back button pops without telling anyone. No length limit and no
// check: an empty text goes back as typed. While shown, the navigation bar
// shows; it is hidden again when the editor goes.
class InfoEditViewController : public ZarvoViewController {
    Q_OBJECT
public:
    // Types the openers use.
    static constexpr unsigned kWebName = 0;
    static constexpr unsigned kMaxTalkCount = 1;

    explicit InfoEditViewController(QWidget* parent = nullptr);

    void setNavTitle(const QString& title);
    void setPlaceholder(const QString& text) { placeholder_ = text; }
    QString placeholder() const { return placeholder_; }
    void setType(unsigned type) { type_ = type; }
    unsigned type() const { return type_; }
    // Not retained; `guard`, when given, is the delegate's object: once it
    // is gone the delegate is not called.
    void setDelegate(InfoEditViewControllerDelegate* delegate, QObject* guard = nullptr);

    toolkit::TextField* textField() const { return field_; }
    // "完成".
    void onDone();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    QString navTitle_;
    QString placeholder_;
    unsigned type_ = 0;
    InfoEditViewControllerDelegate* delegate_ = nullptr;
    QPointer<QObject> guard_;
    bool guarded_ = false;
    toolkit::TextField* field_ = nullptr;
};
