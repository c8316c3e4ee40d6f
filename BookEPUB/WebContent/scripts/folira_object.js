// The page object: how the engine's scripts post to native code, and the
// matched-rules function the cleanup and CFI scripts need. Installed in the
// engine's script world and, for books that look for it, in the page world,
// where no native handler listens.
(function () {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, 'Folira'))
    return;
var handlers = window.webkit && window.webkit.messageHandlers;
var page = {};
Object.defineProperty(window, 'Folira', { value: page, writable: false, enumerable: false, configurable: false });
page.version = '[[__version__]]';
page.paginate = function () { return -1; };
page.log = function () { };
page.postMessage = function (name, body) {
    var handler;
    try {
        handler = handlers && typeof name === 'string' ? handlers[name] : undefined;
    } catch (e) {
        handler = undefined;
    }
    if (!handler)
        return false;
    handler.postMessage(body === undefined ? null : body);
    return true;
};

if (typeof window.getMatchedCSSRules !== 'function') {
    page._getSheetRules = function (sheet) {
        var rules = [];
        var list;
        try {
            list = sheet.cssRules;
        } catch (e) {
            return rules;
        }
        if (!list)
            return rules;
        for (var i = 0; i < list.length; ++i)
            rules.push(list[i]);
        return rules;
    };
    window.getMatchedCSSRules = function (element) {
        var matched = [];
        if (!element || element.nodeType !== 1)
            return matched;
        var sheets = element.ownerDocument.styleSheets;
        for (var s = 0; s < sheets.length; ++s) {
            var sheet = sheets[s];
            if (sheet.disabled)
                continue;
            var media = sheet.media && sheet.media.mediaText;
            if (media && !window.matchMedia(media).matches)
                continue;
            page._getSheetRules(sheet).forEach(function (rule) {
                var selector = rule.selectorText;
                if (!selector || selector.charAt(0) === '@')
                    return;
                try {
                    if (element.matches(selector))
                        matched.push(rule);
                } catch (e) { }
            });
        }
        return matched;
    };
}
})();
