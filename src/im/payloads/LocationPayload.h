#pragma once
#include <string>

// A location message (type 16). The extend information is {"name", "adress",
// "latitude", "longitude"} with BD-09 coordinates written "%lf" (six
// decimals), plus "fileUrl" (the uploaded map snapshot) once the upload has
// finished. The text is a fallback with a link to a public web map's marker
// page, for clients that do not know the type.
struct LocationPayload {
    static constexpr const char* kMarkerQuery = "location=%lf,%lf&title=我的位置&content=%@&output=html";

    std::string name;     // place name
    std::string address;  // full address ("adress")
    double latitude = 0;  // BD-09
    double longitude = 0;
    std::string fileUrl;  // empty until the snapshot is uploaded

    static LocationPayload fromJson(const std::string& text);
    std::string toJson() const;

    // A coordinate as the payload writes it: "%lf".
    static std::string coordinateText(double degrees);
    // The marker page address (a setting) followed by "?" and the marker
    // query; the address goes into the query percent-encoded, so the link is
    // one URL without blanks or quotes inside the mark-up.
    std::string markerLink(const std::string& markerPage) const;
    // "我在这里，点击查看：[obj type="url" value="<link>"] (<address>)".
    std::string text(const std::string& markerPage) const;
};
