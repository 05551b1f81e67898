/*
 * Keeps the process-wide user row cache behind the payment notices and fills it from the IM
 * manager's user store.
 */
#include "chat/cells/notice/ZRUserInfoUtil.h"

#include "im/manager/KX_IMManager.h"

ZRUserInfoUtil& ZRUserInfoUtil::shareInstance() {
    static ZRUserInfoUtil* util = new ZRUserInfoUtil;  // lives as long as the process
    return *util;
}

base::Value& ZRUserInfoUtil::userInfoDic() {
    if (!userInfoDic_.is_object()) userInfoDic_ = base::Value::object();
    return userInfoDic_;
}

base::Value ZRUserInfoUtil::userInfo(const std::string& userId) {
    base::Value& cache = userInfoDic();
    if (auto it = cache.find(userId); it != cache.end()) return *it;
    // Counts only store queries, not cache hits; an empty or non-object result is returned but not
    // kept.
    ++lookups_;
    base::Value user = KX_IMManager::sharedInstance()->getUserInfoByRTX(userId);
    if (user.is_object() && !user.empty()) cache[userId] = user;
    return user;
}
