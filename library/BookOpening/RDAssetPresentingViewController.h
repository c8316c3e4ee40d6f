#pragma once

#include "RDAssetLookup.h"
#include "RDAssetPresentingViewControllerHoldAnimationAssertion.h"
#include "RDBasePresentingViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// The presenting view controller that the book flow creates for each book
// it opens. Its class operations keep the last-book keys of the standard
// defaults.
class RDAssetPresentingViewController : public RDBasePresentingViewController {
public:
    static std::shared_ptr<RDAssetPresentingViewController> initWithAssetIdentifier(std::string assetID,
        std::shared_ptr<PLAssetViewController> assetViewController, std::shared_ptr<PLHelper> helper, RDLibraryAssetProvider const* provider);
    // For a book whose reader is still to be found: the placeholder shows
    // until the reader is installed; a hold keeps the open animation back.
    static std::shared_ptr<RDAssetPresentingViewController> initWithAssetIdentifierPlaceholder(std::string assetID,
        std::shared_ptr<OsViewController> placeholderViewController, std::shared_ptr<GZAssertion> const& holdAnimationAssertion,
        RDLibraryAssetProvider const* provider);

    // Looks the reader up and, when the lookup yields both a reader and a
    // helper, answers a new presenter with the options as its open options;
    // otherwise the lookup's error (a lookup that found nothing is an error
    // too). Returns the lookup so that the caller can cancel it.
    using FutureCompletion = std::function<void(std::shared_ptr<RDAssetPresentingViewController>, std::optional<OsError>)>;
    static std::shared_ptr<RDAssetLookup> futureViewControllerWithAssetIdentifier(std::string const& assetID,
        RDLibraryAssetProvider const* provider, OsDictionary const& options, FutureCompletion,
        RDAssetLookupEnvironment environment = RDAssetLookupEnvironment::standard());

    // A new hold on an open animation; the caller keeps it for as long as
    // the animation must wait.
    static std::shared_ptr<RDAssetPresentingViewControllerHoldAnimationAssertion> holdAnimationAssertion()
    {
        return std::make_shared<RDAssetPresentingViewControllerHoldAnimationAssertion>();
    }

    static constexpr char const* lastBookKey = "RDMainViewControllerLastBook";
    static constexpr char const* successfullyOpenedBookKey = "RDMainViewControllerSuccessfullyOpenedBook";
    static constexpr char const* lastCurrentBookKey = "kLastCurrentBookKey";
    static constexpr char const* successfullyOpenedCurrentBookKey = "kSuccessfullyOpenedCurrentBook";

    static void registerDefaultsIfNeeded();
    static void startingOpenOfMinifedCurrentBook(std::string const& assetID);
    static void markBookAsCurrent(std::string const& assetID);
    static void markDashelBackgroundBookAsCurrent(std::string const& assetID);
    // The last open book when it was confirmed as opened successfully;
    // otherwise nothing, and the stored last-book entry is removed.
    static std::optional<std::string> lastKnownSuccessfullyOpenBookID();
    static void clearLastKnownSuccessfullyOpenBookID();
    static std::string lastKnownOpenedSpreadID();
    static std::string lastKnownSuccessfullyOpenedSpreadID();
    static void clearLastKnownSuccessfullyOpenedSpreadID();
    static void maybeUpdateSuccessfullyOpenedCurrentBook(std::string const& assetID);

    std::string className() const override { return "RDAssetPresentingViewController"; }

    // Only closing the book is offered, and nothing while the book is
    // hosted for pictures.
    static constexpr char const* performCloseAction = "performClose:";
    bool canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const override;
    void performClose();
    std::shared_ptr<OsPresentationController> makePresentationController() override;

    // Buys the full book of the sample being read: the store's profile
    // gives the buy parameters, the library the book's record; the store
    // event is recorded and the purchase started. The completion runs once.
    void assetViewControllerRequestToBuy(PLAssetViewController&, std::function<void(bool, std::optional<OsError>)> completion) override;
    // Who buys (the store's purchase action): the book, its buy parameters,
    // whether a non-sample button may buy, whether network dialogs are
    // suppressed, and the analytics information.
    using Purchaser = std::function<void(RDLibraryAsset const&, std::optional<std::string> const&, bool, bool, OsDictionary const&,
        std::function<void(bool, std::optional<OsError>)>)>;
    void setPurchaser(Purchaser purchaser) { m_purchaser = std::move(purchaser); }
    // Where store events go (the store scripts' event recorder): the event
    // and its additional information.
    using EventRecorder = std::function<void(OsDictionary const&, OsDictionary const&)>;
    void setEventRecorder(EventRecorder recorder) { m_eventRecorder = std::move(recorder); }

private:
    RDAssetPresentingViewController() = default;
    void registerActions();
    Purchaser m_purchaser;
    EventRecorder m_eventRecorder;
    static std::string lastOpenedBookWithKey(char const* key);
    static std::string successfullyOpenedBookWithKey(char const* key, char const* successKey, bool deleteOnFailure);
};

inline constexpr char const* RDAssetPresentingErrorDomain = "RDAssetPresentingErrorDomain";
enum RDAssetPresentingError : int64_t { RDAssetPresentingErrorNoReader = 1 };
