// Holds back frames that would show external content until the reader
// approves it: their src becomes the placeholder page until then.
(function () {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, '__folira_external_iframe'))
    return;
var external = {};
Object.defineProperty(window, '__folira_external_iframe', { value: external, writable: false, enumerable: false, configurable: false });
external.blockedLinkSet = {};
external.blockedFrameMap = {};
external.contentBlockerUrl = null;
var blockingEnded = false;

function frameWithSource(url) {
    return Array.prototype.filter.call(document.getElementsByTagName('iframe'), function (frame) {
        return frame.getAttribute('src') === url;
    });
}

external.addBlockedLink = function (url) {
    if (blockingEnded || typeof url !== 'string')
        return;
    if (url.charAt(url.length - 1) === '/')
        url = url.substring(0, url.length - 1);
    external.blockedLinkSet[url] = true;
    if (!external.contentBlockerUrl)
        return;
    frameWithSource(url).forEach(function (frame) {
        (external.blockedFrameMap[url] = external.blockedFrameMap[url] || []).push(frame);
        frame.setAttribute('src', external.contentBlockerUrl);
    });
};

external.refreshWithoutBlocker = function () {
    Object.keys(external.blockedFrameMap).forEach(function (url) {
        external.blockedFrameMap[url].forEach(function (frame) { frame.setAttribute('src', url); });
    });
    external.blockedLinkSet = {};
    external.blockedFrameMap = {};
    blockingEnded = true;
};
})();
