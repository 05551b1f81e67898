/*
 * Serves localized texts from one process-wide table guarded by a mutex. text looks a key up in
 * the current table and falls back to the key itself. setTable swaps in another table, and reset
 * restores the built-in one. The built-in table is a constant built on first use, and the current
 * table starts as a copy of it the first time it is touched. Both are function-local statics, so
 * their initialization is thread-safe and happens on first call.
 */
#include "general/platform/LocalizedStrings.h"

#include <mutex>

namespace {

// A function-local static exists from its first use, so the mutex is ready even when it is first
// needed during another file's static initialization.
std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

// current takes no lock of its own. Every caller must hold lock() while using the reference, as
// text and setTable do.
LocalizedStrings::Table& current()
{
    // Copies the built-in table the first time current is called; until setTable runs, lookups
    // read this copy.
    static LocalizedStrings::Table table = LocalizedStrings::builtIn();
    return table;
}

}  // namespace

// The built-in table is never modified after it is built, so reading it needs no lock.
const LocalizedStrings::Table& LocalizedStrings::builtIn()
{
    // Keys are grouped by screen. A std::map holds one text per key, so a key listed again under a
    // later group does not add a second entry. Texts are stored as-is; markers such as "%@" are
    // not substituted by anything here.
    static const Table table = {
        {"common_search_tips", "搜索"},
        {"common_today", "今天"},
        {"common_yesterday", "昨天"},
        // The me and explore tabs, profile, privacy and settings, my files,
        // the code scanner, QR cards and the chat's appearance.
        {"myself_tab_edit_signature", "编辑个性签名"},
        {"myself_tab_id", "账号"},
        {"user_web_name", "Web昵称"},
        {"user_introduce", "介绍"},
        {"myself_tab_qrcode", "我的二维码"},
        {"myself_tab_privacy_settings", "隐私设置"},
        {"myself_tab_notify_tone", "新消息提醒"},
        {"myself_tab_clear_cache", "清除缓存"},
        {"myself_tab_quit_log", "退出登录"},
        {"myself_tab_red_package", "我的红包"},
        {"myself_tab_balance", "余额"},
        {"myself_tab_check_update", "检查更新"},
        {"myself_tab_max_count", "上限人数"},
        {"privacy_settings", "隐私设置"},
        {"ps_all_allow", "允许任何人加我为好友"},
        {"ps_validation", "需要发送验证申请"},
        {"ps_question_answer", "需要回答问题"},
        {"ps_all_refuse", "不允许任何人加我为好友"},
        {"pms_all_allow", "接收所有人的消息"},
        {"pms_only_friend", "只接收好友的消息"},
        {"pms_all_refuse", "不接收任何人的消息"},
        {"privacy_setting_faild", "设置失败，请稍后再试。"},
        {"privacy_read_faild", "读取隐私设置失败，请稍后再试。"},
        {"explore_tab_qrcode", "扫一扫"},
        {"explore_tab_personality_dress_up", "个性装扮"},
        {"explore_tab_my_file", "我的文件"},
        {"explore_tab_onekeyread", "一键已读"},
        {"explore_tab_clear_message_list", "清空消息列表"},
        {"common_send", "发送"},
        {"common_delete", "删除"},
        {"common_done", "确定"},
        {"common_error", "错误"},
        {"common_old_file", "旧版文件"},
        {"common_from", "来自"},
        {"common_issue", "发给"},
        {"common_sent", "已发送"},
        {"common_already_download", "已下载"},
        {"common_not_download", "未下载"},
        {"common_save_image", "保存图片"},
        {"common_camera_faild", "无法使用摄像头，请检查设备或权限设置。"},
        {"qrcode_title", "二维码"},
        {"bar_code_title", "条形码"},
        {"qrcode_tips", "将二维码/条码放入框内，即可自动扫描"},
        {"group_qr_code", "群二维码名片"},
        {"qrcode_@_qrcode", "%@的二维码名片"},
        {"qrcode_tips_user", "扫一扫上面的二维码，加我为好友"},
        {"qrcode_tips_group", "扫一扫上面的二维码，加入本群"},
        {"qrcode_tips_public_number", "扫一扫上面的二维码，关注公众号"},
        {"custom_bubble_entrance", "气泡和字体颜色"},
        {"personality_chat_bubblecolor", "聊天字体大小"},
        {"personality_chat_bgimage", "聊天背景"},
        {"custom_font_size_entrance", "字体大小"},
        {"font_size_small", "小"},
        {"font_size_standard", "标准"},
        {"font_size_big", "大"},
        {"custom_color_title", "气泡和字体颜色"},
        {"custom_target_bubble_color", "对方气泡颜色"},
        {"custom_target_font_color", "对方字体颜色"},
        {"custom_myself_bubble_color", "我的气泡颜色"},
        {"custom_myself_font_color", "我的字体颜色"},
        {"custom_back_to_normal", "恢复默认颜色"},
        {"personality_change_bgimage", "聊天背景"},
        {"personality_select_bgimage", "选择背景图"},
        {"personality_album", "从相册选择"},
        {"personality_camera", "拍一张"},
        {"personality_selected_all", "将图片作为所有聊天界面背景"},
        {"personality_selected_current", "将图片作为当前聊天界面背景"},
        {"personality_selected_normal", "将图片作为通用聊天界面背景"},
        // The application shell: browser, login screens, main tabs.
        {"common_back", "返回"},
        {"common_close", "关闭"},
        {"web_page_timeout", "网页加载超时，请稍后再试。"},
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
        // Conversations, contacts, the user card and friends.
        {"contact_tab_friend", "好友"},
        {"contact_tab_group", "群组"},
        {"contact_tab_not_read", "未读消息"},
        {"contact_tab_public_number", "公众号"},
        {"common_my_group", "我的群组"},
        {"common_black_list", "黑名单"},
        {"common_add", "添加"},
        {"common_send", "发送"},
        {"search_bar_tab", "输入用户名查找"},
        {"user_push", "消息推送"},
        {"user_id", "账号"},
        {"user_introduce", "部门"},
        {"user_comment", "评价"},
        {"user_send_mail", "发送邮件"},
        {"user_tab_default_signature", "这个人很懒，什么也没有留下"},
        {"myself_tab_edit_signature", "编辑个性签名"},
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
    // The reference is to a static object, so it stays valid for the rest of the program.
    return table;
}

std::string LocalizedStrings::text(const std::string& key)
{
    // The lock is held through both the lookup and the copy, so a setTable on another thread
    // cannot replace the table partway through.
    std::lock_guard<std::mutex> guard(lock());
    const Table& table = current();
    // The lookup is exact, with no fallback to the built-in table. A table set through setTable
    // that lacks a key shows that key even if builtIn has it.
    auto it = table.find(key);
    // Returns by value, copied under the lock, so the caller's string survives a later setTable.
    // For example, a missing key "abc" returns "abc", and after setTable({}) every key shows as
    // itself.
    return it == table.end() ? key : it->second;
}

void LocalizedStrings::setTable(Table table)
{
    // std::mutex is not recursive, so nothing called while this lock is held may try to take it
    // again.
    std::lock_guard<std::mutex> guard(lock());
    // Move-assigns the new table; the old contents are released while the lock is still held.
    current() = std::move(table);
}

void LocalizedStrings::reset()
{
    // builtIn takes no lock, so reset can pass its copy to setTable, which then locks once.
    // Locking here as well would deadlock, since std::mutex is not recursive.
    setTable(builtIn());
}
