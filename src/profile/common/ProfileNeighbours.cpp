#include "profile/common/ProfileNeighbours.h"

#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/Screen.h"

#include <QPainter>
#include <QPainterPath>

ProfileNeighbours& ProfileNeighbours::shared() { return seamSlot<ProfileNeighbours>().get(); }

void ProfileNeighbours::install(std::unique_ptr<ProfileNeighbours> neighbours)
{
    seamSlot<ProfileNeighbours>().install(std::move(neighbours));
}

toolkit::ViewController* ProfileNeighbours::makeSignatureEditor(const std::string& jid, const std::string&)
{
    auto* screen = new PlaceholderScreen("MySignatureViewController", QString::fromUtf8("个性签名"));
    screen->setProperty("userId", QString::fromStdString(jid));
    return screen;
}

toolkit::ViewController* ProfileNeighbours::makeFilePreview(const MessagePtr& message)
{
    auto* screen = new PlaceholderScreen("ZarvoFilePreviewVC", QString::fromUtf8("文件预览"));
    if (message) screen->setProperty("msgId", QString::fromStdString(message->messageId()));
    return screen;
}

QImage ProfileNeighbours::fileIconForExtension(const std::string& extension)
{
    const double scale = toolkit::Screen::scale();
    QImage image(QSize(60, 60) * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A page with its top right corner folded over.
    QPainterPath page;
    page.moveTo(12, 4);
    page.lineTo(38, 4);
    page.lineTo(50, 16);
    page.lineTo(50, 56);
    page.lineTo(12, 56);
    page.closeSubpath();
    p.fillPath(page, QColor(0x8F, 0xA3, 0xB8));
    QPainterPath fold;
    fold.moveTo(38, 4);
    fold.lineTo(38, 16);
    fold.lineTo(50, 16);
    fold.closeSubpath();
    p.fillPath(fold, QColor(0xC9, 0xD4, 0xE0));
    const QString text = QString::fromStdString(extension).toUpper().left(4);
    if (!text.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(toolkit::Fonts::boldSystemFont(text.size() > 3 ? 9 : 11));
        p.drawText(QRectF(12, 28, 38, 20), Qt::AlignCenter, text);
    }
    return image;
}

toolkit::ViewController* ProfileNeighbours::makeBusinessNotice()
{
    return new PlaceholderScreen("BusiNoticeViewController", QString::fromUtf8("发布公告"));
}

bool ProfileNeighbours::handImageToChat(toolkit::ViewController*, bool, const QByteArray&) { return false; }
