#pragma once

#include "BEJavascriptProvider.h"

#include <memory>
#include <string>

class BEWebViewFactoryPaginationOptions;

// Keys of the layout facts a page reports, with their query scripts.
using BEContentLayoutInfoKey = std::string;
inline constexpr char const* BEContentLayoutInfoAnchorFramesKey = "anchorFrames";
inline constexpr char const* BEContentLayoutInfoMediaFramesKey = "mediaFrames";
inline constexpr char const* BEContentLayoutInfoExpandableContentFramesKey = "expandableContentFrames";
inline constexpr char const* BEContentLayoutInfoTextContentKey = "textContent";
inline constexpr char const* BEContentLayoutInfoTextDirectionKey = "textDirection";
inline constexpr char const* BEContentLayoutInfoWritingModeKey = "writingMode";
inline constexpr char const* BEContentLayoutInfoContentSizeKey = "contentSize";

// Bits that select the facts a caller wants.
enum BEContentLayoutInfoContentOptions : uint64_t {
    BEContentLayoutInfoAnchorFrames = 1,
    BEContentLayoutInfoAnchorPageOffsets = 2,
    BEContentLayoutInfoMediaFrames = 4,
    BEContentLayoutInfoMediaPageOffsets = 8,
    BEContentLayoutInfoTextContent = 16,
    BEContentLayoutInfoTextDirection = 32,
    BEContentLayoutInfoWritingMode = 64,
    BEContentLayoutInfoContentSize = 128,
    BEContentLayoutInfoExpandedableContentFrames = 256,
    BEContentLayoutInfoExpandedableContentOffest = 512,
};

// Installs the layout-information script in the top frame at document start.
class BEContentLayoutInfo : public BEJavascriptProvider {
public:
    static std::shared_ptr<BEContentLayoutInfo> create(std::shared_ptr<BEWebViewFactoryPaginationOptions const> options);
    std::shared_ptr<BEWebViewFactoryPaginationOptions const> const& options() const { return m_options; }

    std::optional<std::string> mainFrameOnlyJavascript(BEJavascriptInjectionTime) const override;
    std::optional<std::string> mainFrameJavascriptURL(BEJavascriptInjectionTime) const override;

    static std::string updateScriptWithOptions(BEWebViewFactoryPaginationOptions const&);
    static std::string anchorFramesScript() { return "__folira_content_layout_info._anchorFrames()"; }
    static std::string mediaFramesScript() { return "__folira_content_layout_info._mediaFrames()"; }
    static std::string expandableContentFramesScript() { return "__folira_content_layout_info._expandableContentFrames()"; }
    static std::string textContentScript() { return "__folira_content_layout_info._textContent()"; }
    static std::string textDirectionScript() { return "__folira_content_layout_info._effectiveTextDirection()"; }
    static std::string writingModeScript() { return "__folira_content_layout_info._effectiveWritingMode()"; }
    static std::string contentSizeScript() { return "__folira_content_layout_info._documentContentSize()"; }
    // The keyed query scripts of the facts the option bits select.
    static std::vector<std::pair<BEContentLayoutInfoKey, std::string>> scriptsForContentOptions(uint64_t options);

private:
    explicit BEContentLayoutInfo(std::shared_ptr<BEWebViewFactoryPaginationOptions const> options) : m_options(std::move(options)) { }
    std::shared_ptr<BEWebViewFactoryPaginationOptions const> m_options;
};
