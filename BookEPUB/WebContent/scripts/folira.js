// The program's widget framework for books written for it: taps, deferred
// events, media, draggables, stamps and toggles. Books that carry an older
// copy of this file are served this one instead.
(function () {
'use strict';

var Folira = window.Folira || {};
if (!window.Folira) {
    try { window.Folira = Folira; } catch (e) { }
}

var readingSystem = navigator.epubReadingSystem;
var supportsTouches = !!(readingSystem && readingSystem.hasFeature && readingSystem.hasFeature('touch-events'));

Folira.VERSION = '1.3';
Folira.SUPPORTS_TOUCHES = supportsTouches;
Folira.START_EVENT = supportsTouches ? 'touchstart' : 'mousedown';
Folira.MOVE_EVENT = supportsTouches ? 'touchmove' : 'mousemove';
Folira.END_EVENT = supportsTouches ? 'touchend' : 'mouseup';
Folira.CANCEL_EVENT = 'touchcancel';
Folira.AUDIO_END_EVENT = 'ended';
Folira.TOGGLEABLE_CSS_SELECTOR = '.folira-toggleable';
Folira.DEFERRED_EVENT_CSS_SELECTOR = '.folira-deferred-event';
Folira.STAMPABLE_CSS_SELECTOR = '.folira-stampable';
Folira.MEDIA_BASE_CSS_SELECTOR = '.folira-media';
Folira.MEDIA_AUDIO_SOURCE_ATTRIBUTE = 'data-folira-audio-src';
Folira.MEDIA_AUDIO_RESET_ATTRIBUTE = 'data-folira-audio-reset-on-play';
Folira.MEDIA_PLAYING_CSS_CLASS = 'folira-media-playing';
Folira.MEDIA_PAUSE_READ_ALOUD_ATTRIBUTE = 'data-folira-pause-readaloud';
Folira.DRAGGABLE_CSS_SELECTOR = '.folira-draggable';
Folira.ELEMENT_DRAGGING_CLASS = 'folira-element-is-dragging';
Folira.DARK_THEME_CUSTOM_TEXT_COLOR_CLASS = 'folira-dark-theme-use-custom-text-color';

// The read-aloud extensions namespace (the same value book markup uses).
var kFoliraReadAloudNameSpace = 'http://www.kestrane.com/folira/html-extensions';

Folira.Utils = {
    t: function (x, y) { return Folira.Utils.t3d(x, y, 0); },
    t3d: function (x, y, z) { return 'translate3d(' + x + 'px, ' + y + 'px, ' + z + 'px)'; },
    r3d: function (x, y, z, angle) { return 'rotate3d(' + x + ', ' + y + ', ' + z + ', ' + angle + 'rad)'; },
    px: function (value) { return value + 'px'; },
    eventCanonicalX: function (event) { return supportsTouches ? event.changedTouches[0].pageX : event.clientX; },
    eventCanonicalY: function (event) { return supportsTouches ? event.changedTouches[0].pageY : event.clientY; }
};

Element.prototype.hasClassName = function (name) { return this.classList.contains(name); };
Element.prototype.addClassName = function (name) {
    if (this.classList.contains(name))
        return false;
    this.classList.add(name);
    return true;
};
Element.prototype.removeClassName = function (name) {
    if (!this.classList.contains(name))
        return false;
    this.classList.remove(name);
    return true;
};
Element.prototype.toggleClassName = function (name, condition) {
    if (condition === undefined)
        condition = !this.classList.contains(name);
    return condition ? this.addClassName(name) : this.removeClassName(name);
};

function reversed(list) { return Array.prototype.slice.call(list).reverse(); }

// A tap: start and end within TAP_THRESHOLD of each other.
function onTap(element, action) {
    element.addEventListener(Folira.START_EVENT, function (start) {
        var x = Folira.Utils.eventCanonicalX(start);
        var y = Folira.Utils.eventCanonicalY(start);
        var end = function (event) {
            window.removeEventListener(Folira.END_EVENT, end, false);
            if (Math.abs(Folira.Utils.eventCanonicalX(event) - x) < Folira.TAP_THRESHOLD
                && Math.abs(Folira.Utils.eventCanonicalY(event) - y) < Folira.TAP_THRESHOLD) {
                event.preventDefault();
                action(event);
            }
        };
        window.addEventListener(Folira.END_EVENT, end, false);
    }, false);
}

function DeferredEventController() {
    Array.prototype.forEach.call(document.querySelectorAll(Folira.DEFERRED_EVENT_CSS_SELECTOR), function (element) {
        var delay = parseInt(element.getAttribute('data-deferred-event-delay'), 10);
        setTimeout(function () { element.addClassName(Folira.ACTIVE_CSS_CLASS); }, isNaN(delay) ? Folira.DEFERRED_EVENT_DELAY : delay);
    });
}

function flagAttribute(element, name) {
    return element.hasAttribute(name) && element.getAttribute(name) !== 'false';
}

function AudioController(element) {
    var source = element.getAttribute(Folira.MEDIA_AUDIO_SOURCE_ATTRIBUTE);
    var resetOnPlay = flagAttribute(element, Folira.MEDIA_AUDIO_RESET_ATTRIBUTE);
    var pauseReadAloud = flagAttribute(element, Folira.MEDIA_PAUSE_READ_ALOUD_ATTRIBUTE);
    var audio = null;
    var playing = false;
    onTap(element, function () {
        if (!audio) {
            audio = document.createElement('audio');
            audio.src = source;
            if (resetOnPlay) {
                audio.addEventListener(Folira.AUDIO_END_EVENT, function () {
                    // Read-aloud resumes through the engine, which listens in
                    // its own script world; the book's page posts nowhere.
                    document.dispatchEvent(new CustomEvent('folira-audio-ended', { detail: String(source) }));
                }, false);
            }
            if (pauseReadAloud)
                audio.setAttributeNS(kFoliraReadAloudNameSpace, 'pause-readaloud', true);
            document.documentElement.appendChild(audio);
        }
        if (playing) {
            document.body.removeClassName(Folira.MEDIA_PLAYING_CSS_CLASS);
            audio.pause();
        } else {
            document.body.addClassName(Folira.MEDIA_PLAYING_CSS_CLASS);
            if (resetOnPlay && audio.currentTime !== 0)
                audio.currentTime = 0;
            audio.play();
        }
        playing = !playing;
    });
}

function MediaController() {
    ['video', 'audio'].forEach(function (type) {
        reversed(document.querySelectorAll(Folira.MEDIA_BASE_CSS_SELECTOR + '-' + type)).forEach(function (element) {
            new AudioController(element);
        });
    });
}

function DraggableController(element) {
    var page = document.querySelector(Folira.PAGE_CSS_SELECTOR);
    var style = window.getComputedStyle(page);
    var bounds = { width: parseInt(style.width, 10), height: parseInt(style.height, 10) };
    var offset = { x: 0, y: 0 };
    var start = { x: 0, y: 0 };
    element.style.cursor = 'pointer';
    var axis = function (value, bound, begin) {
        if (value < 0)
            return -begin;
        if (value > bound)
            return bound - begin;
        return value - begin;
    };
    var move = function (event) {
        event.preventDefault();
        offset.x = axis(Folira.Utils.eventCanonicalX(event), bounds.width, start.x);
        offset.y = axis(Folira.Utils.eventCanonicalY(event), bounds.height, start.y);
        element.style.transform = Folira.Utils.t3d(offset.x, offset.y, 0);
    };
    var end = function (event) {
        event.preventDefault();
        document.body.removeClassName(Folira.ELEMENT_DRAGGING_CLASS);
        window.removeEventListener(Folira.MOVE_EVENT, move, true);
        window.removeEventListener(Folira.END_EVENT, end, true);
    };
    element.addEventListener(Folira.START_EVENT, function (event) {
        event.preventDefault();
        document.body.addClassName(Folira.ELEMENT_DRAGGING_CLASS);
        start.x = Folira.Utils.eventCanonicalX(event) - offset.x;
        start.y = Folira.Utils.eventCanonicalY(event) - offset.y;
        window.addEventListener(Folira.MOVE_EVENT, move, true);
        window.addEventListener(Folira.END_EVENT, end, true);
    }, false);
}

function DraggablesController() {
    reversed(document.querySelectorAll(Folira.DRAGGABLE_CSS_SELECTOR)).forEach(function (element) { new DraggableController(element); });
}

function StampablesController() {
    reversed(document.querySelectorAll(Folira.STAMPABLE_CSS_SELECTOR)).forEach(function (element) {
        var area = element.querySelector('svg path');
        area.style.cursor = 'pointer';
        area.addEventListener(Folira.START_EVENT, function (event) {
            event.preventDefault();
            var stamp = document.createElement('div');
            stamp.className = Folira.STAMPED_ELEMENT_CSS_CLASS;
            stamp.style.left = Folira.Utils.px(Folira.Utils.eventCanonicalX(event));
            stamp.style.top = Folira.Utils.px(Folira.Utils.eventCanonicalY(event));
            element.appendChild(stamp);
        }, false);
    });
}

function ToggleablesController() {
    Array.prototype.forEach.call(document.querySelectorAll(Folira.TOGGLEABLE_CSS_SELECTOR), function (element) {
        element.style.cursor = 'pointer';
        onTap(element, function () {
            element.toggleClassName(element.getAttribute('data-toggled-class-name') || Folira.ACTIVE_CSS_CLASS);
        });
    });
}

function FoliraBaseController() {
    Folira.ACTIVE_CSS_CLASS = 'active';
    Folira.CSS_CLASS_ON_LOAD = 'build-in';
    Folira.DEFERRED_EVENT_DELAY = 1000;
    Folira.BUILD_IN_EVENT_DELAY = 1000;
    Folira.TAP_THRESHOLD = 10;
    Folira.PAGE_CSS_SELECTOR = '.page';
    Folira.STAMPED_ELEMENT_CSS_CLASS = 'stamp';
    this.deferredEvents = new DeferredEventController();
    this.draggables = new DraggablesController();
    this.media = new MediaController();
    this.stampables = new StampablesController();
    this.toggleables = new ToggleablesController();
    setTimeout(function () { document.body.addClassName(Folira.CSS_CLASS_ON_LOAD); }, Folira.BUILD_IN_EVENT_DELAY);
}

Folira.FoliraBaseController = FoliraBaseController;
document.addEventListener('DOMContentLoaded', function () { window.FoliraController = new FoliraBaseController(); }, false);
})();
