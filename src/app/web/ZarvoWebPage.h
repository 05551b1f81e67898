#pragma once
#include <QWebEnginePage>

#include <functional>

// A page of the shared profile whose navigations are first shown to its
// owner's URL filter (true lets the page load the request). A refused
// navigation is told apart from a failed load: refusedCount() grows.
class ZarvoWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Filter = std::function<bool(const QUrl& url, NavigationType type, bool isMainFrame)>;

    explicit ZarvoWebPage(QObject* parent = nullptr);
    void setFilter(Filter filter) { filter_ = std::move(filter); }
    int refusedCount() const { return refused_; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    Filter filter_;
    int refused_ = 0;
};
