#include "OsDigest.h"

#include "OsCryptoLibrary.h"
#include "OsLog.h"

#include <openssl/evp.h>

namespace OsDigestDetail {

EVP_MD const* method(OsDigestAlgorithm algorithm)
{
    OsCryptoLibraryInitialize();
    switch (algorithm) {
    case OsDigestAlgorithm::MD5: return EVP_md5();
    case OsDigestAlgorithm::SHA1: return EVP_sha1();
    case OsDigestAlgorithm::SHA256: return EVP_sha256();
    }
    return EVP_sha256();
}

OsData digest(OsDigestAlgorithm algorithm, void const* bytes, size_t length)
{
    OsData out(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    // Only fails when the library cannot allocate or lacks the algorithm,
    // which leaves no sound answer to give.
    if (EVP_Digest(bytes, length, out.data(), &size, method(algorithm), nullptr) != 1)
        OS_FATAL("message digest failed");
    out.resize(size);
    return out;
}

} // namespace OsDigestDetail

size_t OsDigestLength(OsDigestAlgorithm algorithm)
{
    switch (algorithm) {
    case OsDigestAlgorithm::MD5: return 16;
    case OsDigestAlgorithm::SHA1: return 20;
    case OsDigestAlgorithm::SHA256: return 32;
    }
    return 0;
}

OsData OsDigest(OsDigestAlgorithm algorithm, OsData const& bytes)
{
    return OsDigestDetail::digest(algorithm, bytes.data(), bytes.size());
}

OsData OsDigest(OsDigestAlgorithm algorithm, std::string_view bytes)
{
    return OsDigestDetail::digest(algorithm, bytes.data(), bytes.size());
}

std::string OsDigestHex(OsDigestAlgorithm algorithm, OsData const& bytes)
{
    return OsHexString(OsDigest(algorithm, bytes));
}

std::string OsDigestHex(OsDigestAlgorithm algorithm, std::string_view bytes)
{
    return OsHexString(OsDigest(algorithm, bytes));
}

std::string OsHexString(OsData const& bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

struct OsDigester::State {
    EVP_MD_CTX* context { EVP_MD_CTX_new() };
    ~State() { EVP_MD_CTX_free(context); }
};

OsDigester::OsDigester(OsDigestAlgorithm algorithm)
    : m_algorithm(algorithm)
    , m_state(std::make_unique<State>())
{
    if (!m_state->context || EVP_DigestInit_ex(m_state->context, OsDigestDetail::method(algorithm), nullptr) != 1)
        OS_FATAL("message digest set-up failed");
}

OsDigester::~OsDigester() = default;

void OsDigester::update(void const* bytes, size_t length)
{
    if (length && EVP_DigestUpdate(m_state->context, bytes, length) != 1)
        OS_FATAL("message digest failed");
}

OsData OsDigester::finish()
{
    OsData out(EVP_MAX_MD_SIZE);
    unsigned size = 0;
    if (EVP_DigestFinal_ex(m_state->context, out.data(), &size) != 1
        || EVP_DigestInit_ex(m_state->context, OsDigestDetail::method(m_algorithm), nullptr) != 1)
        OS_FATAL("message digest failed");
    out.resize(size);
    return out;
}
