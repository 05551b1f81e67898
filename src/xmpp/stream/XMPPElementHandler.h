#pragma once
#include "base/XmlElement.h"

// Sees every top-level element received while the stream negotiates,
// before the stream itself handles it.
class XMPPElementHandler {
public:
    virtual ~XMPPElementHandler() = default;
    // True when the element was consumed.
    virtual bool handleElement(const base::XmlElementPtr& element) = 0;
};
