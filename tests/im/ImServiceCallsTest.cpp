// The manager's HTTP calls against the stand-in service: exact paths,
// queries and bodies, the reply rules, and the usage-event uploads.
#include "ImManagerFixture.h"

#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "service/ServicePaths.h"

#include "store/AppInfo.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/Base64.h"
#include "base/Digest.h"

namespace {

using base::Value;
namespace P = ServicePaths;
namespace keys = ImSettingsKeys;


// Saves "alice" as the user and sets a remote key containing '+', '/' and '=', so any query that
// carries the key shows whether it was percent-encoded.
class ImService : public ImManagerFixture {
protected:
    void SetUp() override {
        ImManagerFixture::SetUp();
        manager_->saveUserInfoWithName("alice", "secret");
        manager_->setRemoteKey("K+/=1");
    }
    // Expects exactly one request to the path; with none it returns an empty request so later
    // checks fail instead of crashing, and with several it returns the last.
    RecordedRequest only(const std::string& path) {
        auto requests = service_.requests(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? RecordedRequest{} : requests.back();
    }
    // Parses without throwing, so a body that is not JSON makes the comparison fail rather than
    // abort the test.
    Value jsonBody(const RecordedRequest& r) { return Value::parse(r.body, nullptr, false); }
};

TEST_F(ImService, FormAndQueryValuesArePercentEncodedOnce) {
    // Unreserved characters pass through unchanged; '&', '=', '+', '/' and space become %26, %3D,
    // %2B, %2F and %20; numbers are written in decimal and non-ASCII text is encoded as UTF-8
    // bytes; pairs are joined with '&' in key order.
    const std::pair<Value, std::string> cases[] = {
        {Value{{"a", "plain-value_1.2~"}, {"b", "x"}}, "a=plain-value_1.2~&b=x"},
        {Value{{"password", "a&b=c+d/e f"}}, "password=a%26b%3Dc%2Bd%2Fe%20f"},
        {Value{{"n", 5}, {"t", "中"}}, "n=5&t=%E4%B8%AD"},
    };
    for (const auto& [dictionary, form] : cases) {
        EXPECT_EQ(KX_IMManager::getFormStringByDiction(dictionary), form);
    }
}

TEST_F(ImService, TheLoginFormCarriesEveryFieldOnce) {
    Value reply = manager_->PirunLoginWithUserId("alice@shop", "RSA+/==&x", "email");
    EXPECT_EQ(reply["data"][0]["username"], "alice");
    const RecordedRequest r = only(P::kGetPower);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.rawQuery, "v=1.0.7&p=iphone");
    EXPECT_EQ(r.header("Content-type"), std::optional<std::string>("application/x-www-form-urlencoded;"));
    // Fields appear in a fixed order; the device name goes through the same encoder, while usermac
    // is appended as it is.
    EXPECT_EQ(r.body, "strid=alice%40shop&password=RSA%2B%2F%3D%3D%26x&type=email&loginsource=2&devicename=" +
                          base::HttpClient::percentEncode(AppInfo::deviceName()) +
                          "&usermac=" + AppInfo::appAID() + "&port=5222&osType=13&terminalType=02");
    // Decoding the form returns the original password, which shows it was encoded exactly once.
    EXPECT_EQ(r.formValue("password"), std::optional<std::string>("RSA+/==&x"));

    // A body that is not JSON and a 500 status both give a null reply.
    service_.setResponse("POST", P::kGetPower, StandInResponse::json("not json"));
    EXPECT_TRUE(manager_->PirunLoginWithUserId("a", "b", "mobile").is_null());
    service_.setResponse("POST", P::kGetPower, StandInResponse::json(R"({"ret":true})", 500));
    EXPECT_TRUE(manager_->PirunLoginWithUserId("a", "b", "mobile").is_null());
}

TEST_F(ImService, TheClientConfigurationIsKeptPerUserWithItsTime) {
    // Before any configuration has been fetched, the URL getters are empty.
    EXPECT_FALSE(manager_->redPackageUrlHost());
    EXPECT_FALSE(manager_->myRedpackageUrl());

    // An empty object stores nothing, so the version key stays unset.
    service_.setResponse("GET", P::kClientConfig, StandInResponse::json("{}"));
    manager_->initClientConfig();
    EXPECT_TRUE(settings().userObjectForKey(keys::kClinetConfigVersion).is_null());
    EXPECT_FALSE(manager_->aaCollectionUrlHost());

    service_.setResponse("GET", P::kClientConfig,
                         StandInResponse::json(R"({"version":"7","otherconfig":{"redpackageurl":"https://r",
                             "aacollectionurl":"https://a","balanceurl":"https://b","myredpackageurl":"https://m"}})"));
    manager_->initClientConfig();
    EXPECT_EQ(manager_->redPackageUrlHost(), std::optional<std::string>("https://r"));
    EXPECT_EQ(manager_->aaCollectionUrlHost(), std::optional<std::string>("https://a"));
    EXPECT_EQ(manager_->redPackageBalanceUrl(), std::optional<std::string>("https://b"));
    EXPECT_EQ(manager_->myRedpackageUrl(), std::optional<std::string>("https://m"));
    // The version key holds the fetch time, while the stored dictionary keeps the service's
    // version "7".
    EXPECT_EQ(settings().userObjectForKey(keys::kClinetConfigVersion), now());
    EXPECT_EQ(settings().userObjectForKey(keys::kClinetConfigDic)["version"], "7");

