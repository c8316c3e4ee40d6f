#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The steps a template is parsed into: a closed family of five kinds, each a
// small value holder. The open conditional or range of the parser is shared
// with the step list it ends up in, hence the shared pointers.
class PLMinimalTemplateStep {
public:
    virtual ~PLMinimalTemplateStep() = default;
};

using PLMinimalTemplateSteps = std::vector<std::shared_ptr<PLMinimalTemplateStep>>;

// Literal text copied to the output.
class PLMinimalTemplateStepText final : public PLMinimalTemplateStep {
public:
    explicit PLMinimalTemplateStepText(std::string text) : text(std::move(text)) { }
    std::string text;
};

// The value at a key path.
class PLMinimalTemplateStepField final : public PLMinimalTemplateStep {
public:
    explicit PLMinimalTemplateStepField(std::string keyPath) : keyPath(std::move(keyPath)) { }
    std::string keyPath;
};

// A branch chosen by the truth of the value at `conditional`.
class PLMinimalTemplateStepIf final : public PLMinimalTemplateStep {
public:
    PLMinimalTemplateStepIf(bool negated, std::string conditional) : negated(negated), conditional(std::move(conditional)) { }
    bool negated { false };
    std::string conditional;
    PLMinimalTemplateSteps thenSteps;
    // Absent until an else branch is parsed.
    std::optional<PLMinimalTemplateSteps> elseSteps;
};

// The steps repeated for every element of a collection.
class PLMinimalTemplateStepRange final : public PLMinimalTemplateStep {
public:
    explicit PLMinimalTemplateStepRange(std::string keyPath) : keyPath(std::move(keyPath)) { }
    std::string keyPath;
    PLMinimalTemplateSteps steps;
};

// Another template of the same set, evaluated with the value at the key path
// (or this evaluation's data when there is no key path).
class PLMinimalTemplateStepEmbed final : public PLMinimalTemplateStep {
public:
    PLMinimalTemplateStepEmbed(std::string name, std::optional<std::string> keyPath)
        : name(std::move(name)), keyPath(std::move(keyPath))
    {
    }
    std::string name;
    std::optional<std::string> keyPath;
};
