#pragma once

#include "RDAsset.h"

// A book of a library property list, as its list source builds it from one
// entry. Adds what the list sources need themselves.
class RDPlistAsset : public RDAsset {
public:
    static std::shared_ptr<RDPlistAsset> newBlankAsset() { return std::shared_ptr<RDPlistAsset>(new RDPlistAsset); }
    std::string className() const override { return "RDPlistAsset"; }

    RD_ASSET_PROPERTY(std::string, coverWritingMode, setCoverWritingMode, m_coverWritingMode)
    RD_ASSET_PROPERTY(std::string, language, setLanguage, m_language)
    RD_ASSET_PROPERTY(std::string, pageProgressionDirection, setPageProgressionDirection, m_pageProgressionDirection)
    RD_ASSET_PROPERTY(OsURL, permlink, setPermlink, m_permlink)
    // The entry lists a backup folder and no book folder.
    RD_ASSET_PROPERTY(bool, isRestoring, setIsRestoring, m_isRestoring)

protected:
    RDPlistAsset() = default;
};

using RDPlistAssetRef = std::shared_ptr<RDPlistAsset>;
