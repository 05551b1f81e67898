#pragma once
#include "base/XmlElement.h"

#include <string>

// Builders and tests for the elements the stream writes and reads itself.
class XMPPStanzas {
public:
    // "<?xml version='1.0'?><stream:stream to=... version='1.0'>"
    static std::string streamHeader(const std::string& domain);
    static base::XmlElementPtr startTLS();
    static base::XmlElementPtr bindRequest(const std::string& id, const std::string& resource);
    static base::XmlElementPtr sessionRequest(const std::string& id);
    static base::XmlElementPtr registerRequest(const std::string& id, const std::string& user,
                                               const std::string& password);
    // <iq type='result'> to the sender of `iq`, with its id.
    static base::XmlElementPtr resultFor(const base::XmlElementPtr& iq);
    // <iq type='error'> with service-unavailable, echoing the request's payload.
    static base::XmlElementPtr serviceUnavailableFor(const base::XmlElementPtr& iq);
    // <stream:error><condition xmlns='...streams'/></stream:error>
    static base::XmlElementPtr streamError(const std::string& condition);

    static bool isStanza(const base::XmlElementPtr& element);
    static bool isStreamError(const base::XmlElementPtr& element);
    // The condition named in a stream error ("" when none).
    static std::string streamErrorCondition(const base::XmlElementPtr& error);
    static bool isPingRequest(const base::XmlElementPtr& iq);
    // type get or set
    static bool isRequest(const base::XmlElementPtr& iq);
};
