#pragma once

#include "OsObject.h"
#include "OsValue.h"
#include "PLHelper.h"
#include "OsURL.h"

#include <memory>
#include <string>

class PLAnnotationProvider;

// A reader plug-in: it says which books it opens and, asked for a book,
// hands out a helper that makes the book's view controller.
class PLPlugin : public OsObject {
public:
    // Whether the plug-in reads books at this URL.
    virtual bool canOpenURL(OsURL const&) const { return false; }
    // Plug-ins that keep annotations accept the shared annotation provider.
    virtual bool acceptsSharedAnnotationProvider() const { return false; }
    virtual void setSharedAnnotationProvider(std::shared_ptr<PLAnnotationProvider> const&) { }
    // The helper of one book file, none when the plug-in has nothing to say of it.
    virtual std::shared_ptr<PLHelper> helperForURL(OsURL const&, OsDictionary const& /*options*/) { return nullptr; }
};

// A plug-in for library assets (the kind the application registers).
class PLAssetPlugin : public PLPlugin { };
