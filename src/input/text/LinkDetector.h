#pragma once
#include <string>
#include <vector>

// Finds the links in a typed text the way a reader would see them: addresses
// with a scheme (http, https, ftp), addresses starting "www.", and bare host
// names under a common top-level domain, each with its port and path.
// Punctuation that ends a sentence is not part of a link; e-mail addresses
// are not links.
class LinkDetector {
public:
    LinkDetector() = delete;

    // The matched texts (UTF-8) in order of appearance.
    static std::vector<std::string> links(const std::string& text);
};
