#pragma once
#include <string>
#include <vector>

// Every address the client calls, and the cookie domain of the service's
// web pages, in one place: each is one application-scope setting of the
// settings store (kept in the settings file, written by `zarvo --settings`),
// with the production service's value built in. The layers read them here;
// the demonstration and the tests point each one at their loopback
// stand-in. Values are read afresh at every call, so a setting applied at
// launch takes effect everywhere.
class DeploymentAddresses {
public:
    DeploymentAddresses() = delete;

    struct Setting {
        const char* key;
        const char* builtIn;
        const char* meaning;
    };

    // The navigation (server list) address: the server list names the XMPP
    // host, the API root, and the file root that files, uploads, head
    // images and emoticon files use.
    static constexpr const char* kNavigation = "KX_NavUrl";
    static constexpr const char* kAdvert = "ZarvoAdvertService";
    static constexpr const char* kVersion = "ZarvoVersionService";
    static constexpr const char* kClientConfig = "ZarvoClientConfigService";
    static constexpr const char* kClientIp = "ZarvoClientIpService";
    static constexpr const char* kUsageLog = "ZarvoUsageCollector";
    static constexpr const char* kDevelopmentLog = "ZarvoDevCollector";
    static constexpr const char* kOperations = "ZarvoOperationsService";
    static constexpr const char* kVerificationCode = "ZarvoVerificationService";
    static constexpr const char* kEmoticonService = "kEmotionServiceBaseUrl";
    static constexpr const char* kWebLoginSite = "ZarvoWebLoginSite";
    static constexpr const char* kBrowserDefaultPage = "ZarvoBrowserDefaultPage";
    static constexpr const char* kProductService = "ZarvoProductServiceRoot";
    // Scheme and host of the service's web pages the explore tab opens.
    static constexpr const char* kServiceWebSite = "ZarvoServiceWebSite";
    // A list of host names: the red-packet and collection pages' hosts.
    static constexpr const char* kRedPacketHosts = "ZarvoRedPacketHosts";
    // Begins with a dot: every host of the service.
    static constexpr const char* kCookieDomain = "ZarvoCookieDomain";
    // The location screens' map: a tile address template with {z}, {x} and
    // {y}, the reverse geocoder's root, and the outside web map's host.
    static constexpr const char* kMapTiles = "ZarvoMapTileUrlTemplate";
    static constexpr const char* kGeocoder = "ZarvoGeocoderAddress";
    static constexpr const char* kMapMarkerHost = "mapMarkerUrlHost";

    static const std::vector<Setting>& all();
    // The setting's text, or its built-in value when it is not set (or set
    // to something other than a non-empty text).
    static std::string value(const char* key);
    // The red-packet hosts, lower-cased (a list setting; the built-in one
    // host when it is not set).
    static std::vector<std::string> redPacketHosts();
};
