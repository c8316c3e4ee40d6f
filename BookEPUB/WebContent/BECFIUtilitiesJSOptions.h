#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PLBookInfoSnapshot;

// The document identity the CFI utilities script computes CFIs with.
class BECFIUtilitiesJSOptions : public OsObject {
public:
    static std::shared_ptr<BECFIUtilitiesJSOptions> create();
    static std::shared_ptr<BECFIUtilitiesJSOptions> cfiUtilitiesJSOptionsForBookInfoSnapshot(PLBookInfoSnapshot const&,
        int64_t ordinal);

    std::optional<std::string> const& manifestId() const { return m_manifestId; }
    void setManifestId(std::optional<std::string> value) { m_manifestId = std::move(value); }
    std::optional<std::string> const& assetId() const { return m_assetId; }
    void setAssetId(std::optional<std::string> value) { m_assetId = std::move(value); }
    uint64_t chapterIndex() const { return m_chapterIndex; }
    void setChapterIndex(uint64_t value) { m_chapterIndex = value; }
    uint64_t spineIndex() const { return m_spineIndex; }
    void setSpineIndex(uint64_t value) { m_spineIndex = value; }

    // "manifestId" and "assetId" only when not empty, both indexes always.
    OsDictionary _dictionaryRepresentation() const;
    // Compact JSON of that dictionary; empty when serialising fails.
    std::optional<std::string> jsonRepresentation() const;
    std::string description() const;

private:
    BECFIUtilitiesJSOptions() = default;

    std::optional<std::string> m_manifestId;
    std::optional<std::string> m_assetId;
    uint64_t m_chapterIndex { 0 };
    uint64_t m_spineIndex { 0 };
};
