/*
 * Fetches a file through FileMessageManager and calls back with its local path. A file already on
 * disk calls back at once. Otherwise a separate message tagged with the key tracks the transfer. A
 * notification observer, matched on that message, calls back on success and removes itself, and
 * the owner's destruction also removes it.
 */
#include "chat/cells/common/FileTransferDownload.h"

#include "chat/cells/common/PeerFileName.h"
#include "im/file/FileMessageManager.h"
#include "im/manager/ImNotifications.h"
#include "im/model/Message.h"
#include "im/payloads/PayloadJson.h"

#include "base/NotificationCenter.h"

#include <QPointer>

#include <filesystem>
#include <memory>

bool FileTransferDownload::fetch(QObject* owner, const std::string& url, const std::string& key,
                                 std::function<void(const std::string& path)> done) {
    if (url.empty() || !owner) return false;
    const std::shared_ptr<FileMessageManager> transfers = FileMessageManager::shareInstance();
    const std::optional<std::string> target = transfers->downloadTarget(url);
    // The target's file name must pass PeerFileName::isPlain, so a hidden name, or one that
    // carries a separator, is never fetched.
    if (!target || !PeerFileName::isPlain(std::filesystem::path(*target).filename().string())) return false;
    std::error_code ec;
    if (std::filesystem::is_regular_file(*target, ec)) {
        done(*target);
        return true;
    }
    // The transfer reports on a message of its own, so only this call hears it.
    auto tracked = std::make_shared<Message>();
    tracked->setMessageId(key + "-download");
    auto& center = base::NotificationCenter::defaultCenter();
    // The token is shared so that both the observer itself and the owner's destroyed handler can
    // remove the observer, whichever comes first.
    auto token = std::make_shared<base::NotificationCenter::Token>(0);
    QPointer<QObject> guard(owner);
    *token = center.addObserver(
        ImNotifications::kNotifyFileManagerUpdate,
        [tracked, token, guard, path = *target, done](const base::Notification& note) {
            // Notifications about other transfers carry other senders and are ignored.
            if (note.sender != tracked) return;
            if (PayloadJson::text(note.object, "status") != "success") return;
            base::NotificationCenter::defaultCenter().removeObserver(*token);
            // The observer is removed before done runs, so a later success notice cannot call done
            // again. guard skips done when the owner is already gone.
            if (guard) done(path);
        });
    QObject::connect(owner, &QObject::destroyed, [token] { base::NotificationCenter::defaultCenter().removeObserver(*token); });
    transfers->downLoadRemoteFile(url, tracked);
    return true;
}
