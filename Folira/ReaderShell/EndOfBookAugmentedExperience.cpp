#include "EndOfBookAugmentedExperience.h"

#include "HXCFI.h"
#include "OsLog.h"
#include "PLBookInfo.h"

#include <cmath>

namespace {
OsLog const& endOfBookExperienceLog()
{
    static OsLog log("com.kestrane.Folira", "Folira/HXAugmentedExperience+Extensions");
    return log;
}

std::optional<std::string> presentString(OsValue const& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.stringValue();
}

float confidenceOf(OsValue const& value)
{
    if (!(value.isInteger() || value.isReal()))
        return 1.0f;
    double confidence = value.realValue(1.0);
    return std::isfinite(confidence) ? float(confidence) : 1.0f;
}
}

EndOfBookRecordFields EndOfBookRecordFields::fromBookInfo(PLBookInfo const& book)
{
    return { book.valueForKey("endOfBookLocation"), book.valueForKey("endOfBookConfidence"), book.valueForKey("endOfBookValidRange"),
        book.valueForKey("endOfBookVersion") };
}

HXAugmentedExperience makeEndOfBookAugmentedExperience(EndOfBookRecordFields const& fields, PageProgressDirection direction)
{
    HXAugmentedExperience experience;
    if (auto location = presentString(fields.endOfBookLocation)) {
        auto cfi = HXCFI::cfiWithString(*location);
        if (cfi) {
            HXAugmentedExperiencePoint point;
            point.experiencePoint = HXEPubBookPosition::positionWithCFI(*cfi);
            point.confidence = confidenceOf(fields.endOfBookConfidence);
            if (auto rangeText = presentString(fields.endOfBookValidRange)) {
                auto range = HXCFI::cfiWithString(*rangeText);
                if (!range) {
                    endOfBookExperienceLog().notice("no validRangeCFI for end-of-book");
                } else if ((*range)->isRange()) {
                    auto head = (*range)->headCFI();
                    auto tail = (*range)->tailCFI();
                    if (head && tail)
                        point.validRange = HXBookSection::bookSectionWithStartPosition(HXEPubBookPosition::positionWithCFI(head),
                            HXEPubBookPosition::positionWithCFI(tail));
                }
            }
            experience.location = std::move(point);
        } else {
            endOfBookExperienceLog().notice("no endOfBookCFI for end-of-book");
        }
    }
    experience.presenter = HXAugmentedExperienceRegistry::shared().presenterForExperienceType(0);
    experience.delay = 0;
    experience.kind = 0;
    experience.enabled = true;
    experience.skipToast = false;
    if (auto version = presentString(fields.endOfBookVersion))
        experience.version = *version;
    experience.pageProgressionIsRTL = direction == PageProgressDirection::rightToLeft;
    return experience;
}
