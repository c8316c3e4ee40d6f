#include "PLEpubPlugin.h"

#include "PLHelper.h"
#include "RDLibrary.h"
#include "REEpubPlugin.h"
#include "BookReaderModuleFactory.h"
#include "REBookReaderHostLayoutController.h"

#include "OsDispatch.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"

#include <algorithm>
#include <cctype>

namespace PLEpubPluginDetail {
// The helper of one EPUB package: it knows the book from the library and
// asks its plug-in for the reader.
class PLEPubBookHelper : public PLHelper {
public:
    PLEPubBookHelper(OsURL url, std::weak_ptr<PLEpubPlugin> plugin) : m_url(std::move(url)), m_plugin(std::move(plugin)) { }

    void helperViewControllerWithOptions(OsDictionary const& options, ViewControllerCompletion completion) override
    {
        REBookDescription book;
        book.bookPath = m_url.filePath();
        if (auto const* assetID = options.find("assetID"); assetID && assetID->isString())
            book.assetID = assetID->stringValue();
        if (auto library = RDLibrary::defaultLibrary()) {
            if (auto asset = library->libraryAssetWithAssetID(book.assetID)) {
                book.title = asset->title;
                book.author = asset->author;
            }
        }
        if (book.title.empty())
            book.title = m_url.deletingPathExtension().lastPathComponent();
        auto plugin = m_plugin.lock();
        auto reader = plugin ? plugin->newViewControllerForBook(book) : nullptr;
        if (!reader)
            return completion(nullptr, OsError("AssetEngineErrorDomain", 1004, std::string("The reader declined the book.")));
        completion(reader, std::nullopt);
    }
    std::string className() const override { return "PLEPubBookHelper"; }

private:
    OsURL m_url;
    std::weak_ptr<PLEpubPlugin> m_plugin;
};

// The host of one book, with its environment seeded from the view
// controller the book is presented over.
std::shared_ptr<REBookReaderModuleHost> makeHost(REBookDescription const& book)
{
    auto window = OsWindow::keyWindow();
    auto presenting = window ? window->rootViewController() : nullptr;
    auto environment = presenting ? REBookReaderHostLayoutController::initWithViewController(presenting)
                                  : REBookReaderHostLayoutController::initWithView(nullptr);
    return REBookReaderModuleHost::create(environment, book, BookReaderModuleFactory::moduleFactory());
}

std::string lowercasedExtension(OsURL const& url)
{
    auto extension = url.pathExtension();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}
}

bool PLEpubPlugin::canOpenURL(OsURL const& url) const
{
    return url.isFileURL() && PLEpubPluginDetail::lowercasedExtension(url) == "epub";
}

std::shared_ptr<PLHelper> PLEpubPlugin::helperForURL(OsURL const& url, OsDictionary const&)
{
    if (!canOpenURL(url))
        return nullptr;
    return std::make_shared<PLEpubPluginDetail::PLEPubBookHelper>(url, weakAs<PLEpubPlugin>());
}

bool PLEpubPlugin::declinesBook(REBookDescription const& book, bool fixedLayoutEnabled)
{
    if (book.isFixedLayout && !fixedLayoutEnabled)
        return true;
    return book.dcTermsContributor.starts_with("Folira Author");
}

std::shared_ptr<PLAssetViewController> PLEpubPlugin::newViewControllerForBook(REBookDescription const& book)
{
    // The flowing reader of this plug-in is not part of the program yet; it
    // opens the same host as the engine's plug-in.
    if (declinesBook(book, false))
        return nullptr;
    return PLEpubPluginDetail::makeHost(book);
}

std::shared_ptr<REEpubPlugin> REEpubPlugin::initWithStoreController(std::shared_ptr<RDStoreController> storeController,
    std::shared_ptr<RDEngagementManager> engagementManager)
{
    auto plugin = std::shared_ptr<REEpubPlugin>(new REEpubPlugin);
    plugin->m_storeController = std::move(storeController);
    plugin->m_engagementManager = std::move(engagementManager);
    return plugin;
}

std::shared_ptr<PLAssetViewController> REEpubPlugin::newViewControllerForBook(REBookDescription const& book)
{
    bool fixedLayoutEnabled = OsUserDefaults::standardUserDefaults()->boolForKey("YQT.EnableFixedLayout");
    if (declinesBook(book, fixedLayoutEnabled))
        return nullptr;
    return PLEpubPluginDetail::makeHost(book);
}
