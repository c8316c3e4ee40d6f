#pragma once

#include "OsLog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What the buy button is.
enum class BuyButtonState { unknown, price, buy, read, canPreorder, didPreorder, spinner, progress };
std::string_view rawValue(BuyButtonState);
std::optional<BuyButtonState> buyButtonStateFromRawValue(std::string_view);

class REBuyBookServiceDelegate {
public:
    virtual ~REBuyBookServiceDelegate() = default;
    // The book's pre-order situation changed.
    virtual void preorderedStateChanged() = 0;
};

// The host's description of the book a buy button stands for; asked afresh
// each time.
class REBuyBookService {
public:
    virtual ~REBuyBookService() = default;
    std::shared_ptr<REBuyBookServiceDelegate> serviceDelegate() const { return m_serviceDelegate.lock(); }
    void setServiceDelegate(std::weak_ptr<REBuyBookServiceDelegate> delegate) { m_serviceDelegate = std::move(delegate); }
    // Buys, pre-orders or otherwise acts on the book; the completion runs once
    // with whether it succeeded.
    virtual void buyBookWithCompletion(std::function<void(bool)> completion) = 0;
    virtual bool isStore() const = 0;
    virtual bool isLocal() const = 0;
    virtual bool isCloud() const = 0;
    virtual bool isSample() const = 0;
    virtual bool isDownloading() const = 0;
    virtual bool isAudiobook() const = 0;
    virtual bool isPreordered() const = 0;
    // None when the host has no answer of its own.
    virtual std::optional<bool> storeReachable() const { return std::nullopt; }

private:
    std::weak_ptr<REBuyBookServiceDelegate> m_serviceDelegate;
};

// What the store says of the book's current offer.
struct BuyButtonDataModel {
    std::optional<std::string> buyParameters;
    std::optional<bool> canPreorder;
    // The offer's price string when not empty, else its action text.
    std::optional<std::string> price;
    std::optional<std::string> action;
    std::optional<std::string> priceString;
    std::optional<bool> isAudiobook;
    std::optional<int64_t> offerType;
    bool operator==(BuyButtonDataModel const&) const = default;

    // What the button says of the price to accessibility: the price string,
    // nothing for an offer of type 0, the localized "Free" for type 2.
    std::string priceText() const;
};

class BuyButtonDataManagerListener {
public:
    virtual ~BuyButtonDataManagerListener() = default;
    virtual void dataModelDidChange(BuyButtonDataModel const&) = 0;
    virtual void stateInputsDidChange() = 0;
};

class BuyButtonDataManagerType {
public:
    virtual ~BuyButtonDataManagerType() = default;
    virtual std::shared_ptr<REBuyBookService> buyBookService() const = 0;
    virtual bool storeReachable() const = 0;
    virtual void loadData() = 0;
    virtual BuyButtonDataModel dataModel() const = 0;
};

class BuyButtonInteractorListener {
public:
    virtual ~BuyButtonInteractorListener() = default;
    virtual void buttonStateDidChange(BuyButtonState, bool enabled) = 0;
};

class BuyButtonInteractorType {
public:
    virtual ~BuyButtonInteractorType() = default;
    virtual std::shared_ptr<BuyButtonDataManagerType> dataManager() const = 0;
    virtual void updateButtonState() = 0;
    virtual void publishButtonState() = 0;
    virtual void buyButtonTapped() = 0;
};

// Decides what the buy button is from the host's service, the store's offer
// and the last purchase; decides whether it takes taps and acts on them.
class BuyButtonInteractor : public BuyButtonInteractorType, public BuyButtonDataManagerListener,
                            public std::enable_shared_from_this<BuyButtonInteractor> {
public:
    static std::shared_ptr<BuyButtonInteractor> create(std::shared_ptr<BuyButtonDataManagerType> dataManager,
        std::function<bool()> isRunningInStoreDemoMode = {});

    std::shared_ptr<BuyButtonDataManagerType> dataManager() const override { return m_dataManager; }
    void updateButtonState() override;
    void publishButtonState() override;
    void buyButtonTapped() override;
    void dataModelDidChange(BuyButtonDataModel const&) override;
    void stateInputsDidChange() override;

    void setListener(std::weak_ptr<BuyButtonInteractorListener> listener) { m_listener = std::move(listener); }
    BuyButtonState buttonState() const { return m_buttonState; }
    bool willDownload() const { return m_willDownload; }
    // The book is the user's own.
    bool isInLibrary() const;

private:
    BuyButtonInteractor(std::shared_ptr<BuyButtonDataManagerType>, std::function<bool()>);
    void setButtonState(BuyButtonState);
    void setWillDownload(bool);
    void purchase();
    void scheduleDelayedUpdate();

    OsLog m_logger { "com.kestrane.Folira", "BuyButtonInteractor" };
    std::weak_ptr<BuyButtonInteractorListener> m_listener;
    std::shared_ptr<BuyButtonDataManagerType> m_dataManager;
    std::function<bool()> m_isRunningInStoreDemoMode;
    std::optional<std::string> m_buyParameters;
    std::optional<bool> m_canPreorder;
    bool m_willDownload { false };
    BuyButtonState m_buttonState { BuyButtonState::unknown };
};
