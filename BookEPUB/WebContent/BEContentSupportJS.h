#pragma once

#include "BEJavascriptProvider.h"

#include <memory>
#include <string>

// Content-support modes.
enum BEContentSupportMode : uint64_t {
    BEContentSupportModeUnknown = 0,
    BEContentSupportModePaginated = 1,
    BEContentSupportModeHorizontalScroll = 2,
    BEContentSupportModeVerticalScroll = 3,
    BEContentSupportModeFixedLayout = 4,
};

// Installs the content-support script in every frame and builds its calls.
class BEContentSupportJS : public BEJavascriptProvider {
public:
    static std::shared_ptr<BEContentSupportJS> create(std::optional<uint64_t> mode, bool forDisplay, OsDictionary attributes = {});

    uint64_t mode() const { return m_mode.value_or(0); }
    bool forDisplay() const { return m_forDisplay; }
    OsDictionary const& attributes() const { return m_attributes; }
    bool singleTapEnabled() const { return m_singleTapEnabled; }

    std::optional<std::string> anyFrameJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> anyFrameJavascriptURL(BEJavascriptInjectionTime) const override;

    static std::string performAfterLoad() { return "__folira_content_support._performAfterLoad()"; }
    static std::string javascriptForDocumentTheme(std::string const& theme, std::string const& level);
    static std::string javascriptForUpdatedDisplaySetting(bool forDisplay);
    static std::string _javascriptForAttributes(OsDictionary const&);
    // {"forDisplay", "level", "singleTapEnabled"} as JSON.
    static std::string configurationJSON(bool forDisplay, int64_t level, bool singleTapEnabled);
    // The interface level of the trait environment: the platform has no
    // elevated presentations, so content is always at the base level.
    static int64_t _interfaceLevel() { return 0; }

private:
    BEContentSupportJS() = default;
    std::optional<uint64_t> m_mode;
    bool m_forDisplay { false };
    OsDictionary m_attributes;
    bool m_singleTapEnabled { false };
};
