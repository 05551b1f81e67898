#include "general/platform/LocalizedStrings.h"

#include <mutex>

namespace {

std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

LocalizedStrings::Table& current()
{
    static LocalizedStrings::Table table = LocalizedStrings::builtIn();
    return table;
}

}  // namespace

const LocalizedStrings::Table& LocalizedStrings::builtIn()
{
    static const Table table = {
        {"common_search_tips", "搜索"},
        {"common_today", "今天"},
        {"common_yesterday", "昨天"},
        {"common_prompt", "提示"},
        {"common_roaming_tips", "有收藏的表情还没有上传，上传后可在其他设备上使用，现在上传吗？"},
        {"common_cancel", "取消"},
        {"common_done_roaming", "上传"},
    };
    return table;
}

std::string LocalizedStrings::text(const std::string& key)
{
    std::lock_guard<std::mutex> guard(lock());
    const Table& table = current();
    auto it = table.find(key);
    return it == table.end() ? key : it->second;
}

void LocalizedStrings::setTable(Table table)
{
    std::lock_guard<std::mutex> guard(lock());
    current() = std::move(table);
}

void LocalizedStrings::reset()
{
    setTable(builtIn());
}
