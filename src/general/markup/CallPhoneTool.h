#pragma once
#include <QString>

// Hands a phone number to the desktop's dialler (a "tel://" address).
class CallPhoneTool {
public:
    static CallPhoneTool& shareInstance();

    // A number that does not begin with a positive whole number gets the
    // alert "手机号不可用"; any other is dialled. When the desktop then
    // refuses the address, the alert "当前设备不支持打电话" follows and the
    // desktop counts as one that cannot dial.
    void CallPhone(const QString& number);

    // Whether this desktop can dial at all: a program for "tel:" links is
    // installed (SchemeHandlers). Decided once per process unless set.
    static bool canOpenTelephoneURLs();
    static void setCanOpenTelephoneURLs(bool can);

private:
    CallPhoneTool() = default;
};