    manager_->initClientConfig();
    auto requests = service_.requests(P::kClientConfig);
    ASSERT_EQ(requests.size(), 3u);
    // The first request sends an empty cv; the third sends cv=7, taken from the dictionary stored
    // by the second.
    EXPECT_EQ(requests[0].rawQuery, "v=1.0.7&ver=pirun&p=ios&u=alice&cv=");
    EXPECT_EQ(requests[2].rawQuery, "v=1.0.7&ver=pirun&p=ios&u=alice&cv=7");
    EXPECT_EQ(requests[2].header("Accept"), std::optional<std::string>("application/json"));

    // Another user on the device has a configuration of its own.
    manager_->saveUserInfoWithName("bob", "x");
    EXPECT_TRUE(settings().userObjectForKey(keys::kClinetConfigVersion).is_null());
}

TEST_F(ImService, TheClientAddressIsCachedOnlyWhenTheServiceAnswersInTime) {
    StandInResponse slow = StandInResponse::json(R"({"ip":"10.0.0.9"})");
    slow.delay = 2;
    service_.setResponse("GET", P::kClientIp, slow);
    EXPECT_EQ(manager_->getClientIp(), "0.0.0.0");
    service_.setResponse("GET", P::kClientIp, StandInResponse::json(R"({"ip":"10.0.0.9"})"));
    EXPECT_EQ(manager_->getClientIp(), "10.0.0.9");
    service_.setResponse("GET", P::kClientIp, StandInResponse::json(R"({"ip":"10.0.0.10"})"));
    // The cached address wins over the new reply.
    EXPECT_EQ(manager_->getClientIp(), "10.0.0.9");
    // A failed login forgets it.
    manager_->loginFaild(Value{{"errCode", ""}, {"errMsg", "x"}});
    settle();
    EXPECT_EQ(manager_->getClientIp(), "10.0.0.10");
}

TEST_F(ImService, AccountRequestsSendOnlyTheGivenFields) {
    // The unset argument (nullopt) leaves its key out of the JSON body entirely.
    manager_->pirunRegisterWithNickName(std::string("Al & Co"), std::string("pw"), std::string("138"), std::nullopt,
                                        std::string("mac"), std::string("1234"));
    manager_->pirunSendVcodeWithMobile(std::string("138"));
    manager_->pirunResetpwdWithMobile(std::string("138"), std::string("mac"), std::string("1234"), std::string("n"));
    // The given mac is not sent; the body carries "00-00-00-00" instead.
    Value reply = manager_->pirunRetrievepwdWithMobile(std::string("138"), std::string("ignored-mac"));
    EXPECT_EQ(reply, (Value{{"ret", true}}));

    const RecordedRequest reg = only(P::kRegister);
    EXPECT_EQ(reg.rawQuery, "v=1.0.7&p=iphone");
    // Account calls send a JSON body, and this header ends with ';' just as the login form's
    // header does.
    EXPECT_EQ(reg.header("Content-type"), std::optional<std::string>("application/json;"));
    EXPECT_EQ(jsonBody(reg), (Value{{"nickname", "Al & Co"}, {"password", "pw"}, {"mobile", "138"},
                                    {"userMac", "mac"}, {"vcode", "1234"}}));
    EXPECT_EQ(jsonBody(only(P::kSendVcode)), (Value{{"mobile", "138"}}));
    EXPECT_EQ(jsonBody(only(P::kResetPassword)),
              (Value{{"contact", "138"}, {"userMac", "mac"}, {"vcode", "1234"}, {"password", "n"}}));
    EXPECT_EQ(jsonBody(only(P::kRetrievePassword)), (Value{{"contact", "138"}, {"userMac", "00-00-00-00"}}));

    // A 404 status gives a null reply.
    service_.setResponse("POST", P::kSendVcode, StandInResponse::json("{}", 404));
    EXPECT_TRUE(manager_->pirunSendVcodeWithMobile(std::string("1")).is_null());
}

