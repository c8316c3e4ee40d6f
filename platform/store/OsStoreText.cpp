#include "OsStoreText.h"

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>
#include <vector>

namespace OsStoreTextDetail {

bool isASCII(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

std::string foldASCII(std::string_view text, unsigned options)
{
    std::string result(text);
    if (options & OsStoreText::CaseInsensitive) {
        for (auto& c : result) {
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
    }
    return result;
}

std::vector<UChar32> codePoints(std::string_view text)
{
    std::vector<UChar32> result;
    result.reserve(text.size());
    int32_t i = 0;
    int32_t length = int32_t(text.size());
    auto bytes = reinterpret_cast<uint8_t const*>(text.data());
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        result.push_back(c < 0 ? 0xFFFD : c);
    }
    return result;
}

bool likeMatch(std::vector<UChar32> const& value, size_t vi, std::vector<UChar32> const& pattern, size_t pi)
{
    // Iterative wildcard match with single-star backtracking.
    size_t starP = std::string::npos, starV = 0;
    while (vi < value.size()) {
        if (pi < pattern.size() && pattern[pi] == '*') {
            starP = pi++;
            starV = vi;
        } else if (pi < pattern.size() && (pattern[pi] == '?' || pattern[pi] == value[vi])) {
            ++vi;
            ++pi;
        } else if (starP != std::string::npos) {
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    while (pi < pattern.size() && pattern[pi] == '*')
        ++pi;
    return pi == pattern.size();
}

icu::Collator* collator(OsStoreText::Collation collation)
{
    struct Collators {
        std::unique_ptr<icu::Collator> localized, caseInsensitive, standard;
    };
    thread_local Collators collators;
    auto make = [](icu::Collator::ECollationStrength strength, bool numeric) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale::getDefault(), status));
        if (U_FAILURE(status) || !c)
            return std::unique_ptr<icu::Collator>();
        c->setStrength(strength);
        if (numeric)
            c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        return c;
    };
    switch (collation) {
    case OsStoreText::Collation::Localized:
        if (!collators.localized)
            collators.localized = make(icu::Collator::TERTIARY, false);
        return collators.localized.get();
    case OsStoreText::Collation::LocalizedCaseInsensitive:
        if (!collators.caseInsensitive)
            collators.caseInsensitive = make(icu::Collator::SECONDARY, false);
        return collators.caseInsensitive.get();
    case OsStoreText::Collation::LocalizedStandard:
        if (!collators.standard)
            collators.standard = make(icu::Collator::SECONDARY, true);
        return collators.standard.get();
    default:
        return nullptr;
    }
}

int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace OsStoreTextDetail

std::string OsStoreText::fold(std::string_view text, unsigned options)
{
    using namespace OsStoreTextDetail;
    options &= ~unsigned(Normalized);
    if (!(options & (CaseInsensitive | DiacriticInsensitive)))
        return std::string(text);
    if (isASCII(text))
        return foldASCII(text, options);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString string = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    if (options & DiacriticInsensitive) {
        auto nfd = icu::Normalizer2::getNFDInstance(status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString decomposed = nfd->normalize(string, status);
            if (U_SUCCESS(status)) {
                icu::UnicodeString stripped;
                for (int32_t i = 0; i < decomposed.length();) {
                    UChar32 c = decomposed.char32At(i);
                    if (u_charType(c) != U_NON_SPACING_MARK)
                        stripped.append(c);
                    i += U16_LENGTH(c);
                }
                string = stripped;
            }
        }
    }
    if (options & CaseInsensitive)
        string.foldCase();
    status = U_ZERO_ERROR;
    auto nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(string, status);
        if (U_SUCCESS(status))
            string = composed;
    }
    std::string result;
    string.toUTF8String(result);
    return result;
}

bool OsStoreText::match(MatchOperator op, unsigned options, std::string_view value, std::string_view pattern)
{
    std::string v = fold(value, options);
    std::string p = fold(pattern, options);
    switch (op) {
    case MatchOperator::BeginsWith:
        return v.compare(0, p.size(), p) == 0 && v.size() >= p.size();
    case MatchOperator::EndsWith:
        return v.size() >= p.size() && v.compare(v.size() - p.size(), p.size(), p) == 0;
    case MatchOperator::Contains:
        return v.find(p) != std::string::npos;
    case MatchOperator::Like:
        return OsStoreTextDetail::likeMatch(OsStoreTextDetail::codePoints(v), 0, OsStoreTextDetail::codePoints(p), 0);
    }
    return false;
}

int OsStoreText::compare(std::string_view a, std::string_view b, Collation collation)
{
    using namespace OsStoreTextDetail;
    switch (collation) {
    case Collation::Binary:
        return sign(a.compare(b));
    case Collation::CaseInsensitive:
        return sign(fold(a, CaseInsensitive).compare(fold(b, CaseInsensitive)));
    default:
        break;
    }
    auto c = OsStoreTextDetail::collator(collation);
    if (!c)
        return sign(a.compare(b));
    UErrorCode status = U_ZERO_ERROR;
    auto result = c->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())), icu::StringPiece(b.data(), int32_t(b.size())), status);
    if (U_FAILURE(status))
        return sign(a.compare(b));
    if (result == UCOL_EQUAL)
        return 0;
    return result == UCOL_LESS ? -1 : 1;
}

char const* OsStoreText::sqliteCollationName(Collation collation)
{
    switch (collation) {
    case Collation::Binary: return "";
    case Collation::CaseInsensitive: return "folira_ci";
    case Collation::Localized: return "folira_localized";
    case Collation::LocalizedCaseInsensitive: return "folira_localized_ci";
    case Collation::LocalizedStandard: return "folira_localized_standard";
    }
    return "";
}
