/*
 * Presents the built-in chat backgrounds as a grid and returns the chosen full-size picture.
 * Pictures are addressed by the numbers 0 to 26, which pictureName turns into bundle names. Each
 * row gets three thumbnails from thumbnail, which draws and caches them. A tap goes through
 * selectPicture, which calls onPick and then pops the screen.
 */
#include "profile/dressup/DefaultChatBGImageSelectController.h"

#include "profile/dressup/ImageDisplayCell.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include <QPainter>

DefaultChatBGImageSelectController::DefaultChatBGImageSelectController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("DefaultChatBGImageSelectController"));
}

QString DefaultChatBGImageSelectController::pictureName(int number) { return QStringLiteral("chatBGImage_%1.jpg").arg(number); }

QImage DefaultChatBGImageSelectController::fullPicture(int number)
{
    const QString name = pictureName(number);
    // Checking the bundle first lets a missing picture come back as a null QImage without any load
    // attempt.
    if (!toolkit::ImageBundle::shared().contains(name)) return {};
    return UIImageBrom::imageWithName(name.toStdString());
}

QImage DefaultChatBGImageSelectController::thumbnail(int number)
{
    const QString name = pictureName(number);
    // Cached entries are returned as they are, null ones included, so each name is looked up in
    // the bundle only once per controller.
    if (auto it = chatBgDic_.find(name); it != chatBgDic_.end()) return it->second;
    const QImage picture = fullPicture(number);
    QImage thumb;
    if (!picture.isNull()) {
        const QSizeF size = ImageDisplayCell::getImageSize();
        const double scale = toolkit::Screen::scale();
        // The image is sized in device pixels and tagged with the screen scale so it draws sharp
        // at its logical size. With scale 2 and a width of 111.67 points, it is 223 pixels wide.
        thumb = QImage((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        thumb.setDevicePixelRatio(scale);
        // A new QImage holds undefined pixels, so it is cleared before the picture is scaled into
        // the whole rectangle.
        thumb.fill(Qt::transparent);
        QPainter painter(&thumb);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), size), picture);
    }
    chatBgDic_[name] = thumb;
    return thumb;
}

void DefaultChatBGImageSelectController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(QString::fromUtf8("系统自带背景图"));
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName(QStringLiteral("defaultBgTable"));
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, Qt::white);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    layoutSubviews();
}

void DefaultChatBGImageSelectController::layoutSubviews()
{
    if (tableView_) toolkit::setFrame(tableView_, 0, 0, width(), height());
}

int DefaultChatBGImageSelectController::numberOfRowsInSection(toolkit::TableView&, int)
{
    return kPictures / kPerRow;
}

double DefaultChatBGImageSelectController::heightForRowAtIndexPath(toolkit::TableView& tableView,
                                                                   const toolkit::IndexPath&)
{
    const QSizeF screen = toolkit::Screen::bounds().size();
    // Falls back to the screen width while the table still has zero width.
    const double listWidth = tableView.width() > 0 ? tableView.width() : screen.width();
    // The row height is the thumbnail height for this list width plus the 10-point top inset the
    // cell uses. On a 375 by 667 screen this is (375 - 40) / 3 / 375 x 667 + 10, about 208.6.
    return (listWidth - 40) / 3 / screen.width() * screen.height() + 10;
}

toolkit::TableViewCell* DefaultChatBGImageSelectController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                                  const toolkit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<ImageDisplayCell*>(tableView.dequeueReusableCellWithIdentifier("cell"));
    if (!cell) cell = new ImageDisplayCell("cell");
    const int row = indexPath.row;
    std::vector<QImage> images;
    // Row r holds pictures 3r, 3r+1 and 3r+2; for example, row 2 holds 6, 7 and 8.
    for (int i = 0; i < kPerRow; ++i) images.push_back(thumbnail(row * kPerRow + i));
    cell->setImages(images);
    // The handler holds a QPointer, so a tap on a cell that outlives this controller does nothing.
    QPointer<DefaultChatBGImageSelectController> self(this);
    cell->setOnSelect([self, row](int index) {
        if (self) self->selectPicture(row * kPerRow + index);
    });
    cell->setObjectName(QStringLiteral("bgRow%1").arg(row));
    return cell;
}

void DefaultChatBGImageSelectController::selectPicture(int number)
{
    // The picture, which is null if it cannot be loaded, goes to onPick before the screen is
    // popped. Without a navigation controller the screen stays where it is.
    if (onPick_) onPick_(fullPicture(number));
    if (toolkit::NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}
