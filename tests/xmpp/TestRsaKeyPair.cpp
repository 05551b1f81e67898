/*
 * Builds the test key pair on OpenSSL. The constructor generates an RSA key and owns it through a
 * shared_ptr that frees it with EVP_PKEY_free. The writers encode the public half either as PEM or
 * as a certificate signed with the same key, and decrypt passes the private key to LoginKeyPair. A
 * failed generation or encoding throws runtime_error.
 */
#include "TestRsaKeyPair.h"

#include "service/LoginKeyPair.h"

#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <fstream>
#include <stdexcept>

TestRsaKeyPair::TestRsaKeyPair(int bits) {
    EVP_PKEY* key = EVP_RSA_gen(static_cast<unsigned>(bits));
    if (!key) throw std::runtime_error("RSA key generation failed");
    key_.reset(key, EVP_PKEY_free);
}

void TestRsaKeyPair::writePublicPem(const std::string& path) const {
    OSSL_ENCODER_CTX* ctx =
        OSSL_ENCODER_CTX_new_for_pkey(key_.get(), EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
    unsigned char* data = nullptr;
    size_t length = 0;
    // The context is freed on both paths; the encoded bytes are allocated by OpenSSL and must be
    // released with OPENSSL_free.
    if (!ctx || OSSL_ENCODER_to_data(ctx, &data, &length) != 1) {
        OSSL_ENCODER_CTX_free(ctx);
        throw std::runtime_error("PEM encoding failed");
    }
    OSSL_ENCODER_CTX_free(ctx);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<long>(length));
    OPENSSL_free(data);
}

void TestRsaKeyPair::writeCertificateDer(const std::string& path) const {
    X509* cert = X509_new();
    // Version value 2 means an X.509 v3 certificate.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    // Valid from now for 3600 seconds, one hour.
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key_.get());
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
    // Issuer equals subject, and the key signs its own certificate, which makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key_.get(), EVP_sha256());
    unsigned char* der = nullptr;
    // With a null target, i2d_X509 allocates the output buffer itself.
    const int length = i2d_X509(cert, &der);
    X509_free(cert);
    if (length <= 0) throw std::runtime_error("certificate encoding failed");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
}

std::optional<std::string> TestRsaKeyPair::decrypt(const std::string& block) const {
    return LoginKeyPair::decrypt(key_.get(), block);
}

// For RSA this is the modulus length in bytes: 128 for a 1024-bit key.
size_t TestRsaKeyPair::sizeBytes() const { return static_cast<size_t>(EVP_PKEY_get_size(key_.get())); }
