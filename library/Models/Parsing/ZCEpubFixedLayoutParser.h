#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// Reads the viewport "meta" of a fixed-layout XHTML page's head.
class ZCEpubFixedLayoutParser : public ZCEpubXmlParseHandler {
public:
    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;
    void EndElement(std::string const& name) override;

    std::optional<std::string> const& viewportContent() const { return m_viewportContent; }

    // Width and height of the page's viewport, each −1 when not found.
    static std::pair<int32_t, int32_t> dimensionsFromData(OsData const& bytes);

private:
    bool m_inHead { false };
    bool m_viewportFound { false };
    std::optional<std::string> m_viewportContent;
};
