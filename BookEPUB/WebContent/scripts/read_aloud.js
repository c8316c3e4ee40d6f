// Read-aloud support: media-overlay highlighting, tap handlers on spoken
// elements, the program's read-aloud markup and the book's soundtrack.
(function () {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, '__folira_read_aloud'))
    return;
var readAloud = {};
Object.defineProperty(window, '__folira_read_aloud', { value: readAloud, writable: false, enumerable: false, configurable: false });

readAloud.kEPUBNameSpace = 'http://www.idpf.org/2007/ops';
readAloud.kFoliraNameSpace = 'http://www.kestrane.com/folira/html-extensions';
readAloud.kFoliraNameSpace2 = 'http://www.kestrane.com/folira/vocabulary-extensions';
readAloud._epubMediaOverlayClass = '-epub-media-overlay-active';
readAloud._CustomEvent = 'CustomEvent';
readAloud._CustomEventName = 'foliraMediaOverlayActive';
readAloud._MediaOverlayEnabledClass = 'media-overlay-enabled';
readAloud._MediaOverlayEnabledFoliraClass = '-folira-media-overlay-enabled';
readAloud._MediaOverlayEnabledEventName = 'foliraMediaOverlayEnabled';
readAloud.HandlerEvent = Object.freeze({ MediaSourceLoad: 'media_source_load', Click: 'click', Action: 'action', AudioEnded: 'audio-ended' });

readAloud._post = function (event, data) {
    return Folira.postMessage('readAloudHandler', { event: event, data: data });
};

readAloud.highlightElement = function (id, className) {
    var element = document.getElementById(id);
    if (!element)
        return;
    if (className)
        element.classList.add(className);
    element.classList.add(readAloud._epubMediaOverlayClass);
    element.dispatchEvent(new CustomEvent(readAloud._CustomEventName, { bubbles: true, cancelable: false, detail: true }));
};

readAloud.removeHighlightElement = function (id, className) {
    var element = document.getElementById(id);
    if (!element)
        return;
    if (className)
        element.classList.remove(className);
    element.classList.remove(readAloud._epubMediaOverlayClass);
    element.dispatchEvent(new CustomEvent(readAloud._CustomEventName, { bubbles: true, cancelable: false, detail: false }));
};

var tapHandlers = new WeakMap();
readAloud.installTapHandlerElementIDAndHREF = function (id, href) {
    var element = document.getElementById(id);
    if (!element)
        return;
    readAloud.removeTapHandlerElementID(id);
    var handler = function () { readAloud._post(readAloud.HandlerEvent.Click, { id: String(id), href: String(href) }); };
    tapHandlers.set(element, handler);
    element.addEventListener('click', handler, false);
};

readAloud.removeTapHandlerElementID = function (id) {
    var element = document.getElementById(id);
    if (!element || !tapHandlers.has(element))
        return;
    element.removeEventListener('click', tapHandlers.get(element), false);
    tapHandlers.delete(element);
};

function mediaOverlayClasses(add) {
    var root = document.documentElement;
    [readAloud._MediaOverlayEnabledClass, readAloud._MediaOverlayEnabledFoliraClass].forEach(function (name) {
        if (add)
            root.classList.add(name);
        else
            root.classList.remove(name);
    });
    document.dispatchEvent(new CustomEvent(readAloud._MediaOverlayEnabledEventName, { detail: add }));
}
readAloud.addMediaOverlayClassToDocument = function () { mediaOverlayClasses(true); };
readAloud.removeMediaOverlayClassFromDocument = function () { mediaOverlayClasses(false); };

function readAloudAttribute(element, name) {
    return element.getAttributeNS(readAloud.kFoliraNameSpace, name) || element.getAttributeNS(readAloud.kFoliraNameSpace2, name) || '';
}

readAloud._installActionHandlers = function () {
    // The selector engine finds the attribute in any namespace; walking
    // every element's attribute list cost more than the rest of the load.
    var all;
    try {
        all = document.querySelectorAll('[*|readaloud]');
    } catch (e) {
        return;
    }
    for (var i = 0; i < all.length; ++i) {
        var element = all[i];
        var action = readAloudAttribute(element, 'readaloud');
        if (!action)
            continue;
        var turnStyle = readAloudAttribute(element, 'readaloud-turn-style');
        (function (element, action, turnStyle) {
            var handler = function () { readAloud._post(readAloud.HandlerEvent.Action, { action: action, auto_turn: turnStyle }); };
            tapHandlers.set(element, handler);
            element.addEventListener('click', handler, false);
        })(element, action, turnStyle);
    }
};

readAloud._extractSoundtrack = function () {
    var audios = document.getElementsByTagName('audio');
    for (var i = 0; i < audios.length; ++i) {
        var type = audios[i].getAttributeNS(readAloud.kEPUBNameSpace, 'type') || '';
        if (type.indexOf('folira:soundtrack') >= 0) {
            var audio = audios[i];
            var source = audio.getAttribute('src');
            audio.parentNode.removeChild(audio);
            return source;
        }
    }
    return null;
};

readAloud.didFinishDocumentLoad = function () {
    readAloud._installActionHandlers();
    var soundtrack = readAloud._extractSoundtrack();
    if (soundtrack)
        readAloud._post(readAloud.HandlerEvent.MediaSourceLoad, { media_source: soundtrack });
    return soundtrack;
};

document.addEventListener('DOMContentLoaded', readAloud.didFinishDocumentLoad, false);

// The book's own framework signals audio ends with an event (its page has no
// handlers); only a text source is passed on.
document.addEventListener('folira-audio-ended', function (event) {
    if (typeof event.detail === 'string')
        readAloud._post(readAloud.HandlerEvent.AudioEnded, { media_source: event.detail });
}, false);
})();
