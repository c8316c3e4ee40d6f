#pragma once

#include <string>
#include <string_view>

// String comparison for predicates and sorting, shared by the SQL functions
// the store registers and by in-memory evaluation, so that both give the
// same answer.
namespace OsStoreText {

enum Option : unsigned {
    CaseInsensitive = 1,        // [c]: Unicode case folding
    DiacriticInsensitive = 2,   // [d]: marks removed after canonical decomposition
    Normalized = 4,             // [n]: operands are taken as they are (bytewise)
};

// The string as compared under the options: unchanged for none or [n];
// otherwise decomposed, folded or stripped as asked, and recomposed.
std::string fold(std::string_view, unsigned options);

enum class MatchOperator { BeginsWith = 1, EndsWith = 2, Contains = 3, Like = 4 };
// The operands are folded by the options first. LIKE: "*" matches any run of
// characters, "?" one character.
bool match(MatchOperator, unsigned options, std::string_view value, std::string_view pattern);

enum class Collation {
    Binary,                         // bytewise (UTF-8 order = code point order)
    CaseInsensitive,                // folded, then bytewise
    Localized,                      // the current locale's collation
    LocalizedCaseInsensitive,
    LocalizedStandard,              // localized, case-insensitive, numbers by value ("a2" < "a10")
};
int compare(std::string_view a, std::string_view b, Collation);
// The name registered with SQLite for a collation (empty for Binary).
char const* sqliteCollationName(Collation);

} // namespace OsStoreText
