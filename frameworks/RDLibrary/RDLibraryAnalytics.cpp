#include "RDLibrary.h"

#include "RDLibraryFetchRequest.h"

#include "YTAnalyticsController.h"
#include "YTDataEvent.h"

#include <map>
#include <set>

void RDLibrary::analyticsGetLibraryDataUsingAnalyticsController(std::shared_ptr<YTAnalyticsController> const&,
    std::function<void(std::shared_ptr<YTLibraryData>)> completion)
{
    if (!completion)
        return;
    m_backgroundQueue->async([weak = weakAs<RDLibrary>(), completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self)
            return completion(nullptr);
        int64_t books = 0, audiobooks = 0, pdfs = 0, samples = 0, cloud = 0, finished = 0;
        for (auto list = self->sharedAssets(); auto const& asset : *list) {
            if (asset.isContainer())
                continue;
            if (asset.isSample)
                ++samples;
            else if (asset.isAudiobook())
                ++audiobooks;
            else if (asset.contentType == 3)
                ++pdfs;
            else
                ++books;
            cloud += asset.isCloud ? 1 : 0;
            finished += asset.isFinished ? 1 : 0;
        }
        completion(YTLibraryData::createWithFields({ { "bookCount", books }, { "audiobookCount", audiobooks }, { "pdfCount", pdfs },
            { "sampleCount", samples }, { "cloudCount", cloud }, { "finishedCount", finished } }));
    });
}

void RDLibrary::analyticsGetCollectionSummaryData(std::function<void(std::shared_ptr<YTCollectionSummaryData>)> completion)
{
    if (!completion)
        return;
    m_backgroundQueue->async([weak = weakAs<RDLibrary>(), completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self)
            return completion(nullptr);
        std::map<std::string, int64_t> members;
        for (auto list = self->sharedAssets(); auto const& asset : *list)
            for (auto const& collectionID : asset.collectionMemberIDs)
                ++members[collectionID];
        static std::set<std::string> const defaults { kRDCollectionDefaultIDBooks, kRDCollectionDefaultIDAudiobooks,
            kRDCollectionDefaultIDSamples, kRDCollectionDefaultIDWantToRead, kRDCollectionDefaultIDFinished };
        int64_t customCollections = 0;
        OsDictionary fields;
        for (auto const& [collectionID, count] : members)
            if (!defaults.contains(collectionID))
                ++customCollections;
        fields.set("customCollectionCount", customCollections);
        fields.set("wantToReadCount", members[kRDCollectionDefaultIDWantToRead]);
        fields.set("finishedCount", members[kRDCollectionDefaultIDFinished]);
        fields.set("samplesCount", members[kRDCollectionDefaultIDSamples]);
        completion(YTCollectionSummaryData::createWithFields(std::move(fields)));
    });
}
