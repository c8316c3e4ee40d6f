#include "PRAsset.h"

#include "OsDigest.h"
#include "OsFileManager.h"

#include <algorithm>
#include <cctype>

uint64_t PRStableStringHash(std::string_view text)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::optional<std::string> pr_md5Digest(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    OsDigester digester(OsDigestAlgorithm::MD5);
    constexpr size_t chunk = 65536;
    for (size_t offset = 0; offset < text.size(); offset += chunk)
        digester.update(text.substr(offset, chunk));
    auto hex = OsHexString(digester.finish());
    std::transform(hex.begin(), hex.end(), hex.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return hex;
}

PRAsset PRAsset::assetFromDictionary(OsDictionary const& dictionary)
{
    PRAsset asset;
    if (auto value = dictionary.find("assetID"); value && value->isString())
        asset.m_assetID = value->stringValue();
    if (auto value = dictionary.find("path"); value && value->isString())
        asset.m_path = value->stringValue();
    if (auto value = dictionary.find("modifyType"); value && value->isNumber())
        asset.m_modifyType = int32_t(value->integerValue());
    if (auto value = dictionary.find("contentsHash"); value && value->isString())
        asset.m_contentsHash = value->stringValue();
    return asset;
}

PRAsset PRAsset::assetForPath(std::string path, int32_t modifyType, std::optional<std::string> contentsHash)
{
    PRAsset asset;
    asset.m_path = std::move(path);
    asset.m_modifyType = modifyType;
    asset.m_contentsHash = std::move(contentsHash);
    return asset;
}

std::string const& PRAsset::assetID() const
{
    if (!m_assetID)
        m_assetID = std::to_string(PRStableStringHash(m_path));
    return *m_assetID;
}

OsDictionary PRAsset::dictionaryRepresentationRenamingRootTo(std::optional<std::string> const& newRootName) const
{
    OsDictionary dictionary;
    dictionary.set("assetID", assetID());
    dictionary.set("path", newRootName ? pathRenamingRootTo(m_path, *newRootName) : m_path);
    dictionary.set("modifyType", int64_t(m_modifyType));
    if (m_contentsHash)
        dictionary.set("contentsHash", *m_contentsHash);
    return dictionary;
}

std::string PRAsset::pathRootName(std::string const& path)
{
    size_t start = !path.empty() && path.front() == '/' ? 1 : 0;
    auto end = path.find('/', start);
    return path.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string PRAsset::pathRenamingRootTo(std::string const& path, std::string const& newRootName)
{
    size_t start = !path.empty() && path.front() == '/' ? 1 : 0;
    auto end = path.find('/', start);
    return path.substr(0, start) + newRootName + (end == std::string::npos ? std::string() : path.substr(end));
}

std::optional<std::string> PRAsset::simpleContentsHashForFileAtPath(std::string const& path)
{
    // One file manager for every hash, made on first use.
    static auto const fileManager = OsFileManager::create();
    auto attributes = fileManager->attributesOfItemAtPath(path);
    if (!attributes)
        return std::nullopt;
    double seconds = attributes->modificationDate ? attributes->modificationDate->secondsSinceReferenceDate : 0;
    auto wholeSeconds = uint64_t(int64_t(seconds));
    auto text = std::to_string(wholeSeconds) + "_" + std::to_string(attributes->size);
    return std::to_string(PRStableStringHash(text));
}
