#include "PLAnnotationLocation.h"

#include "OsLog.h"
#include "OsPropertyList.h"
#include "PLAnnotation.h"
#include "PLLogCategories.h"
#include "RDEpubCFILocation.h"
#include "RDEpubLocation.h"
#include "RDPDFLocation.h"
#include "RDPageLocation.h"

namespace PLAnnotationLocation {

void setLocation(PLAnnotation& annotation, RDLocation const* location)
{
    if (auto cfi = dynamic_cast<RDEpubCFILocation const*>(location)) {
        annotation.setValueForKey("annotationLocation", cfi->cfiString());
        annotation.setValueForKey("plUserData", OsValue());
    } else if (location) {
        auto data = location->serializeLocationToData();
        annotation.setValueForKey("plUserData", data ? OsValue(*data) : OsValue());
        annotation.setValueForKey("annotationLocation", OsValue());
    } else {
        annotation.setValueForKey("plUserData", OsValue());
        annotation.setValueForKey("annotationLocation", OsValue());
    }
    annotation.setValueForKey("plLocationRangeStart", OsValue(int64_t(location ? location->ordinal() : 0)));
}

std::shared_ptr<RDLocation> location(PLAnnotation const& annotation)
{
    if (auto text = annotation.annotationLocation(); text && !text->empty()) {
        auto cfi = RDEpubCFILocation::locationForCFI(*text);
        if (cfi)
            return *cfi;
        PLLog().info("Failed to create RDLocation from CFI {{{}}} error {{{}}}", *text, cfi.error().description());
    }
    auto data = annotation.dataForKey("plUserData");
    if (data.empty())
        return nullptr;
    auto parsed = OsPropertyListParse(data);
    if (!parsed || !parsed->isDictionary())
        return nullptr;
    auto const& dictionary = parsed->dictionaryValue();
    auto kind = dictionary.find("class");
    std::string name = kind && kind->ifString() ? *kind->ifString() : std::string();
    if (name == "RDEpubLocation") {
        auto epub = RDEpubLocation::deserializeLocationFromDictionary(dictionary);
        auto type = annotation.annotationType();
        if (epub)
            epub->setSinglePage(type == PLAnnotation::Bookmark || type == PLAnnotation::GlobalReadingPosition);
        return epub;
    }
    // PDF positions are stored the same way; reading them keeps PDF
    // annotations from being lost.
    if (name == "RDPDFLocation")
        return RDPDFLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDPageLocation")
        return RDPageLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDLocation")
        return RDLocation::deserializeLocationFromDictionary(dictionary);
    if (name == "RDEpubCFILocation")
        return RDEpubCFILocation::deserializeLocationFromDictionary(dictionary);
    PLLog().error("Unknown Location Type: {}", name);
    return nullptr;
}

bool isLocationSame(PLAnnotation const& annotation, RDLocation const& location)
{
    auto data = annotation.dataForKey("plUserData");
    if (!data.empty()) {
        if (annotation.integerForKey("plLocationRangeStart") != location.ordinal())
            return false;
        auto bytes = location.serializeLocationToData();
        return bytes && *bytes == data;
    }
    auto cfi = dynamic_cast<RDEpubCFILocation const*>(&location);
    return cfi && annotation.annotationLocation() == cfi->cfiString();
}

}
