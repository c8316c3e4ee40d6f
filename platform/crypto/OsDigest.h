#pragma once

#include "OsValue.h"

#include <memory>
#include <string>
#include <string_view>

enum class OsDigestAlgorithm { MD5, SHA1, SHA256 };

// Digest size in bytes: 16, 20 or 32.
size_t OsDigestLength(OsDigestAlgorithm);

OsData OsDigest(OsDigestAlgorithm, OsData const& bytes);
OsData OsDigest(OsDigestAlgorithm, std::string_view bytes);
// The digest as lower-case hexadecimal.
std::string OsDigestHex(OsDigestAlgorithm, OsData const& bytes);
std::string OsDigestHex(OsDigestAlgorithm, std::string_view bytes);

// Lower-case hexadecimal of any bytes.
std::string OsHexString(OsData const&);

// Digests a stream of pieces (a file read in chunks) without holding it all.
class OsDigester {
public:
    explicit OsDigester(OsDigestAlgorithm);
    ~OsDigester();
    OsDigester(OsDigester const&) = delete;
    OsDigester& operator=(OsDigester const&) = delete;

    void update(void const* bytes, size_t length);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    void update(OsData const& bytes) { update(bytes.data(), bytes.size()); }
    // The digest of everything so far; the digester starts over afterwards.
    OsData finish();

private:
    struct State;
    OsDigestAlgorithm m_algorithm;
    std::unique_ptr<State> m_state;
};