TEST_F(ImService, TheVersionCheckPostsItsNumberAndReadsAnObject) {
    Value reply = manager_->checkVersion(107);
    EXPECT_EQ(reply["data"]["forceUpdate"], false);
    const RecordedRequest r = only(P::kVersionCheck);
    // The query carries the number as given and also a dotted version string.
    EXPECT_EQ(r.rawQuery, "clientname=zarvo_ios&ver=107&platform=iphone&version=1.0.7");
    EXPECT_EQ(r.body, R"({"appname":"pirun","clientname":"pirun","ver":107})");
    service_.setResponse("POST", P::kVersionCheck, StandInResponse::json("{}", 404));
    EXPECT_TRUE(manager_->checkVersion(107).is_null());
    // A reply that parses but is not an object also counts as a failure.
    service_.setResponse("POST", P::kVersionCheck, StandInResponse::json("[1]"));
    EXPECT_TRUE(manager_->checkVersion(107).is_null());
}

TEST_F(ImService, TheServerTimeSetsTheDifferenceOnlyFromANumber) {
    // A plain-text number with a trailing newline still parses, giving a difference of 100 from
    // the fixture's clock.
    service_.setResponse("GET", P::kServerTime, StandInResponse::bytes("1699999900\n", "text/plain"));
    manager_->synchServerTime();
    EXPECT_EQ(manager_->getServerTimeDiff(), 100);
    // The query carries the remote key percent-encoded.
    EXPECT_EQ(only(P::kServerTime).rawQuery, "u=alice&k=K%2B%2F%3D1&p=iphone&v=1.0.7");
    // A non-numeric body and a 500 status both leave the previous difference of 100 in place.
    for (const auto& reply : {StandInResponse::bytes("soon", "text/plain"), StandInResponse::json("1", 500)}) {
        service_.setResponse("GET", P::kServerTime, reply);
        manager_->synchServerTime();
        EXPECT_EQ(manager_->getServerTimeDiff(), 100);
    }
}

TEST_F(ImService, TheExploreCountSignsItsRequest) {
    const int64_t t = static_cast<int64_t>(now());
    // Expected signature: the MD5 hex of the key followed by the decimal time, placed after
    // "u=alice&k=", with the whole string Base64-encoded.
    const std::string c =
        base::Base64::encode("u=alice&k=" + base::Digest::md5Hex("K+/=1" + std::to_string(t), true));
    EXPECT_EQ(manager_->thirdpartKeywithValue(t), c);
    service_.setResponse("GET", P::kExploreCount, StandInResponse::json(R"({"data":{"hasUnread":true}})"));
    // hasUnread maps to 1 when true and to 0 when false; a failed request also gives 0.
    EXPECT_EQ(manager_->getExploreNotReaderCount(), 1);
    const RecordedRequest r = only(P::kExploreCount);
    EXPECT_EQ(r.queryValue("c"), std::optional<std::string>(c));
    // c is percent-encoded in the raw query, since Base64 text may contain '+', '/' or '='.
    EXPECT_EQ(r.rawQuery, "c=" + base::HttpClient::percentEncode(c) + "&p=iphone&v=1.0.7&t=" + std::to_string(t));
    service_.setResponse("GET", P::kExploreCount, StandInResponse::json(R"({"data":{"hasUnread":false}})"));
    EXPECT_EQ(manager_->getExploreNotReaderCount(), 0);
    service_.setResponse("GET", P::kExploreCount, StandInResponse::json("x", 500));
    EXPECT_EQ(manager_->getExploreNotReaderCount(), 0);
}

