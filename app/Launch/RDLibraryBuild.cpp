#include "RDLibraryBuild.h"

#include "HXCacheManager.h"
#include "HXSignpostLogs.h"
#include "RDCoverCacheURLSchemeHandler.h"
#include "RDAssetCoverImageHelper.h"
#include "RDAssetMetadataCache.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourceBLDownload.h"
#include "RDLibraryDataSourceMediaLibraryCloud.h"
#include "RDLibraryDataSourceMediaLibraryLocal.h"
#include "RDLibraryDataSourceOpenInPlace.h"
#include "RDLibraryDataSourcePerformance.h"
#include "RDLibraryDataSourcePlist.h"
#include "RDLibraryDataSourcePlistImporting.h"
#include "RDLibraryDataSourcePlistUntetheredBooks.h"
#include "RDLibraryDataSourceProofing.h"
#include "RDLibraryDataSourceQuillanPreorders.h"
#include "RDLibraryDataSourceQuillanPurchases.h"
#include "RDLibraryDataSourceSeries.h"
#include "RDLibraryDataSourceTQRAsset.h"
#include "RDLibraryDataSourceTunoraUVos.h"
#include "RDLibraryDataSourceUbiquityVos.h"

#include "OsLog.h"
#include "OsSystemNotificationCenter.h"

