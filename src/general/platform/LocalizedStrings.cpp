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
        // The application shell: browser, login screens, main tabs.
        {"common_back", "返回"},
        {"common_close", "关闭"},
        {"common_send_friend", "发送给朋友"},
        {"common_refresh", "刷新"},
        {"common_open_in_safari", "在浏览器中打开"},
        {"common_prompt", "提示"},
        {"common_got_it", "知道了"},
        {"common_input_username", "请输入用户名"},
        {"Login_name", "用户名"},
        {"login", "登录"},
        {"login_code", "验证码"},
        {"login_get_code", "获取"},
        {"login_agree", "我已阅读并同意"},
        {"login_privacy_policy", "使用条款和隐私政策"},
        {"login_waiting", "请您耐心等待, 登录中..."},
        {"login_input_code", "请输入验证码"},
        {"login_get_code_tips", "验证码已发送，请注意查收"},
        {"tab_title_chat", "消息"},
        {"tab_title_contact", "通讯录"},
        {"tab_title_explore", "发现"},
        {"tab_title_myself", "我"},
        {"search_bar_placeholder", "搜索用户和群组"},
        {"send_custom_pruduct", "发送产品"},
        {"check_product_please_input_name", "请输入产品Id"},
        {"check_product", "查询"},
        {"common_roaming_tips", "有收藏的表情还没有上传，上传后可在其他设备上使用，现在上传吗？"},
        {"common_cancel", "取消"},
        {"common_done_roaming", "上传"},
        // The chat input bar and its panels.
        {"common_send", "发送"},
        {"textbar_input_tips", "输入消息"},
        {"textbar_button_album", "照片"},
        {"textbar_button_camera", "拍摄"},
        {"textbar_button_position", "位置"},
        {"textbar_button_file", "文件"},
        {"textbar_button_shake", "抖一抖"},
        {"textbar_button_move_chat", "会话转移"},
        {"textbar_button_send_product", "发送产品"},
        // The message cells.
        {"common_sent", "已发送"},
        {"common_already_download", "已下载"},
        {"common_not_download", "未下载"},
        {"common_old_file", "旧版本文件"},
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
