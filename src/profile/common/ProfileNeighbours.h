#pragma once
#include "im/model/Message.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <string>

namespace toolkit {
class ViewController;
}

// What the profile screens open of the screens other subsystems own. The
// file preview (the media layer's), the file kind icons (the chat cells'),
// the signature editor (the contacts layer's) and handing a picture to a
// one-to-one chat are those layers' own; the business-notice screen (public
// accounts) and handing a picture to a group chat wait for their
// subsystems, which install their own: until then a placeholder screen says
// nothing is there, and a group chat takes no picture.
class ProfileNeighbours {
public:
    virtual ~ProfileNeighbours() = default;
    static ProfileNeighbours& shared();
    static void install(std::unique_ptr<ProfileNeighbours> neighbours);

    // MySignatureViewController for a jid, starting with the signature shown
    // (none: empty).
    virtual toolkit::ViewController* makeSignatureEditor(const std::string& jid, const std::string& signature);
    // ZarvoFilePreviewVC of a file message.
    virtual toolkit::ViewController* makeFilePreview(const MessagePtr& message);
    // The icon of a file kind by extension (any case).
    virtual QImage fileIconForExtension(const std::string& extension);
    // BusiNoticeViewController.
    virtual toolkit::ViewController* makeBusinessNotice();
    // Gives a JPEG to the chat screen a picker opened (a one-to-one chat
    // sends it once it has loaded its messages, a group chat at once);
    // false when that screen takes no pictures.
    virtual bool handImageToChat(toolkit::ViewController* chat, bool group, const QByteArray& jpeg);
};
