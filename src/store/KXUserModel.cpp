/*
 * The constructor runs the setters, so genderToString starts with its gender-0 label and the user
 * starts offline.
 */
#include "store/KXUserModel.h"

#include "base/Clock.h"

KXUserModel::KXUserModel() {
    setGender(0);
    setIsOnline(false);
    setLastOnlineTime(0);
}

void KXUserModel::setGender(int32_t gender) {
    gender_ = gender;
    genderToString_ = gender == 2 ? "女" : "男";
}

void KXUserModel::setIsOnline(bool online) {
    if (online) lastOnlineTime_ = base::Clock::shared()->now();
    isOnline_ = online;
}
