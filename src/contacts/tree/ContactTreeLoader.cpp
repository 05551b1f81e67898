#include "contacts/tree/ContactTreeLoader.h"

#include "contacts/common/ContactsIm.h"

#include "im/contacts/ZarvoContactDatasourceManager.h"
#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/PinyinConverter.h"

#include <QPointer>
#include <QString>

#include <cctype>
#include <mutex>

namespace {

std::mutex& treeLoaderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& treeBuiltFor() {
    static std::string user;
    return user;
}

void collectPeople(const ZarvoDatasourceItemPtr& node, base::Value& entries) {
    if (!node) return;
    if (!node->isParentNode) {
        const std::string user = node->jid.substr(0, node->jid.find('@'));
        if (!user.empty()) {
            entries.push_back(base::Value{{"U", user},
                                          {"P", base::PinyinConverter::toPinyin(node->nodeName)},
                                          {"I", ContactTreeLoader::initialsOf(node->nodeName)}});
        }
        return;
    }
    for (const auto& child : node->childNodesArray) collectPeople(child, entries);
}

}  // namespace

std::string ContactTreeLoader::initialsOf(const std::string& name) {
    std::string initials;
    const QString text = QString::fromStdString(name);
    for (qsizetype i = 0; i < text.size();) {
        const char32_t code = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                  ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                                  : text.at(i).unicode();
        const qsizetype length = code > 0xFFFF ? 2 : 1;
        const std::string piece = text.mid(i, length).toStdString();
        i += length;
        if (QChar::script(code) == QChar::Script_Han) {
            const std::string pinyin = base::PinyinConverter::toPinyin(piece);
            if (!pinyin.empty()) initials += pinyin.front();
        } else if (code < 0x80 && std::isalnum(static_cast<int>(code))) {
            initials += static_cast<char>(std::tolower(static_cast<int>(code)));
        }
    }
    return initials;
}

void ContactTreeLoader::load(QObject* receiver, std::function<void()> reload) {
    QPointer<QObject> target(receiver);
    // The user the tree is asked for; a build that starts after another user
    // signed in is left to that user's own request, so no tree is built from
    // one user's organisation and kept as another's.
    auto asker = ContactsIm::manager();
    const std::string askedFor = asker ? asker->getLastJid() : std::string();
    base::GlobalQueue::shared()->async([target, askedFor, reload = std::move(reload)] {
        auto manager = ContactsIm::manager();
        const std::string user = manager ? manager->getLastJid() : std::string();
        if (user != askedFor) return;
        auto& tree = ZarvoContactDatasourceManager::getInstance();
        tree.setManager(manager);
        {
            // The rows are shared as soon as they are made, but a build is
            // finished only once its people's search entries are stored, so
            // no screen offers a search that misses someone it shows. A
            // second screen asking meanwhile waits here for the whole build.
            std::lock_guard<std::mutex> lock(treeLoaderMutex());
            // Built once per user: a tree of another user goes.
            if (tree.ZarvoDataSourceItem().empty() || treeBuiltFor() != user) {
                tree.createUnMeregeDataSource();
                const auto rows = tree.ZarvoDataSourceItem();
                base::Value entries = base::Value::array();
                if (!rows.empty()) collectPeople(rows.front(), entries);
                if (auto db = ContactsIm::store(); db && !entries.empty()) db->bulkUpdateUserSearchIndexs(entries);
                treeBuiltFor() = user;
            }
        }
        base::MainQueue::shared()->async([target, reload] {
            if (target && reload) reload();
        });
    });
}

std::vector<ZarvoDatasourceItemPtr> ContactTreeLoader::rows() {
    std::unique_lock<std::mutex> lock(treeLoaderMutex(), std::try_to_lock);
    if (!lock.owns_lock()) return {};  // being built: the build's reload brings the rows
    return ZarvoContactDatasourceManager::getInstance().ZarvoDataSourceItem();
}

std::string ContactTreeLoader::builtFor() {
    std::lock_guard<std::mutex> lock(treeLoaderMutex());
    return treeBuiltFor();
}

void ContactTreeLoader::reset() {
    std::lock_guard<std::mutex> lock(treeLoaderMutex());
    treeBuiltFor().clear();
    ZarvoContactDatasourceManager::getInstance().setMergedRootBranch({});
}