RDLibraryBuild::Result RDLibraryBuild::run()
{
    Result result;
    auto signpostID = OsSignpost::makeID();
    auto interval = [&](char const* name, auto&& work) {
        OsSignpost::beginInterval(HXSignpostLibraryDataSource(), name, signpostID);
        work();
        OsSignpost::endInterval(HXSignpostLibraryDataSource(), name, signpostID);
    };
    std::shared_ptr<RDLibraryDataSource> s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16, s17, s18, s19;
    interval("Asset Metadata Cache", [&] { result.assetMetadataCache = RDAssetMetadataCache::create(); });
    std::shared_ptr<RDAssetCoverImageHelping> coverHelper;
    interval("Cover Image Helper", [&] { coverHelper = RDAssetCoverImageHelper::sharedInstance(); });
    auto cache = result.assetMetadataCache;
    interval("DWDownload", [&] { s1 = RDLibraryDataSourceBLDownload::create(); });
    interval("Trelmark", [&] { s2 = RDLibraryDataSourceTQRAsset::create(); });
    interval("Proofing", [&] { s3 = RDLibraryDataSourceProofing::create(); });
    interval("Cloud Audiobooks", [&] { s4 = RDLibraryDataSourceMediaLibraryCloud::cloudAudiobooksDataSource(); });
    interval("Local Audiobooks", [&] { s5 = RDLibraryDataSourceMediaLibraryLocal::localAudiobooksDataSource(); });
    interval("Managed", [&] { s6 = RDLibraryDataSourcePlist::managedBooksPlistDataSource(cache, coverHelper, cache); });
    interval("Untethered", [&] { s7 = RDLibraryDataSourcePlistUntetheredBooks::untetheredBooksPlistDataSource(cache, coverHelper, cache); });
    interval("Importing", [&] { s8 = RDLibraryDataSourcePlistImporting::create(cache); });
    interval("Sample", [&] { s9 = RDLibraryDataSourcePlist::sampleBooksPlistDataSource(cache, coverHelper, cache); });
    interval("Stashed Sample", [&] { s10 = RDLibraryDataSourcePlist::stashedSampleBooksPlistDataSource(cache, coverHelper, cache); });
    interval("Tunora Synced", [&] { s11 = RDLibraryDataSourcePlist::tunoraSyncedBooksPlistDataSource(cache, coverHelper, cache); });
    interval("Proofing Plist", [&] { s12 = RDLibraryDataSourcePlist::proofingBooksPlistDataSource(cache, coverHelper, cache); });
    interval("Quillan Purchases", [&] { s13 = RDLibraryDataSourceQuillanPurchases::create(); });
    interval("Ubiquity", [&] { s14 = RDLibraryDataSourceUbiquityVos::create(); });
    interval("Ubiquitous Documents Controller", [] { });
    interval("TunoraU", [&] { s15 = RDLibraryDataSourceTunoraUVos::create(); });
    interval("Quillan Preorders", [&] { s16 = RDLibraryDataSourceQuillanPreorders::create(); });
    interval("Series", [&] { s17 = RDLibraryDataSourceSeries::create(); });
    std::shared_ptr<RDLibraryDataSourcePerformance> performance;
    interval("Performance", [&] { s18 = performance = RDLibraryDataSourcePerformance::create("Performance-1", false); });
    interval("Open in Place", [&] { s19 = RDLibraryDataSourceOpenInPlace::create(); });
    interval("Rank", [&] {
        std::pair<std::shared_ptr<RDLibraryDataSource>, int64_t> const ranks[] {
            { s8, 200 }, { s1, 205 }, { s2, 220 }, { s3, 230 }, { s5, 240 }, { s6, 250 }, { s7, 260 }, { s11, 270 }, { s12, 280 },
            { s14, 380 }, { s13, 385 }, { s4, 386 }, { s9, 390 }, { s10, 392 }, { s16, 395 }, { s18, 398 }, { s17, 400 },
            { s15, 405 }, { s19, 790 },
        };
        for (auto const& [source, rank] : ranks)
            source->setRank(rank);
        result.libraryDataSources = { s14, s15, s2, s12, s3, s17, s13, s16, s11, s7, s6, s4, s5, s1, s8, s9, s10, s19 };
        if (performance->isEnabled())
            result.libraryDataSources.push_back(s18);
    });
    // The importing and proofing sources record their books through the
    // untethered and proofing lists.
    auto untethered = std::dynamic_pointer_cast<RDLibraryDataSourcePlist>(s7);
    auto proofingList = std::dynamic_pointer_cast<RDLibraryDataSourcePlist>(s12);
    if (auto importing = std::dynamic_pointer_cast<RDLibraryDataSourcePlistImporting>(s8); importing && untethered) {
        importing->setPlistWriter(untethered);
        // The list's own write has already given the library the new book;
        // the counterpart reads the list again only when something else
        // changed it since.
        importing->setReloadCounterpartHandler([weak = std::weak_ptr(untethered)] {
            if (auto list = weak.lock())
                list->reloadIfChanged();
        });
        // Before any import: what killed imports of earlier runs left goes,
        // and the books they left unlisted are listed.
        importing->removeLeftoversOfEndedImports();
    }
    if (auto proofing = std::dynamic_pointer_cast<RDLibraryDataSourceProofing>(s3); proofing && proofingList) {
        proofing->setPlistWriter(proofingList);
        proofing->setDataSourcePreRemovalHandler([weak = std::weak_ptr(proofingList)] {
            if (auto list = weak.lock())
                list->reload();
        });
    }
    // Other programs of the device hear when these lists change.
    for (auto const& source : { s7, s9, s11 }) {
        if (auto list = std::dynamic_pointer_cast<RDLibraryDataSourcePlist>(source)) {
            list->setDidWritePlistHandler([] {
                auto posted = OsSystemNotificationCenter::defaultCenter()->postNotificationName(RDLibraryDataSourcePlist::plistChangedNotification);
                if (!posted)
                    OsLog("com.kestrane.Folira", "RDLibraryBuild").info("Could not announce a library list change: {}", posted.error().description());
            });
        }
    }
    interval("RDLibrary Init", [&] {
        result.library = RDLibrary::instantiateLibraryWithDataSources(result.libraryDataSources, RDLibrary::defaultDerivedAttributesStorePath());
    });
    interval("Audiobook Platform Config", [] { });
    interval("Now Playing Adaptor", [] { });
    interval("Audiobook Analytics Recorder", [] { });
    interval("Store Controller", [] { });
    interval("Cover Cache", [&] { setUpCoverCache(result.library); });
    result.downloadDataSource = s1;
    result.trelmarkController = s2;
    result.proofingMgr = s3;
    result.untetheredPlistDataSource = s7;
    result.ubiquityVosDataSource = s14;
    result.tunorauUbiquityVosDataSource = s15;
    result.performanceDataSource = s18;
    return result;
}

void RDLibraryBuild::setUpCoverCache(std::shared_ptr<RDLibrary> const& library)
{
    auto cache = HXCacheManager::defaultCacheManager();
    cache->setProtocolHandler(RDCoverCacheURLSchemeHandler::create(library));
    cache->setGenericCoverInfoProvider(RDCoverCacheURLSchemeHandler::genericCoverInfoSource(library));
}
