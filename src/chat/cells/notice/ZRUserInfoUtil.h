#pragma once
#include "base/Value.h"

#include <string>

// The payment notice cells' process-wide cache of user rows by user id: the
// first row found for an id is kept for the life of the process (an id the
// store does not know is looked up again next time). Main thread.
class ZRUserInfoUtil {
public:
    static ZRUserInfoUtil& shareInstance();

    // {user id: the store's user row}.
    base::Value& userInfoDic();
    // The cached row of the id, else the store's (kept when found); null when none.
    base::Value userInfo(const std::string& userId);
    // Store look-ups made so far.
    int lookups() const { return lookups_; }

private:
    ZRUserInfoUtil() = default;
    base::Value userInfoDic_;
    int lookups_ = 0;
};
