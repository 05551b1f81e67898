/*
 * Reads a file message's JSON body into display facts, checks for and removes its downloaded copy
 * on disk, and builds the party line and day key used by the my-files list. The instance methods
 * rely on localPath, which only `of` fills, so a facts value must come from `of` before they are
 * used.
 */
#include "profile/files/FileMessageFacts.h"

#include "general/categories/NSDateCategory.h"
#include "general/platform/LocalizedStrings.h"
#include "im/file/SafeFileName.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include <filesystem>
#include <system_error>

FileMessageFacts FileMessageFacts::of(const Message& message, const std::optional<std::string>& downloadFolder)
{
    const base::Value body = PayloadJson::parseObject(message.message);
    FileMessageFacts facts;
    facts.name = PayloadJson::text(body, "FileName");
    facts.size = PayloadJson::text(body, "FileSize");
    facts.httpUrl = PayloadJson::text(body, "HttpUrl");
    if (facts.name.empty()) {
        facts.name = LocalizedStrings::text("common_old_file");
        facts.size = "0.00B";
    }
    // There is no local path when no folder is given, when the address is empty, or when its last
    // part is not a plain file name.
    if (downloadFolder && !facts.httpUrl.empty()) {
        if (auto file = SafeFileName::lastComponent(facts.httpUrl)) facts.localPath = SafeFileName::inFolder(*downloadFolder, *file);
    }
    return facts;
}

bool FileMessageFacts::isDownloaded() const
{
    if (!localPath) return false;
    std::error_code error;
    // The error_code form returns false instead of throwing when the path cannot be checked.
    return std::filesystem::is_regular_file(*localPath, error);
}

bool FileMessageFacts::removeLocalCopy() const
{
    if (!localPath) return false;
    std::error_code error;
    // symlink_status does not follow links, so a link, even one to a regular file, is left in
    // place.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(*localPath, error))) return false;
    return std::filesystem::remove(*localPath, error);
}

std::string FileMessageFacts::partyText(const Message& message)
{
    if (message.messageDirection == Message::kIncoming) return LocalizedStrings::text("common_from") + message.from;
    auto manager = KX_IMManager::sharedInstance();
    const std::string& conversation = message.xmppId;
    const auto at = conversation.find('@');
    if (at != std::string::npos && conversation.compare(at + 1, 10, "conference") == 0) {
        const base::Value card = manager->getGroupCardByGroupId(conversation);
        if (card.is_object() && !card.empty()) return LocalizedStrings::text("common_issue") + PayloadJson::text(card, "Name");
        return "";
    }
    const base::Value row = manager->getUserInfoByUserId(message.to);
    if (row.is_object() && !row.empty()) return LocalizedStrings::text("common_issue") + PayloadJson::text(row, "Name");
    // Without an '@' the whole receiver text is kept, because find returns npos.
    return LocalizedStrings::text("common_issue") + message.to.substr(0, message.to.find('@'));
}

std::string FileMessageFacts::dayKey(int64_t date)
{
    const std::string text = NSDateCategory::formattedDateDescription(static_cast<double>(date));
    // With no blank in the text, the whole text is the key.
    return text.substr(0, text.find(' '));
}
