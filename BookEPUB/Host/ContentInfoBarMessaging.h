#pragma once

#include <memory>

// Who shows the book title in the info bar's place: the content view
// controller's header labels.
class InfoBarTitlePresenter {
public:
    virtual ~InfoBarTitlePresenter() = default;
    virtual void setInfoBarTitle(bool visible, bool animated) = 0;
};

// The reader's information bar, as the content module is handed it.
class ContentInfoBarMessaging {
public:
    virtual ~ContentInfoBarMessaging() = default;
    // Held weakly; the content view controller sets itself.
    std::shared_ptr<InfoBarTitlePresenter> infoBarTitlePresenter() const { return m_infoBarTitlePresenter.lock(); }
    void setInfoBarTitlePresenter(std::weak_ptr<InfoBarTitlePresenter> presenter) { m_infoBarTitlePresenter = std::move(presenter); }
    // The info bar shows the title itself exactly when the content's own
    // title is disabled.
    virtual void setTitleDisabled(bool disabled) = 0;

private:
    std::weak_ptr<InfoBarTitlePresenter> m_infoBarTitlePresenter;
};
