#include "BEEvaluateJavaScriptContext.h"

#include "OsJSON.h"

#include <cstdio>

std::shared_ptr<BEEvaluateJavaScriptResultContext> BEEvaluateJavaScriptResultContext::create()
{
    return std::shared_ptr<BEEvaluateJavaScriptResultContext>(new BEEvaluateJavaScriptResultContext());
}

void BEEvaluateJavaScriptResultContext::addResultForKey(BEEvaluateJavaScriptResultValue result, std::string const& key)
{
    if (!m_results.count(key))
        m_order.push_back(key);
    m_results[key] = std::move(result);
}

std::optional<BEEvaluateJavaScriptResultValue> BEEvaluateJavaScriptResultContext::resultForKey(std::string const& key) const
{
    auto found = m_results.find(key);
    if (found == m_results.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> BEEvaluateJavaScriptResultContext::stringResultForKey(std::string const& key) const
{
    auto result = resultForKey(key);
    if (!result)
        return std::nullopt;
    auto const* value = std::get_if<OsValue>(&*result);
    if (!value || !value->isString())
        return std::nullopt;
    return value->stringValue();
}

std::optional<OsDictionary> BEEvaluateJavaScriptResultContext::dictionaryResultForKey(std::string const& key) const
{
    auto result = resultForKey(key);
    if (!result)
        return std::nullopt;
    auto const* value = std::get_if<OsValue>(&*result);
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value->dictionaryValue();
}

std::optional<BEEvaluateJavaScriptResultValue> BEEvaluateJavaScriptResultContext::valueResultForKey(std::string const& key) const
{
    auto result = resultForKey(key);
    if (!result || std::holds_alternative<OsValue>(*result))
        return std::nullopt;
    return result;
}

std::vector<std::string> BEEvaluateJavaScriptResultContext::allKeys() const
{
    return m_order;
}

std::string BEEvaluateJavaScriptResultContext::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(this));
    std::string keys;
    for (auto const& key : m_order)
        keys += (keys.empty() ? "" : ", ") + key;
    return "<" + className() + ": " + address + "> - results: {" + keys + "}";
}

std::shared_ptr<BEEvaluateJavaScriptContext> BEEvaluateJavaScriptContext::create()
{
    return std::shared_ptr<BEEvaluateJavaScriptContext>(new BEEvaluateJavaScriptContext());
}

void BEEvaluateJavaScriptContext::addScriptToEvaluate(std::string const& script, std::string const& key, Transform transform)
{
    if (script.empty())
        return;
    m_scripts[key] = script;
    m_scriptKeyOrdered.push_back(key);
    if (transform)
        m_transforms[key] = std::move(transform);
}

std::string BEEvaluateJavaScriptContext::_jsonRepresentation() const
{
    std::string text;
    for (auto const& key : m_scriptKeyOrdered) {
        if (!text.empty())
            text += ",";
        text += key + ": () => { return " + m_scripts.at(key) + " }";
    }
    return text;
}

std::string BEEvaluateJavaScriptContext::batchScript() const
{
    return "(function (scripts) { const results = {}; for (const name of Object.keys(scripts)) { let value = scripts[name](); "
           "results[name] = value ? value : ''; } return results; })({"
        + _jsonRepresentation() + "})";
}

std::shared_ptr<BEEvaluateJavaScriptResultContext> BEEvaluateJavaScriptContext::_transformResults(OsDictionary const& results,
    std::optional<OsError> const& error) const
{
    auto context = BEEvaluateJavaScriptResultContext::create();
    for (auto const& [key, value] : results) {
        auto transform = m_transforms.find(key);
        if (transform != m_transforms.end())
            context->addResultForKey(transform->second(value, error), key);
        else
            context->addResultForKey(value, key);
    }
    return context;
}
