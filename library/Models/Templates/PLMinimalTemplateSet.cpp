#include "PLMinimalTemplateSet.h"

#include "HXAssertionReporting.h"
#include "PLMinimalTemplate.h"

std::shared_ptr<PLMinimalTemplateSet> PLMinimalTemplateSet::templateSet()
{
    return create();
}

std::shared_ptr<PLMinimalTemplateSet> PLMinimalTemplateSet::create()
{
    return std::shared_ptr<PLMinimalTemplateSet>(new PLMinimalTemplateSet());
}

void PLMinimalTemplateSet::addTemplate(std::shared_ptr<PLMinimalTemplate> tmpl, std::string const& name)
{
    if (!tmpl) {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "tmpl != nil",
            "Invalid parameter not satisfying: tmpl != nil");
        return;
    }
    m_templates[name] = std::move(tmpl);
}

void PLMinimalTemplateSet::removeTemplateForName(std::string const& name)
{
    m_templates.erase(name);
}

OsResult<std::string> PLMinimalTemplateSet::evaluateTemplateWithName(std::string const& name,
    std::optional<PLMinimalTemplateValue> const& data) const
{
    auto found = m_templates.find(name);
    if (found == m_templates.end()) {
        OsDictionary userInfo;
        userInfo.set(OsLocalizedDescriptionKey, "No such template '" + name + "'");
        userInfo.set("name", name);
        return OsError(PLMinimalTemplateErrorDomain, int64_t(PLMinimalTemplateError::NoSuchTemplate), std::move(userInfo));
    }
    PLMinimalTemplateCycleContext cycleContext;
    return found->second->evaluateWithData(data, this, &cycleContext);
}
