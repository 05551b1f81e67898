#pragma once
#include "base/XmlElement.h"

#include <optional>
#include <string>

// Reading the answer of a synchronous IQ.
class XmppIqReply {
public:
    // A reply of type "result" that carries no error.
    static bool isResult(const base::XmlElementPtr& reply);
    // The attribute of the reply's child (name, and namespace when given),
    // when the reply is a result.
    static std::optional<std::string> childAttribute(const base::XmlElementPtr& reply,
                                                     const std::string& child,
                                                     const std::string& xmlns,
                                                     const std::string& attribute);
    // A new IQ: type, id (when given), to (when given), in that order.
    static base::XmlElementPtr request(const std::string& type, const std::string& id,
                                       const std::string& to = {});
};
