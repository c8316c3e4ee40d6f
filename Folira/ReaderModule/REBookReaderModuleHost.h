#pragma once

#include "PLAssetViewController.h"

#include "OsViewController.h"

#include <memory>
#include <string>

class OsLabel;
class OsButton;

// What the EPUB plug-in knows of a book when it builds its reader.
struct REBookDescription {
    std::string assetID;
    std::string title;
    std::string author;
    std::string bookPath;
    bool isFixedLayout { false };
    std::string dcTermsContributor;
};

// Hosts one open book for the EPUB plug-in. Until the reader module is part
// of the program it shows the book's title and author and a close control.
class REBookReaderModuleHost : public OsViewController, public PLAssetViewController {
public:
    static std::shared_ptr<REBookReaderModuleHost> create(REBookDescription);

    REBookDescription const& book() const { return m_book; }
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return m_book.assetID; }
    std::string assetViewControllerDisplayTitle() const override { return m_book.title; }
    std::optional<OsURL> assetViewControllerURL() const override;
    void close() override { m_closed = true; }
    bool isClosed() const { return m_closed; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    std::string className() const override { return "REBookReaderModuleHost"; }

private:
    explicit REBookReaderModuleHost(REBookDescription book) : m_book(std::move(book)) { }
    void closeTapped();

    REBookDescription m_book;
    std::shared_ptr<OsLabel> m_titleLabel;
    std::shared_ptr<OsLabel> m_authorLabel;
    std::shared_ptr<OsButton> m_closeButton;
    bool m_closed { false };
};