TEST_F(ImService, UsageEventsAreRecordedAndUploadedAsTheCollectorExpects) {
    // The arguments are a description, an event id, a data type and a value.
    Value event = manager_->addLogEventWithDescription("GetHistory", 10004, 2, 1.5);
    EXPECT_EQ(event["etype"], 4);
    EXPECT_EQ(event["eid"], 10004);
    EXPECT_EQ(event["edatatype"], 2);
    EXPECT_EQ(event["c_time"], now());
    // edata is compact JSON with keys in the order p, v, d, t, o, u; a null value leaves "o" out,
    // as in the second event.
    EXPECT_EQ(event["edata"], R"({"p":"pirun_iphone","v":"1.0.7","d":"GetHistory","t":2,"o":1.5,"u":"alice"})");
    Value bare = manager_->addLogEventWithDescription("Bare", 1, 2, Value());
    EXPECT_EQ(bare["edata"], R"({"p":"pirun_iphone","v":"1.0.7","d":"Bare","t":2,"u":"alice"})");

    // Sending an empty list makes no request, which is why only() below finds a single upload.
    manager_->sendLogHttpWithEvents(Value::array());
    // Taking the events moves them out of the manager and leaves its list empty.
    const Value events = manager_->takeLogEvents();
    EXPECT_TRUE(manager_->logEvents().empty());
    manager_->sendLogHttpWithEvents(events);
    ASSERT_TRUE(service_.waitForRequests(P::kUsageUpload, 1));
    const RecordedRequest r = only(P::kUsageUpload);
    EXPECT_EQ(r.header("Content-Type"), std::optional<std::string>("application/json; encoding=utf-8"));
    EXPECT_EQ(r.header("Accept"), std::optional<std::string>("application/json"));
    // The body is indented four spaces, while the events travel as a compact JSON string under
    // "text".
    EXPECT_NE(r.body.find("\n    \"t\": \"iOS\""), std::string::npos) << r.body;  // indented
    const Value outer = jsonBody(r);
    EXPECT_EQ(outer["t"], "iOS");
    EXPECT_EQ(outer["v"], "1");
    const Value inner = Value::parse(outer["text"].get<std::string>());
    // The header holds p, u and v, and the events come back exactly as taken.
    EXPECT_EQ(inner, (Value{{"header", {{"p", "pirun_iphone"}, {"u", "alice"}, {"v", "1.0.7"}}}, {"events", events}}));
}

TEST_F(ImService, UsageUploadsWithoutAUserAndFailedOnesLoseTheirEvents) {
    // With no signed-in user the header's "u" is empty, and the 503 below makes this upload fail.
    manager_->clearLogginUser();
    service_.setResponse("POST", P::kUsageUpload, StandInResponse::json("no", 503));
    manager_->addLogEventWithDescription("A", 1, 2, 1);
    manager_->sendLogHttpWithEvents(manager_->takeLogEvents());
    ASSERT_TRUE(service_.waitForRequests(P::kUsageUpload, 1));
    settle();
    const Value inner = Value::parse(jsonBody(only(P::kUsageUpload))["text"].get<std::string>());
    EXPECT_EQ(inner["header"]["u"], "");
    // Events taken for a failed upload are not put back into the list.
    EXPECT_TRUE(manager_->logEvents().empty());

    // The development list is sent to its own collector and kept.
    manager_->addDevLogEventWithDescription("Dev", 2, 2, "x");
    manager_->sendDevLogHttpWithEvents(Value::array({Value{{"eid", 2}}}));
    ASSERT_TRUE(service_.waitForRequests(P::kDevUsageUpload, 1));
}

TEST_F(ImService, AnEventRecordedWhileAnUploadIsAnsweredStaysForTheNextOne) {
    // The same check runs for a successful and a failed upload.
    for (const int status : {200, 503}) {
        SCOPED_TRACE(status);
        // The sync records its next step while the collector is still answering.
        service_.setHandler("POST", P::kUsageUpload, [this, status](const RecordedRequest&) {
            manager_->addLogEventWithDescription("Later", 2, 2, 1);
            return StandInResponse::json("ok", status);
        });
        manager_->addLogEventWithDescription("First", 1, 2, 1);
        manager_->sendLogHttpWithEvents(manager_->takeLogEvents());
        settle();
        // Only "Later" remains afterwards; "First" went with the upload whatever its status.
        const Value kept = manager_->takeLogEvents();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NE(kept[0].value("edata", "").find(R"("d":"Later")"), std::string::npos);
    }
    // One upload per status, so the event kept after the first pass is not sent by the first pass
    // itself.
    EXPECT_EQ(service_.requestCount(P::kUsageUpload), 2u);
}

}  // namespace
