#include "PLAnnotation.h"

#include "OsAttributeDescription.h"
#include "OsEntityDescription.h"
#include "OsManagedObjectContext.h"
#include "OsManagedObjectModel.h"
#include "OsUUID.h"

#include <cctype>

std::shared_ptr<OsManagedObjectModel> PLAnnotation::managedObjectModel()
{
    using A = OsAttributeDescription;
    auto model = OsManagedObjectModel::create("PLAnnotation-2");
    auto& entity = model->addEntity("PLAnnotation");
    entity.setManagedObjectClass<PLAnnotation>();
    entity.addAttribute(A::string("annotationUuid").setIndexed(true));
    entity.addAttribute(A::string("annotationAssetID").setIndexed(true));
    entity.addAttribute(A::integer32("annotationType"));
    entity.addAttribute(A::integer64("plLocationRangeStart"));
    entity.addAttribute(A::integer64("ordinal"));
    entity.addAttribute(A::transformable("location"));
    entity.addAttribute(A::string("annotationLocation"));
    entity.addAttribute(A::binaryData("plUserData"));
    entity.addAttribute(A::integer32("annotationStyle"));
    for (auto name : { "annotationIsUnderline", "annotationHasNote", "annotationDeleted", "spineIndexUpdated" })
        entity.addAttribute(A::boolean(name));
    for (auto name : { "annotationNote", "annotationSelectedText", "annotationRepresentativeText", "annotationCreatorIdentifier", "annotationVersion",
             kPLAnnotationReadingProgress, kPLAnnotationReadingProgressHighWaterMark })
        entity.addAttribute(A::string(name));
    for (auto name : { "annotationCreationDate", "annotationModificationDate", "userModificationDate", "locationModificationDate" })
        entity.addAttribute(A::date(name));
    entity.addAttribute(A::boolean("annotationAvoidSync"));
    return model;
}

OsPredicate PLAnnotation::predicateForUserAnnotationsWithAssetID(std::string const& assetID, bool includingDeleted)
{
    OsArray types;
    for (auto type : userAnnotationTypeValues())
        types.push_back(OsValue(type));
    if (includingDeleted)
        return OsPredicate::predicateWithFormat("annotationAssetID ==[n] %@ AND (annotationType IN %@)", { assetID, OsValue(types) });
    return OsPredicate::predicateWithFormat("annotationAssetID ==[n] %@ AND (annotationType IN %@) AND annotationDeleted == 0", { assetID, OsValue(types) });
}

OsPredicate PLAnnotation::predicateForAnnotationWithUUID(std::string const& uuid)
{
    return OsPredicate::predicateWithFormat("annotationUuid == %@", { uuid });
}

OsPredicate PLAnnotation::predicateForGlobalAnnotationWithAssetID(std::string const& assetID)
{
    return OsPredicate::predicateWithFormat("annotationAssetID ==[n] %@ AND annotationType == %@ AND annotationDeleted == 0",
        { assetID, OsValue(int64_t(GlobalReadingPosition)) });
}

OsPredicate PLAnnotation::predicateForAnnotationsWithAssetID(std::string const& assetID, int64_t ordinal)
{
    OsArray types;
    for (auto type : userAnnotationTypeValues())
        types.push_back(OsValue(type));
    return OsPredicate::predicateWithFormat("annotationAssetID ==[n] %@ AND plLocationRangeStart == %@ AND (annotationType IN %@) AND annotationDeleted == 0",
        { assetID, OsValue(ordinal), OsValue(types) });
}

OsPredicate PLAnnotation::annotationsPredicate(std::string const& assetID)
{
    return OsPredicate::predicateWithFormat(
        "annotationAssetID ==[n] %@ AND (annotationType == %@) AND annotationDeleted == 0 AND plLocationRangeStart >= 0 AND annotationNote != nil AND annotationNote != ''",
        { assetID, OsValue(int64_t(Highlight)) });
}

OsPredicate PLAnnotation::pageBookmarksPredicate(std::string const& assetID)
{
    return OsPredicate::predicateWithFormat("annotationAssetID ==[n] %@ AND annotationType == %@ AND annotationDeleted == 0 AND plLocationRangeStart >= 0",
        { assetID, OsValue(int64_t(Bookmark)) });
}

