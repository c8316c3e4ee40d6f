#include "BookReaderIntents.h"

namespace {
class IntentThemeIDProvider : public OsObject, public HXIntaroThemeIDProvider {
public:
    explicit IntentThemeIDProvider(std::optional<std::string> themeID) : m_themeID(std::move(themeID)) { }
    std::optional<std::string> intaroThemeID() const override { return m_themeID; }

private:
    std::optional<std::string> m_themeID;
};
}

std::string BookReaderChangePageNavigationIntent::action() const
{
    switch (operation) {
    case Operation::enable: return "folira_enableContinuousScroll:";
    case Operation::disable: return "folira_disableContinuousScroll:";
    case Operation::toggle: return "folira_toggleContinuousScroll:";
    }
    return {};
}

std::optional<std::string> BookReaderChangeThemeIntent::actionSelector() const
{
    switch (operation) {
    case Operation::enable: return std::string("folira_enableTheme:");
    case Operation::disable: return std::string("folira_disableTheme:");
    case Operation::toggle: return std::string("folira_toggleTheme:");
    }
    return std::nullopt;
}

std::shared_ptr<OsObject> BookReaderChangeThemeIntent::themeIDProvider() const
{
    return std::make_shared<IntentThemeIDProvider>(themeID);
}
