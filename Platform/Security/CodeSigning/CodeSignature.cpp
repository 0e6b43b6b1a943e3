/*
 * Decides whether a CMS message vouches for an executable's digest, and reports who signed it.
 * verify() computes the digest and hands it to verifyDigest(), which decodes the message, checks
 * its signature, requires a single signer, chains that signer to the trust anchor, and only then
 * parses the signed content and compares digests. `result` is written after all of these have
 * passed, so a failure leaves it untouched.
 */
#include "Platform/Security/CodeSigning/CodeSignature.h"

#include "Platform/Security/CodeSigning/CodeDigest.h"
#include "Platform/Security/CodeSigning/CodeDirectory.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Makes a deleter type of an OpenSSL free function, so that the early returns below release what
// they hold. unique_ptr does not call it on null, so the result of a failed OpenSSL call can be
// wrapped before it is tested.
template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* object) const { Free(object); }
};
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Cms = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Store = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreContext = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;

// For stacks the caller owns, as from CMS_get1_certs(): releases the certificates along with the
// stack.
void freeCertificates(STACK_OF(X509) * certificates) {
    sk_X509_pop_free(certificates, X509_free);
}
// For stacks of borrowed certificates, as from CMS_get0_signers(): frees the stack alone, since
// the CMS message still owns its elements.
void freeStack(STACK_OF(X509) * certificates) {
    sk_X509_free(certificates);
}
using Certificates = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertificates>>;
using CertificateView = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeStack>>;

std::string opensslError(const char* what) {
    // Reports the oldest queued error, which is nearest to the cause, and clears the rest so that
    // they do not turn up in a later, unrelated message.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    char text[256] = "";
    ERR_error_string_n(code, text, sizeof text);
    return std::string(what) + (code != 0 ? std::string(": ") + text : std::string());
}

// The BIO reads from `bytes` in place, without a copy, so they must outlive it.
Bio memoryBio(std::string_view bytes) {
    return Bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
}

// The single common name of the subject; empty when there is none or several.
std::string commonName(X509* certificate) {
    X509_NAME* subject = X509_get_subject_name(certificate);
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    // Searching on from `index` finds a second common name. The empty result then matches no
    // requirement, because CodeRequirement::parse() refuses an empty common name.
    if (index < 0 || X509_NAME_get_index_by_NID(subject, NID_commonName, index) >= 0) {
        return {};
    }
    unsigned char* utf8 = nullptr;
    const int length =
        ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0) {
        return {};
    }
    // Built with the explicit length, so a zero byte inside the name stays part of it and does not
    // cut it short. The UTF-8 buffer was allocated by OpenSSL and is released once copied.
    std::string name(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

// The signer chains to the anchor, and may sign code if its use is restricted.
bool verifyChain(X509* signer, STACK_OF(X509) * untrusted, const std::string& anchorPem,
                 std::string& error) {
    const Bio anchorBio = memoryBio(anchorPem);
    const Certificate anchor(PEM_read_bio_X509(anchorBio.get(), nullptr, nullptr, nullptr));
    const Store store(X509_STORE_new());
    const StoreContext context(X509_STORE_CTX_new());
    // The anchor is the only certificate placed in the store. Those that came with the signature
    // are passed as untrusted: they can link the chain but not end it.
    if (!anchor || !store || !context || X509_STORE_add_cert(store.get(), anchor.get()) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), signer, untrusted) != 1) {
        error = opensslError("unusable trust anchor");
        return false;
    }
    // By default OpenSSL wants the chain to reach a self-signed root; with this flag it may stop
    // at an anchor that is itself an intermediate or the leaf.
    X509_STORE_CTX_set_flags(context.get(), X509_V_FLAG_PARTIAL_CHAIN);
    if (X509_verify_cert(context.get()) != 1) {
        error = std::string("certificate not trusted: ") +
                X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
        return false;
    }
    // A certificate without the extended key usage extension is unrestricted and passes; one that
    // has it must list code signing.
    if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) != 0 &&
        (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) == 0) {
        error = "certificate not for code signing";
        return false;
    }
    return true;
}

} // namespace

bool CodeSignature::verify(std::string_view signature, std::string_view executable,
                           const std::string& trustAnchorPem, CodeSignature& result,
                           std::string& error) {
    const auto digest = codeDigest(executable, error);
    return digest && verifyDigest(signature, *digest, trustAnchorPem, result, error);
}

bool CodeSignature::verifyDigest(std::string_view signature, const std::string& executableDigest,
                                 const std::string& trustAnchorPem, CodeSignature& result,
                                 std::string& error) {
    const Bio signatureBio = memoryBio(signature);
    const Cms cms(d2i_CMS_bio(signatureBio.get(), nullptr));
    const Bio content(BIO_new(BIO_s_mem()));
    if (!cms || !content) {
        error = opensslError("unreadable signature");
        return false;
    }
    // No detached data is given, so the message must carry its own content, which is written to
    // `content`. CMS_BINARY keeps its bytes untranslated. The certificate check is turned off here
    // because verifyChain() does it below by its own rules.
    if (CMS_verify(cms.get(), nullptr, nullptr, nullptr, content.get(),
                   CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        error = opensslError("signature does not verify");
        return false;
    }
    // CMS_get0_signers() has its answer only after a successful CMS_verify(), so the order of the
    // two calls matters.
    const CertificateView signers(CMS_get0_signers(cms.get()));
    const Certificates embedded(CMS_get1_certs(cms.get()));
    if (!signers || sk_X509_num(signers.get()) != 1) {
        error = "signature needs exactly one signer";
        return false;
    }
    X509* leaf = sk_X509_value(signers.get(), 0);
    if (!verifyChain(leaf, embedded.get(), trustAnchorPem, error)) {
        return false;
    }
    char* data = nullptr;
    // `data` points into the buffer of `content`, which must stay alive until parse() has copied
    // the values out.
    const long length = BIO_get_mem_data(content.get(), &data);
    const auto directory =
        CodeDirectory::parse(std::string_view(data, static_cast<std::size_t>(length)), error);
    if (!directory || !directory->matches(executableDigest, error)) {
        return false;
    }
    result.identifier_ = directory->identifier();
    result.leafCommonName_ = commonName(leaf);
    return true;
}
