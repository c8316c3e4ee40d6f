#include "RDBookParser.h"

#include "HXBookFormat.h"
#include "OsLog.h"
#include "PLBookInfo.h"
#include "PLLogCategories.h"
#include "RDEpubBookParser.h"
#include "ZCEpubFolder.h"

std::unique_ptr<RDBookParser> RDBookParser::parserForBook(std::shared_ptr<PLBookInfo> const& book)
{
    return parserForBook(book, nullptr);
}

std::unique_ptr<RDBookParser> RDBookParser::parserForBook(std::shared_ptr<PLBookInfo> const& book, std::shared_ptr<ZCPackageFiles const> files)
{
    if (!book)
        return nullptr;
    auto contentType = book->contentType();
    switch (contentType) {
    case HXBookFormatEPUB:
        return std::make_unique<RDEpubBookParser>(book, std::move(files));
    case HXBookFormatPDF:
        // PDF files are parsed by the PDF reader's own parser; until it is
        // registered a PDF record is left as it is.
        return nullptr;
    case HXBookFormatOtherPlugin:
        return nullptr;
    default:
        PLLog().info("{} {}:{}", __func__, __FILE__, __LINE__);
        PLLog().info("Unrecognized book content type: {} ({})", contentType, book->databaseKey());
        return nullptr;
    }
}

bool RDBookParser::canParse(std::string const& path)
{
    auto format = BookFormatByFilePath(path);
    if (format != HXBookFormatEPUB)
        return format == HXBookFormatPDF;
    return ZCEpubFolder::isMimeCorrect(path);
}
