/*
 * Makes two self-signed CAs and a server certificate signed by the first, each with a fresh P-256
 * key, and returns them as PEM text. NewCert fills in a certificate, has AddExtension add its
 * extensions and signs it; CertPem and KeyPem write through a memory BIO that TakeBio copies and
 * frees. The OpenSSL objects belong to MakeTestCertificates, which frees them once the text is
 * made.
 */
#include "updater/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace sorvane::test_support {

namespace {

EVP_PKEY* NewKey() {
  return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // Subject and issuer are needed because "hash" is worked out from the subject's key and "keyid"
  // is taken from the issuer.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext)
    throw std::runtime_error("extension");
  // Adds a copy at the end, so ext still has to be freed here.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null issuer makes the certificate self-signed: its own name and key take the issuer's place.
X509* NewCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, bool ca) {
  static long serial = 1;
  X509* cert = X509_new();
  // The field counts from zero, so 2 means version 3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
  // Valid from an hour ago, which allows for a small clock difference, until a day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600 * 24);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                             -1, -1, 0);
  X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
  X509* signer = issuer ? issuer : cert;
  if (ca) {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert, signer, NID_subject_key_identifier, "hash");
  } else {
    AddExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
    AddExtension(cert, signer, NID_ext_key_usage, "serverAuth");
    // Fails unless the issuer has a subject key identifier, which the CA branch adds.
    AddExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
  }
  // Must come last, since the signature covers everything set above.
  X509_sign(cert, issuerKey ? issuerKey : key, EVP_sha256());
  return cert;
}

std::string TakeBio(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  // Copied before the free, as data points into the BIO's own memory.
  std::string text(data, static_cast<size_t>(size));
  BIO_free(bio);
  return text;
}

std::string CertPem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  return TakeBio(bio);
}

std::string KeyPem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  return TakeBio(bio);
}

} // namespace

TestCertificates MakeTestCertificates() {
  EVP_PKEY* caKey = NewKey();
  X509* ca = NewCert(caKey, "Sorvane Test CA", nullptr, nullptr, true);
  EVP_PKEY* otherKey = NewKey();
  X509* other = NewCert(otherKey, "Sorvane Other CA", nullptr, nullptr, true);
  EVP_PKEY* serverKey = NewKey();
  X509* server = NewCert(serverKey, "127.0.0.1", ca, caKey, false);
  TestCertificates made{CertPem(ca), CertPem(other), CertPem(server), KeyPem(serverKey)};
  X509_free(ca);
  X509_free(other);
  X509_free(server);
  EVP_PKEY_free(caKey);
  EVP_PKEY_free(otherKey);
  EVP_PKEY_free(serverKey);
  return made;
}

} // namespace sorvane::test_support