OsPredicate PLAnnotation::highlightsPredicate(std::string const& assetID)
{
    return OsPredicate::predicateWithFormat("annotationAssetID ==[n] %@ AND annotationType == %@ AND annotationDeleted == 0 AND plLocationRangeStart >= 0",
        { assetID, OsValue(int64_t(Highlight)) });
}

int PLAnnotation::compareVersions(std::string const& a, std::string const& b)
{
    // Digit runs compare by value, everything else character by character.
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit((unsigned char)a[i]) && std::isdigit((unsigned char)b[j])) {
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0')
                ++si;
            while (sj < b.size() && b[sj] == '0')
                ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && std::isdigit((unsigned char)a[ei]))
                ++ei;
            while (ej < b.size() && std::isdigit((unsigned char)b[ej]))
                ++ej;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (auto c = a.compare(si, ei - si, b, sj, ej - sj))
                return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

void PLAnnotation::bumpAnnotationVersionToMinimumVersion(std::string const& minimum)
{
    auto version = annotationVersion();
    if (!version || compareVersions(*version, minimum) < 0)
        setValueForKey("annotationVersion", minimum);
}

bool PLAnnotation::annotationHasNote() const
{
    auto note = annotationNote();
    return note && !note->empty();
}

void PLAnnotation::setOrdinal(int64_t ordinal)
{
    setValueForKey("ordinal", OsValue(ordinal));
    setValueForKey("plLocationRangeStart", OsValue(ordinal));
}

void PLAnnotation::setAnnotationLocation(std::optional<std::string> const& cfi)
{
    setValueForKey("annotationLocation", cfi ? OsValue(*cfi) : OsValue());
}

void PLAnnotation::setAnnotationNote(std::optional<std::string> const& note)
{
    setValueForKey("annotationNote", note ? OsValue(*note) : OsValue());
    setValueForKey("annotationHasNote", bool(note && !note->empty()));
}

std::shared_ptr<PLAnnotation> PLAnnotation::insertObject(std::shared_ptr<OsManagedObjectContext> const& context, int64_t ordinal,
    std::string const& location, int64_t annotationStyle, std::string const& selectedText, std::string const& representativeText,
    std::string const& assetID)
{
    if (!context)
        return nullptr;
    auto annotation = context->insertNewObject<PLAnnotation>("PLAnnotation");
    if (!annotation)
        return nullptr;
    auto now = OsDate::now();
    annotation->setAnnotationUuid(OsUUID::random().uuidString());
    annotation->setAnnotationType(Highlight);
    annotation->setAnnotationCreationDate(now);
    annotation->setAnnotationModificationDate(now);
    annotation->setUserModificationDate(now);
    annotation->setOrdinal(ordinal);
    annotation->setAnnotationLocation(location);
    annotation->setAnnotationStyle(annotationStyle);
    annotation->setAnnotationSelectedText(selectedText);
    annotation->setAnnotationRepresentativeText(representativeText);
    annotation->setAnnotationCreatorIdentifier(kPLAnnotationCreatorIdentifier_Folira);
    annotation->setAnnotationAssetID(assetID);
    annotation->setAnnotationDeleted(false);
    return annotation;
}

std::optional<int64_t> PLAnnotation::optionalPlLocationRangeStart() const
{
    auto value = valueForKey("plLocationRangeStart");
    if (value.isNull())
        return std::nullopt;
    return value.integerValue();
}

void PLAnnotation::setPlLocationRangeStart(std::optional<int64_t> start)
{
    setValueForKey("plLocationRangeStart", start ? OsValue(*start) : OsValue());
}

namespace {

float PLAnnotationProgressValue(OsValue const& value)
{
    if (auto const* text = value.ifString()) {
        try {
            return std::stof(*text);
        } catch (...) {
            return 0;
        }
    }
    return float(value.realValue(0));
}

} // namespace

float PLAnnotation::readingProgress() const
{
    return PLAnnotationProgressValue(valueForKey(kPLAnnotationReadingProgress));
}

float PLAnnotation::readingProgressHighWaterMark() const
{
    return PLAnnotationProgressValue(valueForKey(kPLAnnotationReadingProgressHighWaterMark));
}

void PLAnnotation::updateReadingProgressAndBumpHighWaterMarkToProgress(float progress)
{
    setValueForKey(kPLAnnotationReadingProgress, OsValue(std::to_string(progress)));
    if (progress > readingProgressHighWaterMark())
        setValueForKey(kPLAnnotationReadingProgressHighWaterMark, OsValue(std::to_string(progress)));
}
