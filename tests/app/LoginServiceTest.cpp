// The login side of the stand-in and the chat server's sign-in module: what
// "get_power" and the verification-code service issue, and that prosody
// takes exactly those as XMPP passwords and nothing else.
#include "service/LoginKeyPair.h"
#include "service/LoginService.h"
#include "service/LoginTickets.h"
#include "service/StandInService.h"
#include "support/ProsodyServer.h"

#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppImManager.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/HttpClient.h"
#include "base/MainQueue.h"
#include "base/RsaPublicKey.h"
#include "base/SystemClock.h"
#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

namespace {

using base::Value;

// Builds the password field "get_power" expects: the MD5 hex of the plain password, encrypted with
// the public half of the same key pair handed to LoginService in the fixture, then Base64-encoded.
std::string encryptedPassword(const LoginKeyPair& keys, const std::string& password) {
    auto key = base::RsaPublicKey::fromPem(keys.publicPem());
    return base::Base64::encode(*key->encrypt(base::Digest::md5Hex(password)));
}

class LoginServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.start());
        // alice carries an email, a mobile number and the type "merchant", so the cases below can
        // reach her by each kind of name and check the type echoed back; bob has neither email nor
        // mobile.
        login_.addAccount({"alice", "al1ce pass", "alice@example.com", "13800138000", "merchant"});
        login_.addAccount({"bob", "b0b", "", "", "user"});
        login_.install();
    }

    // The HTTP status is expected to be 200 even for refused logins, because the refusal travels
    // in the body's "ret" and "errcode".
    Value getPower(const std::string& name, const std::string& password, const std::string& type) {
        const auto reply = base::HttpClient::shared().postForm(
            service_.url(LoginService::kGetPower), {{"strid", name}, {"password", password}, {"type", type}}, 5);
        EXPECT_EQ(reply.status, 200);
        return Value::parse(reply.body, nullptr, false);
    }
    // Unlike getPower this does not check the HTTP status; the verification-code and token replies
    // carry their outcome in "status_id".
    Value post(const char* path, const base::HttpFields& fields) {
        const auto reply = base::HttpClient::shared().postForm(service_.url(path), fields, 5);
        return Value::parse(reply.body, nullptr, false);
    }

    LoginKeyPair keys_;
    StandInService service_;
    LoginService login_{service_, LoginTickets::newSecret(), keys_};
};

TEST_F(LoginServiceTest, GetPowerIssuesCookiesForTheAccountNamedByItsType) {
    struct Case {
        const char* name;
        const char* type;
        const char* password;
        bool ok;
    } cases[] = {
        {"alice", "username", "al1ce pass", true},
        {"alice@example.com", "email", "al1ce pass", true},
        {"13800138000", "mobile", "al1ce pass", true},
        {"alice@example.com", "username", "al1ce pass", false},
        {"alice", "username", "wrong", false},
        {"carol", "username", "al1ce pass", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type);
        const Value reply = getPower(c.name, encryptedPassword(keys_, c.password), c.type);
        // The default for a missing "ret" is the opposite of the expected outcome, so a reply
        // without "ret" fails the check either way.
        EXPECT_EQ(reply.value("ret", !c.ok), c.ok);
        if (!c.ok) {
            // Every refused case here, whether wrong type, wrong password or unknown account,
            // expects errcode 1001.
            EXPECT_EQ(reply.value("errcode", 0), 1001);
            continue;
        }
        // "data" is an array; the account's record is its first element.
        const Value record = reply["data"][0];
        EXPECT_EQ(record.value("username", ""), "alice");
        EXPECT_EQ(record.value("type", ""), "merchant");
        // The Cookies are filled in the order q, v, t from the reply's "qcookie", "vcookie" and
        // "tcookie".
        const LoginTickets::Cookies cookies{record.value("qcookie", ""), record.value("vcookie", ""),
                                            record.value("tcookie", "")};
        EXPECT_TRUE(login_.tickets().validCookies("alice", cookies, std::time(nullptr)));
        // The same cookies are rejected for bob, so they are bound to the user they were issued
        // for.
        EXPECT_FALSE(login_.tickets().validCookies("bob", cookies, std::time(nullptr)));
    }
    // A password that is not the key's encryption is a bad request.
    EXPECT_EQ(getPower("alice", base::Base64::encode("plain"), "username").value("errcode", 0), 1002);
}

