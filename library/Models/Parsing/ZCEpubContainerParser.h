#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <string>

// Reads "META-INF/container.xml": the first rootfile whose media type is the
// package document's names the package document.
class ZCEpubContainerParser : public ZCEpubXmlParseHandler {
public:
    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;

    // The package document's path inside the package, empty when none.
    void opfFile(std::string& out) const { out = m_packagePath; }
    std::string const& opfFile() const { return m_packagePath; }

private:
    std::string m_packagePath;
};
