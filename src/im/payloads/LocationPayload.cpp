/*
 * Reads and writes the location extend information, and builds the fallback text with a map marker
 * link. Coordinates are written as "%lf" text, so 39.9 becomes "39.900000", and the address
 * travels under the key "adress".
 */
#include "im/payloads/LocationPayload.h"

#include "im/payloads/PayloadJson.h"

#include "base/HttpClient.h"

#include <cstdio>

LocationPayload LocationPayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    LocationPayload p;
    p.name = PayloadJson::text(o, "name");
    p.address = PayloadJson::text(o, "adress");
    p.latitude = PayloadJson::number(o, "latitude");
    p.longitude = PayloadJson::number(o, "longitude");
    p.fileUrl = PayloadJson::text(o, "fileUrl");
    return p;
}

std::string LocationPayload::toJson() const {
    base::Value o = base::Value::object();
    o["name"] = name;
    o["adress"] = address;
    o["latitude"] = coordinateText(latitude);
    o["longitude"] = coordinateText(longitude);
    // The key is omitted until the snapshot upload has set fileUrl.
    if (!fileUrl.empty()) o["fileUrl"] = fileUrl;
    return PayloadJson::write(o);
}

std::string LocationPayload::coordinateText(double degrees) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", degrees);
    return buffer;
}

std::string LocationPayload::markerLink(const std::string& markerPage) const {
    // Coordinates go in as written by coordinateText, while the title and address are
    // percent-encoded. This way blanks or quotes in the address cannot end the quoted value inside
    // the mark-up.
    return markerPage + "?location=" + coordinateText(latitude) + "," + coordinateText(longitude) +
           "&title=" + base::HttpClient::percentEncode("我的位置") +
           "&content=" + base::HttpClient::percentEncode(address) + "&output=html";
}

std::string LocationPayload::text(const std::string& markerPage) const {
    // The address appears a second time, unencoded, in parentheses after the mark-up.
    return "我在这里，点击查看：[obj type=\"url\" value=\"" + markerLink(markerPage) + "\"] (" + address + ")";
}