TEST_F(LoginServiceTest, VerificationCodeIsExchangedOnceForAToken) {
    // An unknown rtx_id gets 501 and no code is sent; a known one gets 0.
    EXPECT_EQ(post(LoginService::kVerifyCode, {{"rtx_id", "carol"}}).value("status_id", -1), 501);
    EXPECT_EQ(post(LoginService::kVerifyCode, {{"rtx_id", "bob"}}).value("status_id", -1), 0);
    // codeSentTo returns the code the service recorded for that user, or nothing when none was
    // sent.
    const auto code = login_.codeSentTo("bob");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), 6u);

    // A wrong code gives 502 and does not use up the real one, which still works on the next
    // request.
    EXPECT_EQ(post(LoginService::kToken, {{"rtx_id", "bob"}, {"verify_code", "x"}}).value("status_id", -1), 502);
    const Value reply = post(LoginService::kToken, {{"rtx_id", "bob"}, {"verify_code", *code}});
    ASSERT_EQ(reply.value("status_id", -1), 0);
    const std::string token = reply["data"].value("token", "");
    EXPECT_TRUE(login_.tickets().validToken("bob", token, std::time(nullptr)));
    // The token validates for bob only, tying it to the user who asked for the code.
    EXPECT_FALSE(login_.tickets().validToken("alice", token, std::time(nullptr)));
    // Reusing the code after a successful exchange gives 502 again, so each code is spent once.
    EXPECT_EQ(post(LoginService::kToken, {{"rtx_id", "bob"}, {"verify_code", *code}}).value("status_id", -1), 502);
}

// A person at the stand-in reads the codes from its outbox, which only its
// owner may read; a code that cannot be delivered is no code sent.
TEST_F(LoginServiceTest, CodesGoToAnOutboxOnlyItsOwnerReads) {
    // A random UUID names the folder so runs on the same machine do not share an outbox.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / base::Uuid::random();
    std::filesystem::create_directories(folder);
    const std::filesystem::path outbox = folder / "codes";
    login_.setCodeOutbox(outbox.string());
    ASSERT_EQ(post(LoginService::kVerifyCode, {{"rtx_id", "bob"}}).value("status_id", -1), 0);
    ASSERT_EQ(post(LoginService::kVerifyCode, {{"rtx_id", "alice"}}).value("status_id", -1), 0);
    std::ifstream in(outbox);
    std::stringstream lines;
    lines << in.rdbuf();
    // The outbox holds one "name code" line per sent code, in the order the requests were made.
    // value_or("?") makes a missing code fail the comparison instead of throwing.
    EXPECT_EQ(lines.str(), "bob " + login_.codeSentTo("bob").value_or("?") + "\n" + "alice " +
                               login_.codeSentTo("alice").value_or("?") + "\n");
    // Masking with perms::all keeps only the permission bits, which must be exactly owner read and
    // write.
    EXPECT_EQ(std::filesystem::status(outbox).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The outbox now sits in a folder that does not exist, so the write fails and the service must
    // answer with a nonzero status and a message.
    login_.setCodeOutbox((folder / "missing" / "codes").string());
    const Value refused = post(LoginService::kVerifyCode, {{"rtx_id", "bob"}});
    EXPECT_NE(refused.value("status_id", 0), 0);
    EXPECT_FALSE(refused.value("msg", "").empty());
    std::filesystem::remove_all(folder);
}

// prosody with the sign-in module: a login with each kind of proof, on a
// fresh session each, ends in event 200 (signed in) or 201 (refused).
class SignInModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
        secret_ = LoginTickets::newSecret();
        ProsodyServer::Options options;
        options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
        // The sign-in module is selected as prosody's authentication, and it gets the same secret
        // the tests mint their tickets with.
        options.extraGlobalConfig = "authentication = \"zarvo\"\nzarvo_login_secret = \"" + secret_ + "\"\n";
        server_ = std::make_unique<ProsodyServer>(options);
        // The stored password "unused" is also one of the cases below, which must be refused, so
        // the module does not accept an account's stored password.
        ASSERT_TRUE(server_->addUser("alice", "unused")) << server_->error();
        ASSERT_TRUE(server_->addUser("bob", "unused")) << server_->error();
        ASSERT_TRUE(server_->start()) << server_->error() << server_->logTail();
    }

    // 200 or 201, or 0 when neither came.
    int32_t signIn(const std::string& user, const std::string& password) {
        // A new facade and stack per call, so every proof is tried on its own connection.
        auto facade = XmppImManager::create(XmppStack::create(clock_));
        std::vector<int32_t> seen;
        auto target = std::make_shared<int>(0);
        for (int32_t e : {XmppEventLoginComplate, XmppEventLoginFaild}) {
            // One handler per login event records which of the two arrived; the shared target is
            // kept alive for the whole call.
            facade->addTarget(target, {"record:", [&seen, e](const XmppEventPayload&) { seen.push_back(e); }}, e);
        }
        facade->setHostName("127.0.0.1");
        facade->setPort(server_->port());
        facade->setDomain(server_->domain());
        facade->setAppVersion("1.0");
        facade->setPlatform("IOS");
        facade->setLoginType(1);  // PLAIN
        facade->xmppStack()->innerStream()->setTrustedCAFile(server_->caFile());
        facade->loginwithName(user, password);
        // Runs the main queue until an event is recorded or the 20 limit passes, in which case 0
        // is returned.
        base::MainQueue::shared()->runUntil([&] { return !seen.empty(); }, 20);
        // Quitting and draining the queue before returning keeps this session's callbacks from
        // running during the next call.
        facade->quitLogin();
        base::MainQueue::shared()->drain();
        return seen.empty() ? 0 : seen.front();
    }

    // Produces {"cookie":{"t":…,"q":…,"v":…}}; extra is inserted before "t" and must end in a
    // comma, as in R"("type":"merchant",)".
    static std::string cookieJson(const LoginTickets::Cookies& c, const char* extra = "") {
        return std::string(R"({"cookie":{)") + extra + R"("t":")" + c.t + R"(","q":")" + c.q + R"(","v":")" + c.v +
               R"("}})";
    }

    std::shared_ptr<base::SystemClock> clock_ = std::make_shared<base::SystemClock>();
    std::string secret_;
    std::unique_ptr<ProsodyServer> server_;
};

