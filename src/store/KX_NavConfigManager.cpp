/*
 * Fetches two JSON configurations over HTTP, server addresses from the navigation service and an
 * advert. It caches the raw replies in ZarvoUserCacheManager and copies their fields into members
 * guarded by mutex_, which the getters read. The constructor applies the cached replies and falls
 * back to build settings when no XMPP host results. Each check is throttled by a stored time
 * unless forced or in debug mode, and only a newer version is applied.
 */
#include "store/KX_NavConfigManager.h"

#include "store/DeploymentAddresses.h"

#include "base/AppHome.h"
#include "base/HttpClient.h"
#include "store/AppBundle.h"
#include "store/BuildSettings.h"
#include "store/LooseValue.h"
#include "store/ZarvoUserCacheManager.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kDefaultPubkey = "pub_key_chat_release";
constexpr const char* kDefaultPort = "5222";
// Sent in the advert query when no user name or navigation host is known.
constexpr const char* kUnknownUser = "unknow";
constexpr const char* kUnknownHost = "unkown";

// The host part of a URL ("nav.example.com" of "https://nav.example.com:8443/x"),
// or "" when it has none.
std::string hostOfUrl(const std::string& url)
{
    // A URL without a scheme separator has no host, so "nav.example.com" gives "".
    size_t start = url.find("://");
    if (start == std::string::npos) {
        return {};
    }
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // The user part before the last '@' is dropped: "u:p@h:1" leaves "h:1".
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    // An IPv6 host loses its brackets and port: "[::1]:8443" gives "::1"; an unclosed '[' gives
    // "".
    if (!authority.empty() && authority.front() == '[') {
        size_t close = authority.find(']');
        return close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

// Escapes, in UTF-8, the characters that a URL cannot hold (blanks, controls,
// non-ASCII and the few unsafe marks) and leaves the URL's own syntax alone.
std::string escapeUrlText(const std::string& text)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // '%' is not escaped, so existing escapes stay as they are; "a b" becomes "a%20b" and "é"
        // (bytes C3 A9) becomes "%C3%A9".
        bool unsafe = c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' ||
                      c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
        if (unsafe) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

base::Value parseObject(const std::string& body)
{
    base::Value reply = base::Value::parse(body, nullptr, false);
    // A body that is not a JSON object yields a default Value, so callers just find its members
    // missing.
    return reply.is_object() ? reply : base::Value();
}

const char* flag(bool on)
{
    return on ? "true" : "false";
}

}  // namespace

std::string KX_NavConfigManager::defaultNavUrl()
{
    return DeploymentAddresses::value(DeploymentAddresses::kNavigation);
}

std::string KX_NavConfigManager::defaultAdvertServiceUrl()
{
    return DeploymentAddresses::value(DeploymentAddresses::kAdvert);
}

KX_NavConfigManager& KX_NavConfigManager::sharedInstance()
{
    // Constructed on first use and shared by every later call.
    static KX_NavConfigManager instance;
    return instance;
}

KX_NavConfigManager::KX_NavConfigManager(base::ClockPtr clock, ZarvoUserCacheManager* cache)
    : clock_(std::move(clock)),
      cache_(cache ? cache : &ZarvoUserCacheManager::shareInstance())
{
    // Cached replies are applied without downloading, so an image advert points at the file left
    // by an earlier download.
    applyServerList(LooseValue::member(cache_->appObjectForKey(kNavConfigKey), "baseaddess"));
    applyAdvert(LooseValue::member(cache_->appObjectForKey(kAdvertConfigKey), "ad"), false);

    std::lock_guard<std::mutex> lock(mutex_);
    if (xmppHost_.empty()) {
        xmppHost_ = BuildSettings::kDefaultXmppHost;
        httpHost_ = std::string("https://") + BuildSettings::kDefaultWebHost + "/api";
        domain_ = BuildSettings::kDefaultXmppDomain;
        innerFileHttpHost_ = std::string("https://") + BuildSettings::kDefaultWebHost;
        pubkey_ = kDefaultPubkey;
        port_ = kDefaultPort;
        adShown_ = false;
    }
}

std::string KX_NavConfigManager::navUrl()
{
    std::string url = LooseValue::textValue(cache_->appObjectForKey(kNavUrlKey));
    // A missing URL falls back to the built-in one, which is also written to the cache.
    if (url.empty()) {
        url = defaultNavUrl();
        cache_->setAppObject(url, kNavUrlKey);
    }
    return url;
}

bool KX_NavConfigManager::debug()
{
    base::Value stored = cache_->appObjectForKey(kDebugKey);
    // The first call stores false, so the key exists from then on.
    if (stored.is_null()) {
        cache_->setAppObject(false, kDebugKey);
        return false;
    }
    return LooseValue::boolValue(stored);
}

std::string KX_NavConfigManager::advertServiceUrl() const
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!advertServiceUrl_.empty()) return advertServiceUrl_;
    }
    return defaultAdvertServiceUrl();
}

