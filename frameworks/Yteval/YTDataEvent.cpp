#include "YTDataEvent.h"

#include "OsDevice.h"

#include <cmath>

int64_t YTContentTypeEnumFromAssetType(int64_t assetContentType)
{
    switch (assetContentType) {
    case 3:
        return 3; // PDF
    case 6:
        return 2; // audiobook
    case 5:
        return 4; // series
    default:
        return 1; // book
    }
}

int64_t YTContentTypeFromAssetType(int64_t assetContentType)
{
    return YTContentTypeEnumFromAssetType(assetContentType);
}

int64_t YTRoundIntegerToSignificantFigures(int64_t value, int64_t figures)
{
    if (value == 0 || figures <= 0)
        return 0;
    double magnitude = std::floor(std::log10(std::fabs(double(value))));
    double scale = std::pow(10.0, magnitude - double(figures - 1));
    return int64_t(std::round(double(value) / scale) * scale);
}

int64_t YTDeviceOrientationFromCurrentOrientation()
{
    return int64_t(OsDevice::orientation());
}

std::shared_ptr<YTOrientationData> YTOrientationDataMake(int64_t orientation, double screenHeight, double screenWidth,
    double windowHeight, double windowWidth)
{
    return YTOrientationData::createWithFields({ { "orientation", orientation }, { "screenHeight", screenHeight },
        { "screenWidth", screenWidth }, { "windowHeight", windowHeight }, { "windowWidth", windowWidth } });
}

std::shared_ptr<YTSessionReadingData> YTSessionReadingDataMake(double timeSpentReading, int64_t uniqueBooksRead)
{
    return YTSessionReadingData::createWithFields({ { "timeSpentReading", timeSpentReading }, { "uniqueBooksRead", uniqueBooksRead } });
}

std::shared_ptr<YTSessionListeningData> YTSessionListeningDataMake(double timeSpentListening, int64_t uniqueAudiobooksListened)
{
    return YTSessionListeningData::createWithFields(
        { { "timeSpentListening", timeSpentListening }, { "uniqueAudiobooksListened", uniqueAudiobooksListened } });
}

std::shared_ptr<YTSessionEndReasonData> YTSessionEndReasonDataMake(YTEndReasonType reason)
{
    return YTSessionEndReasonData::createWithFields({ { "endReasonType", reason.endReasonType } });
}

std::shared_ptr<YTReadingNowItemTypeData> YTReadingNowItemTypeDataMake(std::optional<std::string> contentPrivateID,
    std::optional<std::string> contentUserID, YTContentType type, double completionRate, std::string contentID)
{
    OsDictionary fields;
    fields.set("contentPrivateID", contentPrivateID ? OsValue(*contentPrivateID) : OsValue());
    fields.set("contentUserID", contentUserID ? OsValue(*contentUserID) : OsValue());
    fields.set("contentType", type.contentType);
    fields.set("completionRate", completionRate);
    fields.set("contentID", std::move(contentID));
    return YTReadingNowItemTypeData::createWithFields(std::move(fields));
}

std::shared_ptr<YTReadingNowData> YTReadingNowDataMake(std::vector<std::shared_ptr<YTReadingNowItemTypeData>> const& summary)
{
    OsArray items;
    for (auto const& item : summary)
        items.push_back(item ? OsValue(item->fields()) : OsValue());
    return YTReadingNowData::createWithFields({ { "readingNowSummary", OsValue(std::move(items)) } });
}
