/*
 * Gives the profile screens access to other subsystems' screens and helpers through one seam slot:
 * install() fills the slot and shared() returns what was installed. Each make function returns a
 * new screen for the caller to present.
 */
#include "profile/common/ProfileNeighbours.h"

#include "app/seams/PlaceholderScreen.h"
#include "app/seams/SeamSlot.h"
#include "chat/cells/file/FileIconTools.h"
#include "chat/single/ImChatVC.h"
#include "contacts/card/MySignatureViewController.h"
#include "media/preview/ZarvoFilePreviewVC.h"


ProfileNeighbours& ProfileNeighbours::shared() { return seamSlot<ProfileNeighbours>().get(); }

void ProfileNeighbours::install(std::unique_ptr<ProfileNeighbours> neighbours)
{
    seamSlot<ProfileNeighbours>().install(std::move(neighbours));
}

toolkit::ViewController* ProfileNeighbours::makeSignatureEditor(const std::string& jid, const std::string& signature)
{
    auto* editor = new MySignatureViewController;
    editor->setUserId(jid);
    // An empty signature leaves the editor's own placeholder in place.
    if (!signature.empty()) editor->setPlayholder(signature);
    return editor;
}

toolkit::ViewController* ProfileNeighbours::makeFilePreview(const MessagePtr& message)
{
    auto* preview = new ZarvoFilePreviewVC;
    preview->setMessage(message);
    return preview;
}

QImage ProfileNeighbours::fileIconForExtension(const std::string& extension)
{
    return FileIconTools::getFileIconWihtExtension(extension);
}

toolkit::ViewController* ProfileNeighbours::makeBusinessNotice()
{
    // Opens the generic placeholder screen under this screen name and title.
    return new PlaceholderScreen("BusiNoticeViewController", QString::fromUtf8("发布公告"));
}

bool ProfileNeighbours::handImageToChat(toolkit::ViewController* chat, bool group, const QByteArray& jpeg)
{
    // A one-to-one chat sends it once its messages are loaded; group chats
    // are their subsystem's.
    auto* single = group ? nullptr : qobject_cast<ImChatVC*>(chat);
    // false tells the caller nothing was sent: group chats, and anything that is not a one-to-one
    // chat screen, stay with the caller.
    if (!single) return false;
    // The JPEG bytes are passed on unchanged, as a string.
    single->willSendImageData(jpeg.toStdString());
    return true;
}
