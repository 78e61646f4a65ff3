#include "Certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace zv::server {

namespace {

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string bioText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return std::string(data, size_t(n));
}

void fail(const std::string& what)
{
    throw std::runtime_error("Kunne ikke lage serverens sertifikat: " + what);
}

void addExtension(X509* cert, int nid, const std::string& value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) fail("utvidelse");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Identity create(const std::string& host)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    if (!key) fail("nøkkel");
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    std::ifstream("/dev/urandom", std::ios::binary).read(reinterpret_cast<char*>(serial), sizeof serial);
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60 * 60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 365 * 20);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Zorvo"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(host.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(cert.get(), name);
    addExtension(cert.get(), NID_subject_alt_name, "DNS:" + host + ",DNS:localhost,IP:127.0.0.1");
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    if (!X509_sign(cert.get(), key.get(), EVP_sha256())) fail("signering");

    Identity id;
    std::unique_ptr<BIO, decltype(&BIO_free)> c(BIO_new(BIO_s_mem()), BIO_free), k(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(c.get(), cert.get());
    PEM_write_bio_PrivateKey(k.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    id.certificatePem = bioText(c.get());
    id.keyPem = bioText(k.get());
    return id;
}

void writeFile(const std::filesystem::path& p, const std::string& text, mode_t mode)
{
    const mode_t old = ::umask(077);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    ::umask(old);
    if (!out) throw std::runtime_error("Kunne ikke skrive " + p.string() + ".");
    ::chmod(p.c_str(), mode);
}

} // namespace

Identity loadOrCreateIdentity(const std::string& folder, const std::string& host)
{
    const std::filesystem::path crt = std::filesystem::path(folder) / "server.crt";
    const std::filesystem::path key = std::filesystem::path(folder) / "server.key";
    if (std::filesystem::exists(crt) && std::filesystem::exists(key)) return {readAll(crt), readAll(key)};
    std::filesystem::create_directories(folder);
    Identity id = create(host);
    writeFile(key, id.keyPem, 0600);
    writeFile(crt, id.certificatePem, 0644);
    return id;
}

} // namespace zv::server