void KX_NavConfigManager::setAdvertServiceUrl(const std::string& url)
{
    std::lock_guard<std::mutex> lock(mutex_);
    advertServiceUrl_ = url;
}

int64_t KX_NavConfigManager::nowSeconds() const
{
    // A null clock_ falls back to the shared clock, and the time is truncated to whole seconds.
    base::ClockPtr clock = clock_ ? clock_ : base::Clock::shared();
    return static_cast<int64_t>(clock->now());
}

void KX_NavConfigManager::applyServerList(const base::Value& baseaddess)
{
    std::lock_guard<std::mutex> lock(mutex_);
    xmppHost_ = LooseValue::textValue(LooseValue::member(baseaddess, "xmpp"));
    domain_ = LooseValue::textValue(LooseValue::member(baseaddess, "domain"));
    httpHost_ = LooseValue::textValue(LooseValue::member(baseaddess, "apiurl"));
    innerFileHttpHost_ = LooseValue::textValue(LooseValue::member(baseaddess, "fileurl"));
    port_ = LooseValue::textValue(LooseValue::member(baseaddess, "xmppmport"));
    pubkey_ = LooseValue::textValue(LooseValue::member(baseaddess, "pubkey"));
}

void KX_NavConfigManager::applyAdvert(const base::Value& ad, bool downloadImage)
{
    int32_t type = LooseValue::int32Value(LooseValue::member(ad, "adtype"));
    std::string content = LooseValue::textValue(LooseValue::member(ad, "adcurl"));
    // The download must run before mutex_ is taken, because updateAdvertImageFileWithImageUrl
    // locks the same non-recursive mutex.
    if (type == kImageAdvert) {
        if (downloadImage) {
            updateAdvertImageFileWithImageUrl(content);
        } else {
            // The image saved by an earlier run, whether or not it is there.
            content = getAdvertImageFilePath();
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    adType_ = type;
    // While downloading, adCUrl_ is left to updateAdvertImageFileWithImageUrl, which sets it only
    // on success, so a failed download keeps the old value.
    if (type != kImageAdvert || !downloadImage) {
        adCUrl_ = content;
    }
    adUrl_ = LooseValue::textValue(LooseValue::member(ad, "adurl"));
    adSec_ = LooseValue::int32Value(LooseValue::member(ad, "adsec"));
    adShown_ = LooseValue::boolValue(LooseValue::member(ad, "shown"));
    adAllowSkip_ = LooseValue::boolValue(LooseValue::member(ad, "allowskip"));
    adSkipTips_ = LooseValue::textValue(LooseValue::member(ad, "skiptips"));
}

bool KX_NavConfigManager::updateNavigationConfigWithCheck(bool force)
{
    // The advert check runs on every call, and its result does not affect this method's.
    updateAdvertConfigWithCheck(force);

    int64_t now = nowSeconds();
    bool inDebug = debug();
    int64_t last = LooseValue::int64Value(cache_->appObjectForKey(kNavConfigUpdateTimeKey));
    // With last 1000, a call at 1000 + kRefreshInterval returns false and one a second later
    // fetches.
    if (now - last <= kRefreshInterval && !force && !inDebug) {
        return false;
    }

    std::string url = navUrl() + "?v=" + base::HttpClient::percentEncode(AppBundle::bundleVersion()) +
                      "&p=iphone&debug=" + flag(inDebug);
    base::HttpResponse response =
        base::HttpClient::shared().get(url, force ? kForcedTimeout : kUnforcedTimeout);
    if (!response.error.empty() || response.status != 200) {
        return false;
    }

    base::Value reply = parseObject(response.body);
    const base::Value& baseaddess = LooseValue::member(reply, "baseaddess");
    if (!baseaddess.is_object()) {
        // A 200 reply without baseaddess returns true but stores nothing, so the next call fetches
        // again.
        return true;
    }
    int32_t version = LooseValue::int32Value(LooseValue::member(reply, "version"));
    int32_t storedVersion = LooseValue::int32Value(
        LooseValue::member(cache_->appObjectForKey(kNavConfigKey), "version"));
    // The time is stored only with an applied reply, so a non-newer version is refetched on the
    // next call; debug mode applies the reply but caches neither the reply nor the time.
    if (version > storedVersion || force || inDebug) {
        applyServerList(baseaddess);
        if (!inDebug) {
            cache_->setAppObject(reply, kNavConfigKey);
            cache_->setAppObject(now, kNavConfigUpdateTimeKey);
        }
    }
    return true;
}

bool KX_NavConfigManager::updateAdvertConfigWithCheck(bool force)
{
    int64_t now = nowSeconds();
    bool inDebug = debug();
    int64_t last = LooseValue::int64Value(cache_->appObjectForKey(kAdvertConfigUpdateTimeKey));
    if (now - last <= kRefreshInterval && !force && !inDebug) {
        return false;
    }

    int32_t storedVersion = LooseValue::int32Value(
        LooseValue::member(cache_->appObjectForKey(kAdvertConfigKey), "version"));
    std::string user = cache_->lastUserName().value_or(kUnknownUser);
    std::string navHost = hostOfUrl(navUrl());
    if (navHost.empty()) {
        navHost = kUnknownHost;
    }

    using base::HttpClient;
    std::string url = advertServiceUrl() + "?v=" + HttpClient::percentEncode(AppBundle::bundleVersion()) +
                      "&p=iphone&u=" + HttpClient::percentEncode(user) + "&debug=" + flag(inDebug) +
                      "&ver=" + std::to_string(storedVersion) + "&nav=" + HttpClient::percentEncode(navHost);
    base::HttpResponse response =
        HttpClient::shared().get(url, force ? kForcedTimeout : kUnforcedTimeout);
    if (!response.error.empty() || response.status != 200) {
        return false;
    }

    base::Value reply = parseObject(response.body);
    const base::Value& ad = LooseValue::member(reply, "ad");
    if (!ad.is_object()) {
        return true;
    }
    int32_t version = LooseValue::int32Value(LooseValue::member(reply, "version"));
    if (version > storedVersion || force || inDebug) {
        applyAdvert(ad, true);
        if (!inDebug) {
            cache_->setAppObject(reply, kAdvertConfigKey);
            cache_->setAppObject(now, kAdvertConfigUpdateTimeKey);
        }
    }
    return true;
}

std::string KX_NavConfigManager::getAdvertImageFilePath()
{
    // Directory errors are ignored, and the path is returned whether or not the file exists.
    std::filesystem::path folder = std::filesystem::path(base::AppHome::caches()) / "AdvertCache";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return (folder / "AdvertImage").string();
}

void KX_NavConfigManager::updateAdvertImageFileWithImageUrl(const std::string& imageUrl)
{
    std::string path = getAdvertImageFilePath();
    // The client writes to a side file and moves it over the image only on a
    // 2xx reply, so neither an error page nor a broken transfer replaces it.
    base::HttpResponse response =
        base::HttpClient::shared().download(escapeUrlText(imageUrl), path, nullptr, nullptr, 60);
    // On failure adCUrl_ keeps its previous value.
    if (!response.ok()) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    adCUrl_ = path;
}

// Each getter copies its field under mutex_, never returning a reference into guarded state.
#define KX_NAV_GETTER(type, name)                  \
    type KX_NavConfigManager::name() const         \
    {                                              \
        std::lock_guard<std::mutex> lock(mutex_);  \
        return name##_;                            \
    }

KX_NAV_GETTER(std::string, httpHost)
KX_NAV_GETTER(std::string, pubkey)
KX_NAV_GETTER(std::string, domain)
KX_NAV_GETTER(std::string, xmppHost)
KX_NAV_GETTER(std::string, innerFileHttpHost)
KX_NAV_GETTER(std::string, port)
KX_NAV_GETTER(int32_t, adType)
KX_NAV_GETTER(std::string, adCUrl)
KX_NAV_GETTER(std::string, adUrl)
KX_NAV_GETTER(int32_t, adSec)
KX_NAV_GETTER(bool, adShown)
KX_NAV_GETTER(bool, adAllowSkip)
KX_NAV_GETTER(std::string, adSkipTips)

#undef KX_NAV_GETTER
