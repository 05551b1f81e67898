#pragma once
#include <QEvent>
#include <QObject>

namespace toolkittest {

// Counts the events of one type that the objects it watches get.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};

}  // namespace toolkittest
