#pragma once

#include "OsValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The stable 64-bit string hash of the proofing exchange (FNV-1a over the
// UTF-8 bytes). The authoring host uses the same one: default asset
// identifiers and simple contents hashes are compared across the two ends.
uint64_t PRStableStringHash(std::string_view);

// Upper-case hexadecimal MD5 of a text's UTF-8 bytes; nothing for an empty text.
std::optional<std::string> pr_md5Digest(std::string_view);

// One book file of a proofing manifest. Dictionary form (keys in this order;
// a missing value ends the entry): "assetID", "path", "modifyType",
// "contentsHash".
class PRAsset {
public:
    PRAsset() = default;

    static PRAsset assetFromDictionary(OsDictionary const&);
    static PRAsset assetForPath(std::string path, int32_t modifyType, std::optional<std::string> contentsHash);

    // When none was given: the decimal text of the path's stable hash, made
    // on first read and kept.
    std::string const& assetID() const;
    void setAssetID(std::optional<std::string> assetID) { m_assetID = std::move(assetID); }
    std::string const& path() const { return m_path; }
    void setPath(std::string path) { m_path = std::move(path); }
    int32_t modifyType() const { return m_modifyType; }
    void setModifyType(int32_t type) { m_modifyType = type; }
    std::optional<std::string> const& contentsHash() const { return m_contentsHash; }
    void setContentsHash(std::optional<std::string> hash) { m_contentsHash = std::move(hash); }

    OsDictionary dictionaryRepresentation() const { return dictionaryRepresentationRenamingRootTo(std::nullopt); }
    // With a new root name, the path's first component is replaced by it.
    OsDictionary dictionaryRepresentationRenamingRootTo(std::optional<std::string> const& newRootName) const;

    // The first path component after a leading "/".
    static std::string pathRootName(std::string const& path);
    static std::string pathRenamingRootTo(std::string const& path, std::string const& newRootName);
    // "%lu" of the stable hash of "<modification second since 2001>_<size>";
    // nothing when the file's attributes cannot be read.
    static std::optional<std::string> simpleContentsHashForFileAtPath(std::string const& path);

    bool operator==(PRAsset const& other) const
    {
        return assetID() == other.assetID() && m_path == other.m_path && m_modifyType == other.m_modifyType
            && m_contentsHash == other.m_contentsHash;
    }

private:
    mutable std::optional<std::string> m_assetID;
    std::string m_path;
    int32_t m_modifyType { 0 };
    std::optional<std::string> m_contentsHash;
};
