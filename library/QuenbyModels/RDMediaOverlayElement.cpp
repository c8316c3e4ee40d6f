#include "RDMediaOverlayElement.h"

#include "OsManagedObjectContext.h"
#include "PLContentPath.h"
#include "ZCEpubMediaOverlayParser.h"

#include <filesystem>

namespace RDMediaOverlayElementDetail {

std::string standardizedFolder(std::string const& path)
{
    auto normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

OsValue stringValue(OsValue const* value)
{
    return value && value->ifString() ? *value : OsValue();
}

}

std::shared_ptr<RDMediaOverlayElement> RDMediaOverlayElement::newMediaOverlayElement(std::shared_ptr<OsManagedObjectContext> const& context,
    OsDictionary const& info)
{
    using namespace RDMediaOverlayElementDetail;
    if (!context)
        return nullptr;
    auto startValue = ZCEpubMediaOverlayParser::audioStartForElement(&info);
    auto endValue = ZCEpubMediaOverlayParser::audioEndForElement(&info);
    double start = startValue ? startValue->realValue() : 0;
    double end = endValue ? endValue->realValue() : 0;
    if (start > end)
        return nullptr;
    auto element = context->insertNewObject<RDMediaOverlayElement>("RDMediaOverlayElement");
    if (!element)
        return nullptr;
    element->setValueForKey("audioHref", stringValue(ZCEpubMediaOverlayParser::audioHrefForElement(&info)));
    element->setValueForKey("audioStart", OsValue(start));
    element->setValueForKey("audioEnd", OsValue(end));
    auto indentation = ZCEpubMediaOverlayParser::indentationLevelForElement(&info);
    element->setValueForKey("indentationLevel", OsValue(indentation ? indentation->integerValue() : int64_t(0)));
    element->setValueForKey("category", stringValue(ZCEpubMediaOverlayParser::categoryForElement(&info)));
    element->setValueForKey("elementId", stringValue(ZCEpubMediaOverlayParser::textElementIdForElement(&info)));
    element->setValueForKey("documentHref", stringValue(ZCEpubMediaOverlayParser::textHrefForElement(&info)));
    element->setValueForKey("sequenceSource", stringValue(ZCEpubMediaOverlayParser::sequenceSourceForElement(&info)));
    return element;
}

int32_t RDMediaOverlayElement::parseSMIL(std::string const& path, std::string const& contentSubpath, std::string const& bookBasePath,
    std::string const& bookDatabaseKey, std::shared_ptr<OsManagedObjectContext> const& context)
{
    using namespace RDMediaOverlayElementDetail;
    ZCEpubMediaOverlayParser parser(contentSubpath);
    auto code = parser.parse(path);
    if (code != 0)
        return code;
    auto const& elements = parser.elements();
    if (elements.empty())
        return 0;
    auto overlayFolder = standardizedFolder(std::filesystem::path(path).parent_path().string());
    auto contentRoot = standardizedFolder(bookBasePath);
    bool sameFolder = overlayFolder == contentRoot;
    int64_t order = 0;
    for (auto const& info : elements) {
        auto element = newMediaOverlayElement(context, info);
        if (!element)
            continue;
        element->setValueForKey("documentAbsoluteOrder", OsValue(order));
        element->setValueForKey("bookDatabaseKey", bookDatabaseKey);
        if (!sameFolder) {
            // The overlay's hrefs are relative to its own folder; the record
            // keeps them relative to the content root, as document hrefs are.
            for (auto key : { "audioHref", "documentHref" }) {
                auto value = element->stringForKey(key);
                if (value.empty())
                    continue;
                auto rebased = PLPathRelativeToContentBase(contentRoot, value, overlayFolder);
                if (rebased != value)
                    element->setValueForKey(key, rebased);
            }
        }
        ++order;
    }
    return 0;
}
