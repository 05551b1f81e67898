#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace toolkit {

class AlertBase;

// Every alert and action sheet shown in this process, in order, with what it
// showed and which button ended it, so that a test can read them and press a
// button (the screen driver does).
struct AlertRecord {
    enum class Kind { Alert, ActionSheet };
    Kind kind = Kind::Alert;
    QString title;
    QString message;
    QStringList buttons;  // in index order
    int tag = 0;
    int clickedIndex = -1;  // -1 while open or when closed without a button
    QPointer<AlertBase> view;  // null once closed
    bool isOpen() const { return !view.isNull() && clickedIndex < 0; }
};

class AlertRecorder {
public:
    static AlertRecorder& shared();

    std::shared_ptr<AlertRecord> record(AlertRecord record);
    const std::vector<std::shared_ptr<AlertRecord>>& all() const { return records_; }
    std::vector<std::shared_ptr<AlertRecord>> open() const;
    std::shared_ptr<AlertRecord> last() const;
    void clear();

private:
    std::vector<std::shared_ptr<AlertRecord>> records_;
};

}  // namespace toolkit
