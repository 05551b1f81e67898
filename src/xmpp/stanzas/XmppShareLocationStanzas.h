#pragma once
#include "base/XmlElement.h"

#include <cstdint>
#include <string>

// Live-location stanzas: one "sharelocation" message per participant,
// carrying the share id instead of a message id.
class XmppShareLocationStanzas {
public:
    static const char* const kJoinText;  // "Join Share Location"
    static const char* const kQuitText;  // "Quit Share Location"

    static base::XmlElementPtr stanza(const std::string& to, const std::string& shareId,
                                      int32_t msgType, const std::string& text,
                                      const std::string& from);
};
