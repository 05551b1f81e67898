/*
 * Storage interface: if configureWithParent returns false, the module drops it; archiveMessage's
 * flag is true for sent messages.
 */
#pragma once
#include "base/XmlElement.h"

class XMPPMessageArchiving;

// Where the archiving module keeps messages.
class XMPPMessageArchivingStorage {
public:
    virtual ~XMPPMessageArchivingStorage() = default;
    virtual bool configureWithParent(XMPPMessageArchiving& parent) = 0;
    virtual void archiveMessage(const base::XmlElementPtr& message, bool outgoing) = 0;
};
