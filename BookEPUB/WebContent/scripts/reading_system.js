// The EPUB reading-system object that book scripts query.
(function () {
'use strict';
if (Object.prototype.hasOwnProperty.call(navigator, 'epubReadingSystem'))
    return;
var readingSystem = {};
Object.defineProperty(navigator, 'epubReadingSystem', { value: readingSystem, writable: false, enumerable: true, configurable: false });
readingSystem.name = 'Folira';
readingSystem.version = '[[__version__]]';
readingSystem.layoutStyle = '[[__layoutStyle__]]';
var touchEvents = '[[__touchEvents__]]' === 'true';
var mouseEvents = '[[__mouseEvents__]]' === 'true';
readingSystem.hasFeature = function (feature, version) {
    switch (feature) {
    case 'dom-manipulation':
    case 'keyboard-events':
    case 'spine-scripting':
    case 'embedded-web-content':
        return true;
    case 'layout-changes':
        return window.top !== window.self;
    case 'touch-events':
        return touchEvents;
    case 'mouse-events':
        return mouseEvents;
    default:
        return false;
    }
};
Object.freeze(readingSystem);
})();
