#include "PaginationLayoutConfiguration.h"

#include "BEContentCleanupJSOptions.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BookContentLayoutProviding.h"
#include "BookEntityType.h"
#include "OsLog.h"

#include <charconv>

namespace {

std::string plcNumber(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

PaginationLayoutConfiguration PaginationLayoutConfiguration::make(uint64_t justification, std::string fontFamily, double fontSize,
    uint64_t fontWeight, double gutterWidth, int64_t columnCount, bool usePaginationLineGrid, bool isHorizontalScroll,
    BEBookLayoutMode layoutMode, double pageLength, uint64_t webViewPaginationMode, PageProgressDirection direction,
    double gapBetweenPages, bool respectLineBreaks, std::string key)
{
    PaginationLayoutConfiguration configuration;
    configuration.justification = justification;
    configuration.fontFamily = std::move(fontFamily);
    configuration.fontSize = fontSize;
    configuration.fontWeight = fontWeight;
    configuration.gutterWidth = gutterWidth;
    configuration.columnCount = columnCount;
    configuration.usePaginationLineGrid = usePaginationLineGrid;
    configuration.isHorizontalScroll = isHorizontalScroll;
    configuration.layoutMode = sanitized(layoutMode);
    configuration.pageLength = pageLength;
    configuration.webViewPaginationMode = webViewPaginationMode;
    configuration.pageProgressDirection = direction;
    configuration.gapBetweenPages = gapBetweenPages;
    configuration.respectLineBreaks = respectLineBreaks;
    configuration.key = std::move(key);
    return configuration;
}

PaginationLayoutConfiguration PaginationLayoutConfiguration::make(BEWebViewFactoryPaginationOptions const& pagination,
    BEContentCleanupJSOptions const& cleanup, PageProgressDirection direction, int64_t columnCount, std::string key)
{
    if (!cleanup.fontFamily())
        OsFatalError(__FILE__, __LINE__, "A pagination layout configuration needs the clean-up options' font family");
    BEBookLayoutMode mode = pagination.mode() != 0 ? BEBookLayoutMode::paged
        : pagination.isHorizontalScroll()          ? BEBookLayoutMode::horizontalScroll
                                                   : BEBookLayoutMode::verticalScroll;
    return make(cleanup.justification(), *cleanup.fontFamily(), cleanup.fontSize(), cleanup.fontWeight(), pagination.gapBetweenPages(),
        columnCount, pagination.usePaginationLineGrid(), pagination.isHorizontalScroll(), mode, pagination.pageLength(),
        pagination.mode(), direction, pagination.gapBetweenPages(), pagination.respectPageBreaks(), std::move(key));
}

PaginationLayoutConfiguration PaginationLayoutConfiguration::make(BookContentLayoutProviding const& layout,
    BEWebViewFactoryPaginationOptions const& options, BookEntityType const& book)
{
    // The layout has no justification setting of its own yet: unset.
    return make(0, layout.fontFamily().value_or(std::string()), layout.fontSize(), layout.isFontBolded() ? 2 : 1,
        options.gapBetweenPages(), layout.columnCount(), options.usePaginationLineGrid(),
        layout.layout() == BEBookLayoutMode::horizontalScroll, layout.layout(), options.pageLength(), options.mode(),
        book.pageProgressionDirection(), options.gapBetweenPages(), options.respectPageBreaks(), layout.key());
}

std::string PaginationLayoutConfiguration::description() const
{
    auto flag = [](bool value) { return value ? std::string("true") : std::string("false"); };
    std::string text = "PaginationLayoutConfiguration:";
    text += "\n    justification:" + std::to_string(justification);
    text += "\n    fontFamily:" + fontFamily;
    text += "\n    fontSize:" + plcNumber(fontSize);
    text += "\n    fontWeight:" + std::to_string(fontWeight);
    text += "\n    gutterWidth:" + plcNumber(gutterWidth);
    text += "\n    columnCount:" + std::to_string(columnCount);
    text += "\n    usePaginationLineGrid:" + flag(usePaginationLineGrid);
    text += "\n    isHorizontalScroll:" + flag(isHorizontalScroll);
    text += "\n    layoutMode:" + std::string(descriptionOf(layoutMode)) + " | '" + std::string(stringOf(layoutMode)) + "'";
    text += "\n    pageLength:" + plcNumber(pageLength);
    text += "\n    webViewPaginationMode:" + std::to_string(webViewPaginationMode);
    text += "\n    pageProgressDirection:" + std::string(descriptionOf(pageProgressDirection));
    text += "\n    gapBetweenPages:" + plcNumber(gapBetweenPages);
    text += "\n    respectLineBreaks:" + flag(respectLineBreaks);
    text += "\n    key:" + key;
    return text;
}
