#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PLBookInfoSnapshot;
struct RDFlowingBookLayoutConfiguration;

// Options of the content clean-up script of one document.
class BEContentCleanupJSOptions : public OsObject {
public:
    enum Mode : uint64_t { Expanded = 1, Reflowable = 2, FixedLayout = 3 };
    enum Justification : uint64_t { JustificationUnset = 0, FullJustification = 1, NoJustification = 2 };
    enum FontWeight : uint64_t { FontWeightUnset = 0, FontWeightLight = 1, FontWeightHeavy = 2 };
    enum ReadingMode : uint64_t { ReadingModeReserved = 0, ReadingModePaged = 1, ReadingModeVerticalScroll = 2,
        ReadingModeHorizontalScroll = 3 };

    static std::shared_ptr<BEContentCleanupJSOptions> create();
    static std::shared_ptr<BEContentCleanupJSOptions> cleanupJSOptionsForBookInfoSnapshot(PLBookInfoSnapshot const&,
        RDFlowingBookLayoutConfiguration const&);

    uint64_t mode() const { return m_mode; }
    void setMode(uint64_t value) { m_mode = value; }
    std::optional<std::string> const& respectImageSizeClass() const { return m_respectImageSizeClass; }
    void setRespectImageSizeClass(std::optional<std::string> value) { m_respectImageSizeClass = std::move(value); }
    bool respectImageSizeClassIsPrefix() const { return m_respectImageSizeClassIsPrefix; }
    void setRespectImageSizeClassIsPrefix(bool value) { m_respectImageSizeClassIsPrefix = value; }
    uint64_t justification() const { return m_justification; }
    void setJustification(uint64_t value) { m_justification = value; }
    std::optional<std::string> const& fontFamily() const { return m_fontFamily; }
    void setFontFamily(std::optional<std::string> value) { m_fontFamily = std::move(value); }
    OsFloat fontSize() const { return m_fontSize; }
    void setFontSize(OsFloat value) { m_fontSize = value; }
    std::optional<std::string> const& language() const { return m_language; }
    void setLanguage(std::optional<std::string> value) { m_language = std::move(value); }
    uint64_t fontWeight() const { return m_fontWeight; }
    void setFontWeight(uint64_t value) { m_fontWeight = value; }
    uint64_t readingMode() const { return m_readingMode; }
    void setReadingMode(uint64_t value) { m_readingMode = value; }

    // What the cleanup script is configured with (the font size stays native).
    OsDictionary _dictionaryRepresentation() const;
    std::optional<std::string> jsonRepresentation() const;
    std::string description() const;

private:
    BEContentCleanupJSOptions() = default;

    uint64_t m_mode { 0 };
    std::optional<std::string> m_respectImageSizeClass;
    bool m_respectImageSizeClassIsPrefix { false };
    uint64_t m_justification { 0 };
    std::optional<std::string> m_fontFamily;
    OsFloat m_fontSize { 0 };
    std::optional<std::string> m_language;
    uint64_t m_fontWeight { 0 };
    uint64_t m_readingMode { 0 };
};
