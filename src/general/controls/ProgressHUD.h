#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
namespace toolkit {
class ActivityIndicatorView;
}

// The progress overlay screens put over themselves while they wait: a dark
// rounded box with a turning wheel, a label and a detail text, centred over
// the whole view it is added to, which it blocks. Once shown it stays at
// least minShowTime seconds of the project's clock.
class ProgressHUD : public QWidget {
    Q_OBJECT
public:
    static ProgressHUD* showHUDAddedTo(QWidget* view, bool animated);
    // Hides every overlay on the view; true when there was one.
    static bool hideAllHUDsForView(QWidget* view, bool animated);
    static ProgressHUD* HUDForView(QWidget* view);

    explicit ProgressHUD(QWidget* view);

    void setLabelText(const QString& text);
    void setDetailsLabelText(const QString& text);
    QString labelText() const;
    QString detailsLabelText() const;
    void setMinSize(const QSizeF& size) { minSize_ = size; }
    void setMinShowTime(double seconds) { minShowTime_ = seconds; }
    // Removes the overlay from its view when it hides.
    void setRemoveFromSuperViewOnHide(bool remove) { removeOnHide_ = remove; }

    void show(bool animated);
    void hide(bool animated);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutBox();
    void finishHiding();

    toolkit::ActivityIndicatorView* spinner_;
    QLabel* label_;
    QLabel* details_;
    QRectF box_;
    QSizeF minSize_;
    double minShowTime_ = 0;
    double shownAt_ = 0;
    bool removeOnHide_ = true;
    bool hiding_ = false;
};
