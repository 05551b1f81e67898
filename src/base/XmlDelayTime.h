#pragma once
#include "base/XmlElement.h"

#include <optional>
#include <string>

namespace base {

// The delivery time a stanza carries when the service stored it and hands it
// over later: XEP-0203 "urn:xmpp:delay", XEP-0091 "jabber:x:delay" and the
// service's own "jabber:stime:delay". Times are seconds since 1970.
class XmlDelayTime {
public:
    // The element's delivery time, or nothing.
    static std::optional<double> delayedDeliveryDate(const XmlElement& element);
    // True when the element has a "urn:xmpp:delay" delay or a
    // "jabber:x:delay" x child (the stime form does not count).
    static bool wasDelayed(const XmlElement& element);
    // As delayedDeliveryDate, without the second format ("...'Z'") for the XEP-0203
    // stamp. Both arguments are ignored.
    static std::optional<double> dateWithElement(const XmlElement& element, const std::string& xmlns);

    // The stamp formats, each on its own.
    // "yyyy-MM-dd HH:mm:ss zzz": the zone read from the text ("GMT", "UTC",
    // "GMT+8", "GMT+08:00", "+0800", "Z").
    static std::optional<double> parseZonedStamp(const std::string& stamp);
    // "yyyy-MM-dd'T'HH:mm:ss'Z'" in GMT.
    static std::optional<double> parseUtcStamp(const std::string& stamp);
    // XEP-0082 date-time: CCYY-MM-DDThh:mm:ss[.sss](Z|(+|-)hh:mm).
    static std::optional<double> parseXep0082DateTime(const std::string& stamp);
    // "yyyyMMdd'T'HH:mm:ss" in GMT.
    static std::optional<double> parseLegacyStamp(const std::string& stamp);

private:
    static std::optional<double> delayDate(const XmlElement& element, bool withUtcFormat);
};

}  // namespace base
