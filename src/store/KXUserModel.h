/*
 * Holds one user's profile fields as a plain value: optional strings for ids, names, password,
 * avatar and email, plus gender and online state. Two setters do more than store: setGender
 * derives genderToString, and setIsOnline(true) stamps lastOnlineTime.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A user as a plain object. Not used by the store itself.
class KXUserModel {
public:
    KXUserModel();

    const std::optional<std::string>& userId() const { return userId_; }
    void setUserId(std::optional<std::string> value) { userId_ = std::move(value); }
    const std::optional<std::string>& rtxId() const { return rtxId_; }
    void setRtxId(std::optional<std::string> value) { rtxId_ = std::move(value); }
    const std::optional<std::string>& username() const { return username_; }
    void setUsername(std::optional<std::string> value) { username_ = std::move(value); }
    const std::optional<std::string>& nickname() const { return nickname_; }
    void setNickname(std::optional<std::string> value) { nickname_ = std::move(value); }
    const std::optional<std::string>& password() const { return password_; }
    void setPassword(std::optional<std::string> value) { password_ = std::move(value); }
    const std::optional<std::string>& avatar() const { return avatar_; }
    void setAvatar(std::optional<std::string> value) { avatar_ = std::move(value); }
    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> value) { email_ = std::move(value); }

    int32_t gender() const { return gender_; }
    // Also sets genderToString: "女" for 2, "男" otherwise.
    void setGender(int32_t gender);
    const std::optional<std::string>& genderToString() const { return genderToString_; }
    // Overwrites the label directly, so it can disagree with gender until the next setGender call.
    void setGenderToString(std::optional<std::string> value) { genderToString_ = std::move(value); }

    bool isOnline() const { return isOnline_; }
    // Going online first stamps lastOnlineTime with the current time.
    void setIsOnline(bool online);
    double lastOnlineTime() const { return lastOnlineTime_; }
    // Going offline leaves this value untouched, so it keeps the last time the user went online.
    void setLastOnlineTime(double seconds) { lastOnlineTime_ = seconds; }

private:
    std::optional<std::string> userId_;
    std::optional<std::string> rtxId_;
    std::optional<std::string> username_;
    std::optional<std::string> nickname_;
    std::optional<std::string> password_;
    std::optional<std::string> avatar_;
    std::optional<std::string> email_;
    int32_t gender_ = 0;
    // Empty only until the constructor's setGender(0) fills it.
    std::optional<std::string> genderToString_;
    bool isOnline_ = false;
    double lastOnlineTime_ = 0;
};
