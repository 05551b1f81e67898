#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "base/Value.h"

class QWebEngineView;
class ZarvoWebPage;

// "代码段": a code snippet with line numbers and syntax colouring, in a web
// view filling the screen. The page is the application's template filled
// with the snippet (SourceCodePage), loaded under the folder of its own
// files; it navigates nowhere else. It turns to every orientation.
class ZarvoSourceCodeVC : public ZarvoViewController {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "代码段";

    explicit ZarvoSourceCodeVC(QWidget* parent = nullptr);
    ~ZarvoSourceCodeVC() override;

    // {"Code", "CodeType", optional "CodeStyle"}; set before the screen shows.
    const base::Value& sourceCodeDic() const { return sourceCodeDic_; }
    void setSourceCodeDic(base::Value dic) { sourceCodeDic_ = std::move(dic); }

    QWebEngineView* webView() const { return webView_; }
    // The page was built and handed to the web view (its files were found).
    bool hasPage() const { return hasPage_; }
    bool pageLoaded() const { return loaded_; }

    int supportedInterfaceOrientations() const override { return kMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

signals:
    void pageFinished(bool ok);

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;
    void viewDidDisappear(bool animated) override;

private:
    base::Value sourceCodeDic_;
    QWebEngineView* webView_ = nullptr;
    ZarvoWebPage* page_ = nullptr;
    bool hasPage_ = false;
    bool loaded_ = false;
};
