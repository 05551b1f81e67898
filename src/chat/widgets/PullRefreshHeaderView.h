#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
namespace toolkit {
class ActivityIndicatorView;
class TableView;
}  // namespace toolkit

// The pull-to-refresh control of the chat tables: pulling the table down
// past its top (a wheel or a drag upwards at the top of the content) asks
// for older rows once; while they load the header shows a spinner and
// "正在加载..." over the table's top edge, and further pulls are not
// reported until loading finished. Placed by its owner across the table's
// top; main thread.
class PullRefreshHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeight = 36;

    PullRefreshHeaderView(toolkit::TableView* table, QWidget* parent);

    // Hears a pull (the owner loads and then calls finishLoading).
    void setOnRefresh(std::function<void()> refresh) { onRefresh_ = std::move(refresh); }
    // As if the user pulled: reported unless loading.
    void triggerRefresh();
    bool isLoading() const { return loading_; }
    void finishLoading();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<toolkit::TableView> table_;
    std::function<void()> onRefresh_;
    toolkit::ActivityIndicatorView* spinner_ = nullptr;
    QLabel* label_ = nullptr;
    bool loading_ = false;
    double dragStartY_ = -1;
};
