// The password of the HTTP login: digest, encryption with the service's
// public key from the bundle, escaping; and the bundle refusing names that
// would leave it.
#include "app/login/RSAHelper.h"
#include "app/platform/BundleResources.h"

#include "service/LoginKeyPair.h"
#include "support/TempHome.h"

#include "base/Base64.h"
#include "base/HttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class RSAHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle_ = home_.path() + "/bundle";
        std::filesystem::create_directories(bundle_);
        ASSERT_TRUE(keys_.writePublicKey(bundle_));
        BundleResources::addFolder(bundle_);
    }
    void TearDown() override { BundleResources::clearFolders(); }

    TempHome home_;
    std::string bundle_;
    LoginKeyPair keys_;
};

TEST_F(RSAHelperTest, DigestIsLowerCaseHexOfTheUtf8Bytes) {
    EXPECT_EQ(RSAHelper::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(RSAHelper::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(RSAHelper::md5("密码"), "a8105204604a0b11e916f3879aae3b0b");
}

TEST_F(RSAHelperTest, EscapingLeavesOnlyLettersDigitsAndUnreservedMarks) {
    EXPECT_EQ(RSAHelper::URLEncodedString("aZ09-._~"), "aZ09-._~");
    EXPECT_EQ(RSAHelper::URLEncodedString("a+b/c=d e"), "a%2Bb%2Fc%3Dd%20e");
    EXPECT_EQ(RSAHelper::URLEncodedString("!*'();:@&$,?%#[]"),
              "%21%2A%27%28%29%3B%3A%40%26%24%2C%3F%25%23%5B%5D");
}

// Random padding: two encryptions of one password differ, and the private
// half gives back the same digest from both.
TEST_F(RSAHelperTest, PasswordIsTheEscapedEncryptionOfItsDigest) {
    const auto first = RSAHelper::RSAForPassword("s3cret 密码");
    const auto second = RSAHelper::RSAForPassword("s3cret 密码");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const auto& escaped : {*first, *second}) {
        const std::string base64 = base::HttpClient::percentDecode(escaped, false);
        EXPECT_EQ(base64.size(), 172u);  // 4 * ceil(128 / 3) for a 1024-bit key
        const auto cipher = base::Base64::decode(base64);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(keys_.decrypt(*cipher), RSAHelper::md5("s3cret 密码"));
    }
    const auto unescaped = RSAHelper::encryptedPassword("s3cret 密码");
    ASSERT_TRUE(unescaped);
    EXPECT_EQ(keys_.decrypt(*base::Base64::decode(*unescaped)), RSAHelper::md5("s3cret 密码"));
}

// A key name comes from the remote configuration: only plain names in the
// bundle are read; anything else, a missing file or a file that is no
// public key gives no password (and so no request).
TEST_F(RSAHelperTest, KeyNamesThatLeaveTheBundleOrNameNoKeyGiveNothing) {
    std::ofstream(bundle_ + "/not_a_key") << "hello";
    std::ofstream(home_.path() + "/outside_key") << keys_.publicPem();
    for (const char* name : {"", "../outside_key", "bundle/../../outside_key", "/etc/passwd", "..",
                             "missing_key", "not_a_key"}) {
        EXPECT_FALSE(RSAHelper::encryptByRsa(RSAHelper::md5("x"), name)) << name;
    }
    EXPECT_FALSE(BundleResources::pathForResource("outside_key"));
    EXPECT_TRUE(RSAHelper::encryptByRsa(RSAHelper::md5("x"), LoginKeyPair::kDefaultResourceName));
}

}  // namespace
