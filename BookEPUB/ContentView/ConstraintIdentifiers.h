#pragma once

#include "OsLayoutConstraint.h"

#include <memory>
#include <string>
#include <vector>

// The prefix of every constraint the content view controller makes; only
// constraints carrying it are removed when views are placed again.
inline constexpr char const* BookContentConstraintPrefix = "BCVC_Constraint_";

// Names the constraint after what it joins: identifier, then the first
// item's name (a view's accessibility identifier) or its attribute's name,
// "_", then the same for the second (empty when there is none). Answers
// the constraint, so it can be used where constraints are built.
std::shared_ptr<OsLayoutConstraint> withIdentifier(std::shared_ptr<OsLayoutConstraint> const&, std::string const& identifier);
// The constraints whose identifier contains the text, in order.
std::vector<std::shared_ptr<OsLayoutConstraint>> matchingIdentifier(std::vector<std::shared_ptr<OsLayoutConstraint>> const&,
    std::string const& text);
std::string OsLayoutAttributeName(OsLayoutAttribute);
