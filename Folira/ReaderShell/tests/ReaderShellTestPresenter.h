#pragma once

#include "BookAssetPresenter.h"
#include "HXAugmentedExperience.h"
#include "OsViewController.h"
#include "PLAssetViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Records what the reader asks of the shell.
class ReaderShellTestShellDelegate : public PLAssetViewControllerDelegate {
public:
    struct Close {
        PLAssetViewController* reader;
        bool animated;
        bool finishedConsuming;
        bool hasError;
    };
    std::vector<Close> closes;
    int attempts { 0 };
    int cancels { 0 };
    bool hostedForSnapshot { false };
    void assetViewControllerAttemptClose(PLAssetViewController&, bool) override { ++attempts; }
    void assetViewControllerCancelledClose(PLAssetViewController&, bool) override { ++cancels; }
    bool isHostedForSnapshotting() const override { return hostedForSnapshot; }
    bool assetViewControllerWillHideAnimated(PLAssetViewController& reader, bool animated, bool finishedConsuming,
        std::optional<OsError> const& error) override
    {
        closes.push_back({ &reader, animated, finishedConsuming, error.has_value() });
        return true;
    }
    bool assetViewControllerOpenURL(PLAssetViewController&, OsURL const&, bool) override { return false; }
};

// The part of the reader's container that the shell pieces talk to.
class ReaderShellTestPresenter : public OsViewController, public PLAssetViewController, public BookAssetPresenter, public HXBookPositionEmitting {
public:
    static std::shared_ptr<ReaderShellTestPresenter> create() { return std::shared_ptr<ReaderShellTestPresenter>(new ReaderShellTestPresenter); }
    std::shared_ptr<EndOfBookExperienceController> endOfBook;
    std::shared_ptr<HXBookPositionProcessing> processor;

    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return "BOOK"; }
    std::string assetViewControllerDisplayTitle() const override { return "Book"; }
    PLAssetViewController& bookAssetViewController() override { return *this; }
    std::shared_ptr<EndOfBookExperienceController> endOfBookExperienceController() const override { return endOfBook; }
    std::shared_ptr<HXBookPositionProcessing> bookPositionProcessor() const override { return processor; }
    void setBookPositionProcessor(std::shared_ptr<HXBookPositionProcessing> value) override { processor = std::move(value); }

protected:
    ReaderShellTestPresenter() = default;
};
