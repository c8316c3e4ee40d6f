#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "PLMinimalTemplateValue.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class PLMinimalTemplate;

// A family of named templates whose embeds find one another by name. Filled
// before use and then only read, so it takes no lock: concurrent evaluations
// of an unchanging set are safe, each with its own cycle context.
class PLMinimalTemplateSet : public OsObject {
public:
    static std::shared_ptr<PLMinimalTemplateSet> templateSet();
    static std::shared_ptr<PLMinimalTemplateSet> create();

    // Replaces any template already stored under the name. A missing template
    // is reported as a broken precondition and nothing is stored.
    void addTemplate(std::shared_ptr<PLMinimalTemplate> tmpl, std::string const& name);
    void removeTemplateForName(std::string const& name);

    OsResult<std::string> evaluateTemplateWithName(std::string const& name,
        std::optional<PLMinimalTemplateValue> const& data) const;

    std::map<std::string, std::shared_ptr<PLMinimalTemplate>> const& templates() const { return m_templates; }

private:
    PLMinimalTemplateSet() = default;
    std::map<std::string, std::shared_ptr<PLMinimalTemplate>> m_templates;
};
