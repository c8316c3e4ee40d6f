#pragma once

#include "OsColor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

enum class OsUserInterfaceStyle : int64_t;
class OsResponder;
class OsView;

// Appearance values of one class of views, in general or only inside
// containers of given classes. A view takes them when it moves into a
// window; a value set on the view itself wins over its class's.
class OsAppearanceProxy {
public:
    void setTintColor(std::optional<OsColor>);
    std::optional<OsColor> tintColor() const;
    // The interface style forced on matching views (unspecified: the
    // system's); none leaves their own as it is.
    void setOverrideUserInterfaceStyle(std::optional<OsUserInterfaceStyle>);
    std::optional<OsUserInterfaceStyle> overrideUserInterfaceStyle() const;

private:
    friend class OsAppearance;
    explicit OsAppearanceProxy(size_t rule) : m_rule(rule) { }
    size_t m_rule;
};

class OsAppearance {
public:
    // Matches a view (or, for containers, a view or view controller).
    using Matcher = std::function<bool(OsResponder const&)>;

    template<class View> static OsAppearanceProxy appearance()
    {
        return proxyFor(typeid(View), matcher<View>(), {});
    }
    // Inside a Container; with several, the first is the outermost and each
    // following one lies inside the one before it.
    template<class View, class... Containers> static OsAppearanceProxy appearanceWhenContainedInInstancesOfClasses()
    {
        return proxyFor(typeid(View), matcher<View>(), { { typeid(Containers), matcher<Containers>() }... });
    }

    // The values that apply to the view where it stands now, most specific
    // last; what moving into a window applies.
    static void applyToView(OsView&);
    // Forgets every value (tests).
    static void removeAll();

    struct Container {
        std::type_index type;
        Matcher matches;
    };

private:
    template<class T> static Matcher matcher()
    {
        return [](OsResponder const& responder) { return dynamic_cast<T const*>(&responder) != nullptr; };
    }
    static OsAppearanceProxy proxyFor(std::type_index, Matcher, std::vector<Container>);
};
