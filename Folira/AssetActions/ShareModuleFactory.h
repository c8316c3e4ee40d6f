#pragma once

#include "OsObject.h"

#include <memory>

class BookReaderViewModel;

// The share sheet's module: made from the open reader's view model, which
// the share screen reads back.
class ShareModuleFactory : public OsObject {
public:
    static std::shared_ptr<ShareModuleFactory> create(std::shared_ptr<BookReaderViewModel> viewModel)
    {
        auto factory = std::shared_ptr<ShareModuleFactory>(new ShareModuleFactory);
        factory->m_viewModel = std::move(viewModel);
        return factory;
    }
    std::shared_ptr<BookReaderViewModel> const& viewModel() const { return m_viewModel; }
    std::string className() const override { return "Folira.ShareModuleFactory"; }

private:
    ShareModuleFactory() = default;
    std::shared_ptr<BookReaderViewModel> m_viewModel;
};
