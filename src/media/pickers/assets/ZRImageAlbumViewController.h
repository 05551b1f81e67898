#pragma once
#include "media/library/PhotoFetchResult.h"

#include "app/navigation/ZarvoViewController.h"
#include "toolkit/lists/TableViewDataSource.h"

#include <QString>

#include <vector>

class ZRImagePickerController;
namespace toolkit {
class TableView;
}

// The older picker's first screen: the library's groups (the camera roll,
// the pictures at the library's top, first, then each folder), empty ones
// left out unless the picker shows them; a padlock when the library cannot
// be read.
class ZRImageAlbumViewController : public ZarvoViewController,
                                   public toolkit::TableViewDataSource,
                                   public toolkit::TableViewDelegate {
    Q_OBJECT
public:
    struct Group {
        QString name;
        PhotoFetchResult assets;
    };

    explicit ZRImageAlbumViewController(QWidget* parent = nullptr);

    void setupGroup();
    void showNotAllowed();
    void dismiss();
    const std::vector<Group>& groups() const { return groups_; }
    bool showsNotAllowed() const { return notAllowed_ != nullptr; }
    toolkit::TableView* tableView() const { return tableView_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    ZRImagePickerController* picker() const;

    toolkit::TableView* tableView_ = nullptr;
    QWidget* notAllowed_ = nullptr;
    std::vector<Group> groups_;
};
