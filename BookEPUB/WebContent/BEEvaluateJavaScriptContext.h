#pragma once

#include "OsError.h"
#include "OsGeometry.h"
#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A result of a batched script: the script's value, or what a transform made
// of it (a rectangle, a size, rectangles, or rectangles by key).
using BEEvaluateJavaScriptResultValue = std::variant<OsValue, OsRect, OsSize, std::vector<OsRect>, std::map<std::string, OsRect>,
    std::map<std::string, std::vector<OsRect>>>;

// The keyed results of one batch; a missing value is stored as null.
class BEEvaluateJavaScriptResultContext : public OsObject {
public:
    static std::shared_ptr<BEEvaluateJavaScriptResultContext> create();

    void addResultForKey(BEEvaluateJavaScriptResultValue result, std::string const& key);
    std::optional<BEEvaluateJavaScriptResultValue> resultForKey(std::string const& key) const;
    std::optional<std::string> stringResultForKey(std::string const& key) const;
    std::optional<OsDictionary> dictionaryResultForKey(std::string const& key) const;
    // A boxed value (anything a transform made that is not a plain value).
    std::optional<BEEvaluateJavaScriptResultValue> valueResultForKey(std::string const& key) const;
    std::vector<std::string> allKeys() const;
    std::string description() const;

private:
    BEEvaluateJavaScriptResultContext() = default;
    std::map<std::string, BEEvaluateJavaScriptResultValue> m_results;
    std::vector<std::string> m_order;
};

// Several keyed scripts evaluated as one: keys must be plain identifiers.
class BEEvaluateJavaScriptContext : public OsObject {
public:
    using Transform = std::function<BEEvaluateJavaScriptResultValue(OsValue const&, std::optional<OsError> const&)>;

    static std::shared_ptr<BEEvaluateJavaScriptContext> create();

    // Ignored for an empty script; a key added again keeps the later script.
    void addScriptToEvaluate(std::string const& script, std::string const& key, Transform transform = nullptr);
    std::map<std::string, std::string> const& scripts() const { return m_scripts; }
    std::vector<std::string> const& scriptKeyOrdered() const { return m_scriptKeyOrdered; }
    bool isEmpty() const { return m_scripts.empty(); }

    // "key: () => { return script }" for each key in order, joined with ",".
    std::string _jsonRepresentation() const;
    // The whole batch as one script: an object of the results, with a falsy
    // result stored as the empty text.
    std::string batchScript() const;
    std::shared_ptr<BEEvaluateJavaScriptResultContext> _transformResults(OsDictionary const& results, std::optional<OsError> const& error) const;

private:
    BEEvaluateJavaScriptContext() = default;
    std::map<std::string, std::string> m_scripts;
    std::vector<std::string> m_scriptKeyOrdered;
    std::map<std::string, Transform> m_transforms;
};
