#pragma once
#include <QWidget>

#include <functional>

class QPushButton;

// The agreement row under the login screens' buttons, 258 points wide: a
// check box (ticked at start), "我已阅读并同意" and the link to the terms.
class AgreementRow : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidth = 258;
    static constexpr double kHeight = 18;

    AgreementRow(const QString& agreeText, const QString& termsTitle, std::function<void()> onToggle,
                 std::function<void()> onTerms, QWidget* parent = nullptr);

    QPushButton* agreeButton() const { return agree_; }
    bool isAgreed() const;

private:
    QPushButton* agree_;
};
