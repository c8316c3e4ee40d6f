#pragma once

#include "OsObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

// The page shown in place of an embedded frame whose external content is
// held back: a button whose link asks the reader for approval.
class BEDocumentLoadExternalResourcesController : public OsObject {
public:
    static constexpr char const* templateFileName = "BEExternalResourcesPlaceholder.html.tmpl";

    static std::shared_ptr<BEDocumentLoadExternalResourcesController> create();

    // "http://<uuid>/" links made once per controller.
    std::string const& linkURLForPlaceholder() const { return m_linkURLForPlaceholder; }
    std::string const& linkURLForAuthorization() const { return m_linkURLForAuthorization; }
    // The default (interactive, untinted) page as a base64 data URL; empty
    // without a template.
    std::optional<std::string> const& dataURLForPlaceholder() const { return m_dataURLForPlaceholder; }

    // Prepared once per (interactivity, theme class) and kept.
    std::optional<std::string> placeholderHTMLWithIsInteractive(bool isInteractive,
        std::optional<std::string> const& themeClassName);

    static std::string placeholderHTMLKey(bool isInteractive, std::optional<std::string> const& themeClassName);

private:
    BEDocumentLoadExternalResourcesController() = default;
    std::optional<std::string> templateStringForPlaceholder();
    std::optional<std::string> preparePlaceholderHTML(bool isInteractive, std::optional<std::string> const& themeClassName);

    std::string m_linkURLForPlaceholder;
    std::string m_linkURLForAuthorization;
    std::optional<std::string> m_dataURLForPlaceholder;
    std::map<std::string, std::string> m_placeholderHTMLs;
    std::optional<std::string> m_placeholderHTMLTemplate;
};