TEST_F(SignInModuleTest, AcceptsOnlyWhatTheServiceIssuedForThatUser) {
    const int64_t now = std::time(nullptr);
    const LoginTickets tickets(secret_);
    const LoginTickets otherSecret(LoginTickets::newSecret());
    // Only v is replaced, by now + 999999, while q and t stay as issued; the case list calls this
    // a longer expiry and expects refusal.
    auto tampered = tickets.cookiesFor("alice", now);
    tampered.v = std::to_string(now + 999999);
    // Built with -10 as the tickets' second argument; the case list treats these cookies as
    // expired.
    auto expired = LoginTickets(secret_, -10).cookiesFor("alice", now);

    struct Case {
        const char* what;
        std::string password;
        int32_t outcome;
    } cases[] = {
        {"cookies with the account type", cookieJson(tickets.cookiesFor("alice", now), R"("type":"merchant",)"),
         XmppEventLoginComplate},
        {"cookies of the web page", cookieJson(tickets.cookiesFor("alice", now)), XmppEventLoginComplate},
        {"device id and token", "DEVICE0001@" + tickets.tokenFor("alice", now), XmppEventLoginComplate},
        {"bob's cookies", cookieJson(tickets.cookiesFor("bob", now)), XmppEventLoginFaild},
        {"bob's token", "DEVICE0001@" + tickets.tokenFor("bob", now), XmppEventLoginFaild},
        {"a longer expiry", cookieJson(tampered), XmppEventLoginFaild},
        {"expired cookies", cookieJson(expired), XmppEventLoginFaild},
        {"another secret", cookieJson(otherSecret.cookiesFor("alice", now)), XmppEventLoginFaild},
        {"a password", "unused", XmppEventLoginFaild},
        {"broken JSON", R"({"cookie":)", XmppEventLoginFaild},
    };
    for (const auto& c : cases) {
        // Every case signs in as alice, so the cookies and tokens minted for bob must fail against
        // her name; on a mismatch the last ten log lines are printed.
        EXPECT_EQ(signIn("alice", c.password), c.outcome) << c.what << "\n" << server_->logTail(10);
    }
}

}  // namespace
