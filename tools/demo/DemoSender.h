#pragma once
#include "im/manager/KX_IMManager.h"

#include <map>
#include <memory>
#include <string>

// What the demonstration's second account sends to its peer, one kind per
// call, each made the way the client's own chat screen makes it (through
// the IM manager and its file uploads): a text (mark-up, emoticons and links
// included), a picture, a voice message, a file, a location, a contact card,
// a red packet, a typing state, the withdrawal of its last message, and the
// read marks of what the peer sent.
class DemoSender {
public:
    using Options = std::map<std::string, std::string>;

    DemoSender(std::shared_ptr<KX_IMManager> manager, std::string peerJid);

    // The kinds `send` knows, for the usage text.
    static const char* const kKinds;

    // Sends one kind (options: "--text", "--file", "--seconds", "--card",
    // "--place", "--address", "--lat", "--lon", "--marker-page", "--url",
    // "--title"); runs the main queue until the service took it. False with a
    // line on stderr when it could not be sent.
    bool send(const std::string& kind, const Options& options, double seconds);

private:
    bool sendText(const std::string& text, double seconds);
    bool sendPicture(const std::string& path, double seconds);
    bool sendVoice(const std::string& path, const Options& options, double seconds);
    bool sendFile(const std::string& path, double seconds);
    bool sendLocation(const Options& options, double seconds);
    bool sendCard(const std::string& userId, double seconds);
    bool sendRedPacket(const Options& options, double seconds);
    bool withdrawLast();
    bool sendReadMarks();
    // Sends a made message and waits for its receipt.
    bool sendMade(const MessagePtr& message, double seconds);
    bool waitForSent(const std::string& msgId, double seconds);

    std::shared_ptr<KX_IMManager> manager_;
    std::string peer_;
};
