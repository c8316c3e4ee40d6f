#include "OsFileCoordinator.h"

#include "OsDispatch.h"
#include "OsFileCoordinationRegistryPrivate.h"
#include "OsLog.h"
#include "OsOperationQueue.h"

#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>

namespace OsFileCoordinatorDetail {

OsLog const& log()
{
    static OsLog const instance("com.kestrane.Folira", "FileCoordination");
    return instance;
}

std::string realPath(std::string const& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The path claims are made on: absolute, without "." and ".." steps, with
// the links of its existing folders resolved (so two spellings of one item
// meet), and the item itself resolved only when asked.
OsResult<std::string> canonicalPath(OsURL const& url, bool resolveItemLink)
{
    namespace fs = std::filesystem;
    if (!url.isFileURL() || url.filePath().empty())
        return OsError(OsPlatformError::InvalidArgument, "file coordination needs a file URL, not " + url.absoluteString());
    std::string raw = url.filePath();
    while (raw.size() > 1 && raw.back() == '/')
        raw.pop_back();
    std::error_code error;
    fs::path path = fs::absolute(fs::path(raw), error).lexically_normal();
    if (error)
        return OsError(OsPlatformError::InvalidArgument, "cannot make an absolute path of " + raw);
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    if (text == "/")
        return text;
    if (resolveItemLink) {
        auto resolved = realPath(text);
        if (!resolved.empty())
            return resolved;
    }
    // Resolve the longest existing folder above the item.
    fs::path folder = fs::path(text).parent_path();
    std::deque<std::string> rest { fs::path(text).filename().string() };
    while (true) {
        auto resolved = realPath(folder.string());
        if (!resolved.empty()) {
            fs::path out(resolved);
            for (auto const& part : rest)
                out /= part;
            return out.string();
        }
        if (folder == folder.root_path() || folder.empty())
            return text;
        rest.push_front(folder.filename().string());
        folder = folder.parent_path();
    }
}

bool isInside(std::string const& path, std::string const& folder)
{
    if (path == folder || folder == "/")
        return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::shared_ptr<OsOperationQueue> const& defaultPresenterQueue()
{
    static std::shared_ptr<OsOperationQueue> queue = [] {
        auto q = OsOperationQueue::create("com.kestrane.Folira.file-presenter-messages");
        q->setMaxConcurrentOperationCount(1);
        return q;
    }();
    return queue;
}

// Delivers a message on the presenter's queue. When that is the main queue
// and the caller is the main thread, it runs at once: the main queue cannot
// run while its thread waits for the answer.
void deliver(std::shared_ptr<OsFilePresenter> const& presenter, OsBlock message, bool mayRunInline)
{
    auto queue = presenter->presentedItemOperationQueue();
    if (!queue)
        queue = defaultPresenterQueue();
    if (mayRunInline && queue == OsOperationQueue::mainQueue() && OsDispatchQueue::isMainThread()) {
        message();
        return;
    }
    queue->addOperationWithBlock(std::move(message));
}

// The presenters of the item at path or of items inside it, but for one.
std::vector<std::pair<std::shared_ptr<OsFilePresenter>, std::string>> presentersAt(std::string const& path,
    OsFilePresenter const* except)
{
    std::vector<std::pair<std::shared_ptr<OsFilePresenter>, std::string>> out;
    for (auto& presenter : OsFileCoordinationRegistry::shared().presenters()) {
        if (presenter.get() == except)
            continue;
        auto url = presenter->presentedItemURL();
        if (!url)
            continue;
        auto presented = canonicalPath(*url, false);
        if (presented && isInside(*presented, path))
            out.emplace_back(std::move(presenter), *presented);
    }
    return out;
}

// Answers of presenters asked to accommodate a deletion. A completion that
// is dropped without being called counts as an answer without error.
struct DeletionAnswers {
    std::mutex lock;
    std::condition_variable answered;
    size_t pending { 0 };
    std::optional<OsError> firstError;
};

struct DeletionAnswer {
    std::shared_ptr<DeletionAnswers> answers;
    std::atomic<bool> given { false };
    explicit DeletionAnswer(std::shared_ptr<DeletionAnswers> a) : answers(std::move(a)) { }
    ~DeletionAnswer() { give(std::nullopt); }
    void give(std::optional<OsError> error)
    {
        if (given.exchange(true))
            return;
        std::lock_guard guard(answers->lock);
        if (error && !answers->firstError)
            answers->firstError = std::move(error);
        --answers->pending;
        answers->answered.notify_all();
    }
};

OsStatus accommodateDeletion(std::string const& path, OsFilePresenter const* except)
{
    auto targets = presentersAt(path, except);
    if (targets.empty())
        return {};
    auto answers = std::make_shared<DeletionAnswers>();
    answers->pending = targets.size();
    for (auto& [presenter, presentedPath] : targets) {
        auto answer = std::make_shared<DeletionAnswer>(answers);
        deliver(presenter, [presenter = presenter, answer]() mutable {
            auto held = std::move(answer);
            presenter->accommodatePresentedItemDeletionWithCompletionHandler(
                [held](std::optional<OsError> error) { held->give(std::move(error)); });
        }, true);
    }
    std::unique_lock lock(answers->lock);
    if (answers->pending > 0) {
        OsBlockingScope blocking;
        answers->answered.wait(lock, [&] { return answers->pending == 0; });
    }
    if (answers->firstError)
        return *answers->firstError;
    return {};
}

} // namespace OsFileCoordinatorDetail

std::shared_ptr<OsFileCoordinator> OsFileCoordinator::create(std::shared_ptr<OsFilePresenter> filePresenter)
{
    auto coordinator = std::shared_ptr<OsFileCoordinator>(new OsFileCoordinator);
    coordinator->m_filePresenter = filePresenter;
    coordinator->m_filePresenterIdentity = filePresenter.get();
    return coordinator;
}

OsFileCoordinator::~OsFileCoordinator()
{
    OsFileCoordinationRegistry::shared().forget(this);
}

void OsFileCoordinator::addFilePresenter(std::shared_ptr<OsFilePresenter> const& presenter)
{
    OsFileCoordinationRegistry::shared().addPresenter(presenter);
}

void OsFileCoordinator::removeFilePresenter(OsFilePresenter const* presenter)
{
    OsFileCoordinationRegistry::shared().removePresenter(presenter);
}

std::vector<std::shared_ptr<OsFilePresenter>> OsFileCoordinator::filePresenters()
{
    return OsFileCoordinationRegistry::shared().presenters();
}

OsStatus OsFileCoordinator::perform(std::vector<Claim> claims, std::function<void(std::vector<OsURL> const&)> const& accessor)
{
    auto& registry = OsFileCoordinationRegistry::shared();
    std::vector<OsFileCoordinationRegistry::Item> items;
    std::vector<bool> resolved;
    for (auto const& claim : claims) {
        bool resolveLink = !claim.writing && (claim.options & OsFileCoordinatorReadingResolvesSymbolicLink);
        auto path = OsFileCoordinatorDetail::canonicalPath(claim.url, resolveLink);
        if (!path) {
            OsFileCoordinatorDetail::log().error("coordination refused: {}", path.error().description());
            return path.error();
        }
        items.push_back({ *path, claim.writing });
        resolved.push_back(resolveLink);
    }

    struct Held {
        OsFileCoordinationRegistry& registry;
        std::optional<uint64_t> claims;
        std::optional<uint64_t> lockFiles;
        ~Held()
        {
            if (lockFiles)
                registry.releaseLockFiles(*lockFiles);
            if (claims)
                registry.release(*claims);
        }
    } held { registry, std::nullopt, std::nullopt };

    held.claims = TRY(registry.acquire(items, this));
    auto current = registry.granted(*held.claims);
    held.lockFiles = TRY(registry.acquireLockFiles(current, this));

    std::vector<OsURL> urls;
    for (size_t i = 0; i < claims.size(); ++i) {
        bool unchanged = current[i].path == items[i].path && !resolved[i];
        OsURL url = unchanged ? claims[i].url : OsURL::fileURL(current[i].path, claims[i].url.hasDirectoryPath());
        if (claims[i].intent)
            claims[i].intent->setURL(url);
        urls.push_back(std::move(url));
    }

    for (size_t i = 0; i < claims.size(); ++i) {
        if (claims[i].writing && (claims[i].options & OsFileCoordinatorWritingForDeleting))
            TRY(OsFileCoordinatorDetail::accommodateDeletion(current[i].path, m_filePresenterIdentity));
    }

    accessor(urls);

    for (size_t i = 0; i < claims.size(); ++i) {
        if (!claims[i].writing || (claims[i].options & (OsFileCoordinatorWritingForDeleting | OsFileCoordinatorWritingForMoving)))
            continue;
        for (auto& [presenter, presentedPath] : OsFileCoordinatorDetail::presentersAt(current[i].path, m_filePresenterIdentity))
            OsFileCoordinatorDetail::deliver(presenter, [presenter = presenter] { presenter->presentedItemDidChange(); }, false);
    }
    return {};
}

OsStatus OsFileCoordinator::coordinateReadingItemAtURL(OsURL const& url, uint64_t options, std::function<void(OsURL const&)> const& byAccessor)
{
    return perform({ Claim { url, false, options, nullptr } }, [&](std::vector<OsURL> const& urls) { byAccessor(urls[0]); });
}

OsStatus OsFileCoordinator::coordinateWritingItemAtURL(OsURL const& url, uint64_t options, std::function<void(OsURL const&)> const& byAccessor)
{
    return perform({ Claim { url, true, options, nullptr } }, [&](std::vector<OsURL> const& urls) { byAccessor(urls[0]); });
}

OsStatus OsFileCoordinator::coordinateReadingItemAtURL(OsURL const& readingURL, uint64_t readingOptions, OsURL const& writingURL,
    uint64_t writingOptions, std::function<void(OsURL const&, OsURL const&)> const& byAccessor)
{
    return perform({ Claim { readingURL, false, readingOptions, nullptr }, Claim { writingURL, true, writingOptions, nullptr } },
        [&](std::vector<OsURL> const& urls) { byAccessor(urls[0], urls[1]); });
}

OsStatus OsFileCoordinator::coordinateWritingItemAtURL(OsURL const& url1, uint64_t options1, OsURL const& url2, uint64_t options2,
    std::function<void(OsURL const&, OsURL const&)> const& byAccessor)
{
    return perform({ Claim { url1, true, options1, nullptr }, Claim { url2, true, options2, nullptr } },
        [&](std::vector<OsURL> const& urls) { byAccessor(urls[0], urls[1]); });
}

void OsFileCoordinator::coordinateAccessWithIntents(std::vector<std::shared_ptr<OsFileAccessIntent>> intents,
    std::shared_ptr<OsOperationQueue> queue, std::function<void(std::optional<OsError>)> byAccessor)
{
    if (!queue)
        queue = OsOperationQueue::create("com.kestrane.Folira.file-coordination");
    auto self = std::static_pointer_cast<OsFileCoordinator>(shared_from_this());
    queue->addOperationWithBlock([self, intents = std::move(intents), byAccessor = std::move(byAccessor)] {
        std::vector<Claim> claims;
        for (auto const& intent : intents) {
            if (intent)
                claims.push_back(Claim { intent->URL(), intent->isWriting(), intent->options(), intent });
        }
        bool ran = false;
        auto status = self->perform(std::move(claims), [&](std::vector<OsURL> const&) {
            ran = true;
            byAccessor(std::nullopt);
        });
        if (!status && !ran)
            byAccessor(status.error());
    });
}

void OsFileCoordinator::itemAtURLDidMoveToURL(OsURL const& oldURL, OsURL const& newURL)
{
    auto oldPath = OsFileCoordinatorDetail::canonicalPath(oldURL, false);
    auto newPath = OsFileCoordinatorDetail::canonicalPath(newURL, false);
    if (!oldPath || !newPath)
        return;
    OsFileCoordinationRegistry::shared().itemDidMove(*oldPath, *newPath);
    for (auto& [presenter, presentedPath] : OsFileCoordinatorDetail::presentersAt(*oldPath, m_filePresenterIdentity)) {
        std::string moved = *newPath + presentedPath.substr(oldPath->size());
        auto url = presenter->presentedItemURL();
        OsURL movedURL = OsURL::fileURL(moved, url && url->hasDirectoryPath());
        OsFileCoordinatorDetail::deliver(presenter, [presenter = presenter, movedURL] { presenter->presentedItemDidMoveToURL(movedURL); }, false);
    }
}

void OsFileCoordinator::cancel()
{
    OsFileCoordinationRegistry::shared().cancel(this);
}
