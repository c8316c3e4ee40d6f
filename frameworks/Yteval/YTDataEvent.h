#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A piece of context pushed onto a tracker and carried by the events
// submitted while it is there. Its type is the name of its class; its
// values are kept in the order they were given.
class YTDataEvent : public OsObject {
public:
    std::string const& type() const { return m_type; }
    OsDictionary const& fields() const { return m_fields; }
    OsValue const& valueForField(std::string_view field) const { return m_fields[field]; }
    std::string className() const override { return m_type; }

protected:
    YTDataEvent(std::string type, OsDictionary fields) : m_type(std::move(type)), m_fields(std::move(fields)) { }

private:
    std::string m_type;
    OsDictionary m_fields;
};

// Small typed values the data events are made of.
struct YTEndReasonType {
    int64_t endReasonType { 0 };
    bool operator==(YTEndReasonType const&) const = default;
};
struct YTLaunchType {
    int64_t launchType { 0 };
    bool operator==(YTLaunchType const&) const = default;
};
struct YTContentType {
    int64_t contentType { 0 };
    bool operator==(YTContentType const&) const = default;
};

// The analytics content type of a library asset's content type.
int64_t YTContentTypeEnumFromAssetType(int64_t assetContentType);
int64_t YTContentTypeFromAssetType(int64_t assetContentType);
// Rounds to the given number of significant figures (half away from zero).
int64_t YTRoundIntegerToSignificantFigures(int64_t value, int64_t figures);
// The device orientation as the analytics report it.
int64_t YTDeviceOrientationFromCurrentOrientation();

#define YT_DATA_EVENT_CLASS(Name)                                                                           \
    class Name : public YTDataEvent {                                                                      \
    public:                                                                                                 \
        static constexpr char const* typeName = #Name;                                                     \
        static std::shared_ptr<Name> createWithFields(OsDictionary fields)                                  \
        {                                                                                                   \
            return std::shared_ptr<Name>(new Name(std::move(fields)));                                      \
        }                                                                                                   \
                                                                                                            \
    private:                                                                                                \
        explicit Name(OsDictionary fields) : YTDataEvent(typeName, std::move(fields)) { }                  \
    };

YT_DATA_EVENT_CLASS(YTOrientationData)
YT_DATA_EVENT_CLASS(YTSessionReadingData)
YT_DATA_EVENT_CLASS(YTSessionListeningData)
YT_DATA_EVENT_CLASS(YTSessionEndReasonData)
YT_DATA_EVENT_CLASS(YTUserEventStorageData)
YT_DATA_EVENT_CLASS(YTLibraryData)
YT_DATA_EVENT_CLASS(YTCollectionSummaryData)
YT_DATA_EVENT_CLASS(YTReadingNowData)
YT_DATA_EVENT_CLASS(YTReadingNowItemTypeData)
YT_DATA_EVENT_CLASS(YTExternalLinkData)

#undef YT_DATA_EVENT_CLASS

// Typed makers, one per data event the program builds.
std::shared_ptr<YTOrientationData> YTOrientationDataMake(int64_t orientation, double screenHeight, double screenWidth,
    double windowHeight, double windowWidth);
std::shared_ptr<YTSessionReadingData> YTSessionReadingDataMake(double timeSpentReading, int64_t uniqueBooksRead);
std::shared_ptr<YTSessionListeningData> YTSessionListeningDataMake(double timeSpentListening, int64_t uniqueAudiobooksListened);
std::shared_ptr<YTSessionEndReasonData> YTSessionEndReasonDataMake(YTEndReasonType);
std::shared_ptr<YTReadingNowItemTypeData> YTReadingNowItemTypeDataMake(std::optional<std::string> contentPrivateID,
    std::optional<std::string> contentUserID, YTContentType, double completionRate, std::string contentID);
// The summary keeps its items in order; a missing answer is a null entry.
std::shared_ptr<YTReadingNowData> YTReadingNowDataMake(std::vector<std::shared_ptr<YTReadingNowItemTypeData>> const& summary);

// Names of submitted events.
inline constexpr char const* YTAppSessionStartEvent = "YTAppSessionStartEvent";
inline constexpr char const* YTAppSessionEndEvent = "YTAppSessionEndEvent";
inline constexpr char const* YTInitialAppStateQueryEvent = "YTInitialAppStateQueryEvent";
