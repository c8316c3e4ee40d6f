#pragma once

#include <functional>
#include <memory>
#include <vector>

class OsAlertController;
class OsViewController;
class RDBasePresentingViewController;

// What a scene offers the book flow: the books open in it, presenting and
// closing them, and alerts.
class RDBookFlowAssetPresenting {
public:
    virtual ~RDBookFlowAssetPresenting() = default;
    // The presenters of open books in the scene, bottom first.
    virtual std::vector<std::shared_ptr<RDBasePresentingViewController>> presenterAssetPresenters() = 0;
    virtual void presenterPresentViewController(std::shared_ptr<RDBasePresentingViewController> const&, bool animated,
        std::function<void()> completion) = 0;
    // Closes the presenter and everything presented over it.
    virtual void presenterClosePresenter(std::shared_ptr<RDBasePresentingViewController> const&, bool animated, std::function<void()> completion) = 0;
    // Dismisses what is presented over the presenter.
    virtual void presenterPopToPresenter(std::shared_ptr<RDBasePresentingViewController> const&, std::function<void()> completion) = 0;
    virtual void presenterWaitForAssetPresenterTransitionsToFinishIfNeededWithCompletion(std::function<void()> completion)
    {
        completion();
    }
    virtual bool presenterShouldOpenBookUsingLargeCover() { return false; }
    virtual void presenterShowAlertController(std::shared_ptr<OsAlertController> const&, bool animated) = 0;
    // The same; the completion runs once the alert is on screen.
    virtual void presenterShowAlertControllerWithCompletion(std::shared_ptr<OsAlertController> const& alert, bool animated,
        std::function<void()> completion)
    {
        presenterShowAlertController(alert, animated);
        if (completion)
            completion();
    }
    // The view controller that the scene's books are presented from.
    virtual std::shared_ptr<OsViewController> presenterModalPresentingViewController() { return nullptr; }
};

// The scene presenter over a root view controller: books are presented
// modally, one over the other.
class RDModalBookFlowAssetPresenter : public RDBookFlowAssetPresenting {
public:
    explicit RDModalBookFlowAssetPresenter(std::weak_ptr<OsViewController> root) : m_root(std::move(root)) { }
    std::vector<std::shared_ptr<RDBasePresentingViewController>> presenterAssetPresenters() override;
    void presenterPresentViewController(std::shared_ptr<RDBasePresentingViewController> const&, bool animated, std::function<void()> completion) override;
    void presenterClosePresenter(std::shared_ptr<RDBasePresentingViewController> const&, bool animated, std::function<void()> completion) override;
    void presenterPopToPresenter(std::shared_ptr<RDBasePresentingViewController> const&, std::function<void()> completion) override;
    void presenterShowAlertController(std::shared_ptr<OsAlertController> const&, bool animated) override;
    void presenterShowAlertControllerWithCompletion(std::shared_ptr<OsAlertController> const&, bool animated, std::function<void()> completion) override;
    std::shared_ptr<OsViewController> presenterModalPresentingViewController() override { return m_root.lock(); }

private:
    std::shared_ptr<OsViewController> topViewController() const;
    void presentOnTop(std::shared_ptr<OsViewController> const&, bool animated, std::function<void()> completion);
    std::weak_ptr<OsViewController> m_root;
};
