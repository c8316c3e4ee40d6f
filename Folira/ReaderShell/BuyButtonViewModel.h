#pragma once

#include "OsColor.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <memory>
#include <optional>
#include <string>

// Which layer of the buy button shows.
enum class BuyButtonViewState : int64_t { showButton = 0, showSpinner = 1, showProgress = 2 };

// What the buy button's views draw; written by its presenter on the main
// thread, observed by the views.
class BuyButtonViewModel : public OsObservableObject {
public:
    enum class Kind : int64_t { regular = 0, canPreorder = 1, didPreorder = 2 };

    static std::shared_ptr<BuyButtonViewModel> create() { return std::shared_ptr<BuyButtonViewModel>(new BuyButtonViewModel); }

    // The title in regular width (whatever it says: buy, a price, read …).
    OsPublished<std::string> price { this, std::string() };
    // The title in compact width, when it differs.
    OsPublished<std::optional<std::string>> compactPrice { this, std::nullopt };
    OsPublished<Kind> kind { this, Kind::regular };
    OsPublished<BuyButtonViewState> viewState { this, BuyButtonViewState::showButton };
    OsPublished<double> downloadProgress { this, 0 };
    OsPublished<std::string> rdaxAccessibilityValue { this, std::string() };
    OsPublished<std::string> rdaxAccessibilityLabel { this, std::string() };
    OsPublished<bool> enabled { this, false };
    OsPublished<OsColor> normalForegroundColor { this, OsColor::clearColor() };
    OsPublished<OsColor> disabledForegroundColor { this, OsColor::clearColor() };
    OsPublished<OsColor> normalBackgroundColor { this, OsColor::clearColor() };
    OsPublished<OsColor> disabledBackgroundColor { this, OsColor::clearColor() };
    OsPublished<double> frameWidth { this, 0 };
    OsPublished<std::optional<OsColor>> frameColor { this, std::nullopt };
    OsPublished<std::optional<std::string>> imageName { this, std::nullopt };
    OsPublished<double> buttonCornerRadius { this, 0 };
    OsPublished<OsColor> progressColor { this, OsColor::blackColor() };

private:
    BuyButtonViewModel() = default;
};
