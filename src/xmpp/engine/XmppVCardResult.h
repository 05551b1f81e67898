#pragma once
#include "base/XmlElement.h"

#include <optional>
#include <string>

// A vCard read from the service: the photo bytes (when the vCard had a
// decodable photo) and the vCard element without its PHOTO child (when the
// reply had a vCard).
struct XmppVCardResult {
    std::optional<std::string> photoData;
    base::XmlElementPtr vcard;
};
