#pragma once
#include <QString>

// Hands a phone number to the desktop's dialler (a "tel://" address).
class CallPhoneTool {
public:
    static CallPhoneTool& shareInstance();

    // A number that does not begin with a positive whole number gets the
    // alert "手机号不可用"; any other is dialled.
    void CallPhone(const QString& number);

    // Whether this desktop can dial at all. Decided once per process (yes,
    // unless set otherwise: the desktop hands "tel:" to whatever handles it).
    static bool canOpenTelephoneURLs();
    static void setCanOpenTelephoneURLs(bool can);

private:
    CallPhoneTool() = default;
};
