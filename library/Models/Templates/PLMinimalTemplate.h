#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "PLMinimalTemplateStep.h"
#include "PLMinimalTemplateValue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class OsURL;
class PLMinimalTemplate;
class PLMinimalTemplateSet;

inline constexpr char const* PLMinimalTemplateErrorDomain = "PLMinimalTemplateErrorDomain";
// The user-info entry that carries why parsing failed.
inline constexpr char const* PLMinimalTemplateFailureReasonKey = "OsLocalizedFailureReason";

enum class PLMinimalTemplateError : int64_t {
    Parse = 1,
    UnknownKeyPath = 2,
    RangeNotEnumerable = 3,
    Embed = 4,
    NoSuchTemplate = 5,
    EmbedCycle = 6,
};

// How many times each template is being embedded at the moment, within one
// top-level evaluation: what stops a template that embeds itself.
using PLMinimalTemplateCycleContext = std::unordered_map<PLMinimalTemplate const*, unsigned>;

// A small template language for the readers' stylesheets and generated
// pages: literal text with "{{...}}" tags for values (".keyPath"), quoted
// literals, conditionals ("if", "if !", "else", "end"), repetition ("range")
// and embedding other templates of a set ("embed"). Parsed once, the
// template is immutable and may be evaluated any number of times, from any
// thread.
class PLMinimalTemplate : public OsObject {
public:
    static OsResult<std::shared_ptr<PLMinimalTemplate>> templateWithString(std::string_view text);
    static OsResult<std::shared_ptr<PLMinimalTemplate>> templateWithURL(OsURL const& url);
    static OsResult<std::string> evaluateTemplateWithString(std::string_view text,
        std::optional<PLMinimalTemplateValue> const& data);
    static OsResult<std::string> evaluateTemplateWithURL(OsURL const& url, std::optional<PLMinimalTemplateValue> const& data);

    static OsResult<std::shared_ptr<PLMinimalTemplate>> create(std::string_view text);
    // Reads the file as text (UTF-8, or UTF-16 with a byte-order mark), then parses it.
    static OsResult<std::shared_ptr<PLMinimalTemplate>> createWithURL(OsURL const& url);

    // Evaluates on its own: an embed fails, there being no set to look in.
    OsResult<std::string> evaluateWithData(std::optional<PLMinimalTemplateValue> const& data) const;
    // Evaluates with the set that embeds look their names up in. Without a
    // cycle context, one is made for this evaluation, so that a template
    // embedding itself always stops.
    OsResult<std::string> evaluateWithData(std::optional<PLMinimalTemplateValue> const& data,
        PLMinimalTemplateSet const* templateSet, PLMinimalTemplateCycleContext* cycleContext) const;

    // Parses the text into this template's steps; on failure the steps are
    // left as they were and the error names the line.
    OsStatus parseTemplate(std::string_view text);

    PLMinimalTemplateSteps const& steps() const { return m_steps; }
    void setSteps(PLMinimalTemplateSteps steps) { m_steps = std::move(steps); }

private:
    PLMinimalTemplate() = default;
    PLMinimalTemplateSteps m_steps;
};
