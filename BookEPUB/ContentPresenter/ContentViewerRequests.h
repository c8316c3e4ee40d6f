#pragma once

#include "OsURL.h"

#include <functional>
#include <memory>

class OsAlertController;

// The requests a footnote or expanded-content viewer hands on to the reader.
class ContentViewerRequestHandling {
public:
    virtual ~ContentViewerRequestHandling() = default;
    virtual void presentAlertController(std::shared_ptr<OsAlertController> const&, std::function<void()> completion) = 0;
    virtual void handleTableOfContentsRequest(OsURL const&) = 0;
    virtual bool handleInternalLoadRequest(OsURL const&) = 0;
    virtual void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) = 0;
    virtual void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) = 0;
};

// Passes a viewer's request on to a handler that may have gone. Without one
// every request still gets its safe answer: completions are answered, links
// refused.
struct ContentViewerRequestForwarding {
    static void presentAlertController(ContentViewerRequestHandling*, std::shared_ptr<OsAlertController> const&, std::function<void()> completion);
    static void handleTableOfContentsRequest(ContentViewerRequestHandling*, OsURL const&);
    static bool handleInternalLoadRequest(ContentViewerRequestHandling*, OsURL const&);
    static void handleExternalLoadRequest(ContentViewerRequestHandling*, OsURL const&, bool likelyUserInitiated);
    static void handleUserRequestForFrameToLoadExternalURL(ContentViewerRequestHandling*, OsURL const&, std::function<void(bool)> completion);
};
