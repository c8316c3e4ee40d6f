#include "BookThemeDatabaseProviding.h"

#include "BEStyleManaging.h"
#include "BookTheme.h"
#include "BookThemeError.h"
#include "LuminanceAnalyzing.h"
#include "OsDispatch.h"

void BookThemeDatabaseProviding::fetchMutableTheme(std::string const& identifier, bool preferOverride,
    std::shared_ptr<BEStyleManaging const> const& styleManager, std::string const& language,
    std::function<void(std::shared_ptr<BookThemeMutableEntity>)> completion) const
{
    fetchTheme(identifier, [preferOverride, styleManager, language, completion = std::move(completion)](OsResult<std::shared_ptr<BookTheme>> result) {
        if (!result || !*result)
            return completion(nullptr);
        auto theme = *result;
        if (preferOverride) {
            if (auto override = theme->override())
                theme = override;
        }
        completion(theme->mutableEntity(BookTheme::FontFamilyInfo::info(styleManager.get(), language)));
    });
}

std::optional<BookThemeEntity> BookThemeDatabaseProviding::fetchThemeEntity(std::string const& identifier,
    std::shared_ptr<BEStyleManaging const> const& styleManager, std::string const& language,
    std::shared_ptr<LuminanceAnalyzing const> const& luminanceAnalyzer) const
{
    auto theme = fetchTheme(identifier);
    if (!theme)
        return std::nullopt;
    if (auto override = theme->override())
        theme = override;
    auto record = theme->mutableEntity(BookTheme::FontFamilyInfo::info(styleManager.get(), language));
    if (!record)
        return std::nullopt;
    return BookThemeEntity(record, *luminanceAnalyzer);
}

void BookThemeDatabaseProviding::fetchThemeEntity(std::string const& identifier, bool preferOverride,
    std::shared_ptr<BEStyleManaging const> const& styleManager, std::string const& language,
    std::shared_ptr<LuminanceAnalyzing const> const& luminanceAnalyzer,
    std::function<void(std::optional<BookThemeEntity>)> completion) const
{
    fetchMutableTheme(identifier, preferOverride, styleManager, language,
        [luminanceAnalyzer, completion = std::move(completion)](std::shared_ptr<BookThemeMutableEntity> record) {
            if (!record)
                return completion(std::nullopt);
            completion(BookThemeEntity(record, *luminanceAnalyzer));
        });
}

void BookThemeDatabaseManaging::createOrUpdate(std::shared_ptr<BookThemeMutableEntity> const& theme,
    std::shared_ptr<BEStyleManaging const> const& styleManager, std::string const& language,
    std::function<void(OsResult<std::shared_ptr<BookThemeMutableEntity>>)> completion)
{
    std::optional<std::string> parentIdentifier;
    if (theme->parent())
        parentIdentifier = theme->parent()->identifier();
    createOrUpdate(theme->identifier(), parentIdentifier,
        [theme](BookTheme& stored) { stored.update(*theme, true, true, std::nullopt); },
        [styleManager, language, completion = std::move(completion)](OsResult<std::shared_ptr<BookTheme>> result) {
            if (!completion)
                return;
            if (!result)
                return completion(result.error());
            auto record = (*result)->mutableEntity(BookTheme::FontFamilyInfo::info(styleManager.get(), language));
            if (!record)
                return completion(BookThemeError::failedToCreate());
            completion(record);
        });
}

void BookThemeDatabaseManaging::saveOverride(std::shared_ptr<BookThemeMutableEntity> const& theme,
    std::shared_ptr<BEStyleManaging const> const& styleManager, std::string const& language,
    std::function<void(OsResult<std::shared_ptr<BookThemeMutableEntity>>)> completion)
{
    std::string identifier;
    std::shared_ptr<BookThemeMutableEntity> parent;
    if (!theme->parent()) {
        identifier = theme->identifier() + "_override";
        parent = theme;
    } else {
        identifier = theme->identifier();
        parent = theme->parent();
    }
    auto values = theme->values();
    values.identifier = identifier;
    values.parent = parent;
    auto override = BookThemeMutableEntity::create(std::move(values));
    // The effective font goes into the record under its language, also when
    // the theme used the language's fallback.
    override->setFontFamily(theme->fontFamily());

    // The store completes on its working queue; the caller hears on the main queue.
    createOrUpdate(override, styleManager, language, [completion = std::move(completion)](OsResult<std::shared_ptr<BookThemeMutableEntity>> result) {
        OsDispatchQueue::main()->async([completion, result = std::move(result)] {
            if (completion)
                completion(result);
        });
    });
}
