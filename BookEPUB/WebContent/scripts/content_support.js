// Content support: images and style-sheet images on the right book scheme as
// the reader scrolls, page-break properties stripped, taps on images, tables
// and note references turned into requests for expanded views and pop-ups,
// the reading theme, and reports of selection and visible CFIs.
(function (mode, configuration, imageMimeTypes) {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, '__folira_content_support'))
    return;
var support = {};
Object.defineProperty(window, '__folira_content_support', { value: support, writable: false, enumerable: false, configurable: false });

support.ContentSupportMode = Object.freeze({ Unknown: 0, Paginated: 1, HorizontalScroll: 2, VerticalScroll: 3, FixedLayout: 4 });
support._supportedImageMimeTypes = new Set(Array.isArray(imageMimeTypes) ? imageMimeTypes : []);
support._contentSupportMode = Number(mode) || 0;
support.configuration = {};
support.viewportBounds = null;

function isFixed() { return support._contentSupportMode === support.ContentSupportMode.FixedLayout; }
function cfiUtilities() { return window.__folira_cfi_utilities; }
function layoutInfo() { return window.__folira_content_layout_info; }

function debounce(fn, wait) {
    var timer = null;
    return function () {
        var args = arguments;
        if (timer)
            clearTimeout(timer);
        timer = setTimeout(function () {
            timer = null;
            fn.apply(null, args);
        }, wait);
    };
}

support.updateConfiguration = function (value) {
    var parsed = value;
    if (typeof value === 'string') {
        try {
            parsed = JSON.parse(value);
        } catch (e) {
            parsed = {};
        }
    }
    support.configuration = parsed && typeof parsed === 'object' ? parsed : {};
};

// --- viewport and schemes --------------------------------------------------------

support._computeViewportBounds = function () {
    var w = window.innerWidth;
    var h = window.innerHeight;
    var m = support.ContentSupportMode;
    if (support._contentSupportMode === m.VerticalScroll) {
        support.viewportBounds = { left: 0, right: w, top: -h, bottom: 3 * h };
    } else if (support._contentSupportMode === m.Paginated || support._contentSupportMode === m.HorizontalScroll) {
        var c = w <= h ? 1 : 3;
        support.viewportBounds = { left: -c * w, right: w + 2 * c * w, top: 0, bottom: h };
    } else {
        support.viewportBounds = { left: 0, right: w, top: 0, bottom: h };
    }
    return support.viewportBounds;
};

support._intersectsViewport = function (element) {
    var bounds = support.viewportBounds || support._computeViewportBounds();
    var r = element.getBoundingClientRect();
    return !(r.bottom < bounds.top || r.top > bounds.bottom || r.right < bounds.left || r.left > bounds.right);
};

support._changeProtocolForURL = function (value, leave, take) {
    if (!value)
        return value;
    var url;
    try {
        url = new URL(value, document.URL);
    } catch (e) {
        return value;
    }
    if (url.protocol === leave && url.protocol !== take)
        return take + url.href.substring(leave.length);
    return url.href;
};

function switched(value, visible) {
    return visible ? support._changeProtocolForURL(value, 'folira:', 'foliraimg:') : support._changeProtocolForURL(value, 'foliraimg:', 'folira:');
}

function switchAttribute(element, name, visible) {
    var value = element.getAttribute(name);
    if (!value)
        return;
    var next = switched(value, visible);
    if (next !== value)
        element.setAttribute(name, next);
}

function switchSrcset(element, visible) {
    var srcset = element.getAttribute('srcset');
    if (!srcset)
        return;
    var rebuilt = srcset.split(',').map(function (candidate) {
        var parts = candidate.trim().split(/\s+/);
        if (parts[0])
            parts[0] = switched(parts[0], visible);
        return parts.join(' ');
    }).join(', ');
    if (rebuilt !== srcset)
        element.setAttribute('srcset', rebuilt);
}

support.isDocumentURLOnPassthroughProtocol = function () { return document.URL.indexOf('foliraimg:') === 0; };

support._updateImageVisibility = function () {
    if (isFixed() || support.isDocumentURLOnPassthroughProtocol())
        return;
    var each = function (selector, fn) { Array.prototype.forEach.call(document.querySelectorAll(selector), fn); };
    each('img[srcset]', function (img) { switchSrcset(img, support._intersectsViewport(img)); });
    each('img[src]', function (img) { switchAttribute(img, 'src', support._intersectsViewport(img)); });
    each('picture > source[srcset]', function (source) { switchSrcset(source, support._intersectsViewport(source.parentNode)); });
    each('svg, svg image, svg feImage', function (element) {
        var visible = element.localName === 'feImage' || support._intersectsViewport(element);
        switchAttribute(element, 'href', visible);
        var xlink = element.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
        if (xlink) {
            var next = switched(xlink, visible);
            if (next !== xlink)
                element.setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', next);
        }
    });
    each('video[poster]', function (video) { switchAttribute(video, 'poster', support._intersectsViewport(video)); });
    each('object[type]', function (object) {
        if (support._supportedImageMimeTypes.has(object.getAttribute('type').toLowerCase()))
            switchAttribute(object, 'data', support._intersectsViewport(object));
    });
    each('embed[type]', function (embed) {
        if (support._supportedImageMimeTypes.has(embed.getAttribute('type').toLowerCase()))
            switchAttribute(embed, 'src', support._intersectsViewport(embed));
    });
};

// --- style rewriting -------------------------------------------------------------

var urlPattern = /url\(\s*(['"]?)([^'")]*)\1\s*\)/g;
var documentWithoutFragment = function () { return document.URL.split('#')[0]; };

function rewriteValue(value) {
    if (!value || value.indexOf('url(') < 0)
        return null;
    var changed = false;
    var rewritten = value.replace(urlPattern, function (whole, quote, url) {
        var absolute;
        try {
            absolute = new URL(url, document.URL).href;
        } catch (e) {
            return whole;
        }
        if (absolute.split('#')[0] === documentWithoutFragment())
            return whole;
        var next = support._changeProtocolForURL(absolute, 'folira:', 'foliraimg:');
        if (next === url)
            return whole;
        changed = true;
        return 'url(' + JSON.stringify(next) + ')';
    });
    return changed ? rewritten : null;
}

support._rewriteDeclaration = function (style, selector, ownerNode) {
    var notes = {};
    var names = [];
    for (var i = 0; i < style.length; ++i)
        names.push(style[i]);
    names.forEach(function (name) {
        var value = style.getPropertyValue(name);
        var rewritten = rewriteValue(value);
        if (rewritten !== null)
            style.setProperty(name, rewritten, style.getPropertyPriority(name));
        notes[name] = rewritten !== null ? rewritten : value;
    });
    // The engine keeps page-break properties under their newer break-* names,
    // so the legacy names are asked for directly as well.
    names.concat(['page-break-before', 'page-break-after', 'page-break-inside']).forEach(function (name) {
        if (name.indexOf('page-break-') === 0 && style.getPropertyValue(name))
            style.removeProperty(name);
    });
    var writingMode = notes['writing-mode'] || notes['-webkit-writing-mode'] || notes['-epub-writing-mode'];
    if (selector && writingMode && notes.display === 'inline-block') {
        var vertical = writingMode.indexOf('vertical-') === 0 && /%$/.test(notes.height || '');
        var horizontal = writingMode.indexOf('horizontal-') === 0 && /%$/.test(notes.width || '');
        if (vertical || horizontal) {
            var doc = ownerNode ? (ownerNode.ownerDocument || document) : document;
            try {
                Array.prototype.forEach.call(doc.querySelectorAll(selector), function (element) {
                    element.setAttribute('__folira_centering_hack', writingMode);
                });
            } catch (e) { }
        }
    }
};

function rewriteRules(rules, ownerNode) {
    Array.prototype.forEach.call(rules || [], function (rule) {
        switch (rule.type) {
        case CSSRule.STYLE_RULE:
        case CSSRule.PAGE_RULE:
            support._rewriteDeclaration(rule.style, rule.selectorText, ownerNode);
            break;
        case CSSRule.KEYFRAME_RULE:
            support._rewriteDeclaration(rule.style, null, ownerNode);
            break;
        case CSSRule.IMPORT_RULE:
            if (rule.styleSheet)
                rewriteSheet(rule.styleSheet);
            break;
        case CSSRule.KEYFRAMES_RULE:
        case CSSRule.MEDIA_RULE:
        case CSSRule.SUPPORTS_RULE:
            rewriteRules(rule.cssRules, ownerNode);
            break;
        }
    });
}

function rewriteSheet(sheet) {
    var rules;
    try {
        rules = sheet.cssRules;
    } catch (e) {
        return;
    }
    rewriteRules(rules, sheet.ownerNode);
}

support._rewriteCSSInDocument = function () {
    if (isFixed() || support.isDocumentURLOnPassthroughProtocol())
        return;
    Array.prototype.forEach.call(document.styleSheets, function (sheet) {
        if (!sheet.type || sheet.type === 'text/css')
            rewriteSheet(sheet);
    });
    Array.prototype.forEach.call(document.querySelectorAll('style'), function (style) {
        if (style.sheet)
            rewriteSheet(style.sheet);
    });
    Array.prototype.forEach.call(document.querySelectorAll('[style]'), function (element) {
        support._rewriteDeclaration(element.style, null, element);
    });
};

// --- expanded images and tables, notes -------------------------------------------------

function hasAncestorLink(node) {
    for (var current = node; current; current = current.parentNode) {
        if (current.nodeType === 1 && current.localName === 'a')
            return true;
    }
    return false;
}

function altText(element) {
    var queue = [element];
    while (queue.length) {
        var node = queue.shift();
        var alt = node.getAttribute && node.getAttribute('alt');
        if (alt && alt.trim())
            return alt.trim();
        Array.prototype.forEach.call(node.children || [], function (child) { queue.push(child); });
    }
    return null;
}

function documentURLForExpansion() { return document.URL.replace(/^folira:/, 'foliraimg:'); }

function tapEvent() { return support.configuration.singleTapEnabled ? 'click' : 'dblclick'; }

function framesForElement(element) {
    var info = layoutInfo();
    return info ? info._framesForElement(element, window.scrollX, window.scrollY) : [];
}

support._setupImagePreview = function () {
    Array.prototype.forEach.call(document.querySelectorAll('img, svg image'), function (image) {
        if (hasAncestorLink(image))
            return;
        image.addEventListener(tapEvent(), function (event) {
            var src = image.getAttribute('src') || image.getAttributeNS('http://www.w3.org/1999/xlink', 'href');
            if (!src)
                return;
            var body = { src: new URL(src, window.location.href).href, title: altText(image),
                location: cfiUtilities() ? cfiUtilities().cfiForElement(image) : null, rects: framesForElement(image) };
            var usdz = image.getAttribute('data-tabulo-usdz-src');
            if (usdz) {
                body.usdzSource = usdz;
                body.documentURL = documentURLForExpansion();
            }
            event.stopPropagation();
            Folira.postMessage('expandContent', body);
        }, false);
    });
};

support._setupTablePreview = function () {
    Array.prototype.forEach.call(document.querySelectorAll('table tr'), function (row) {
        if (row.querySelector('a[href]') || hasAncestorLink(row))
            return;
        row.addEventListener(tapEvent(), function (event) {
            var table = event.target.closest ? event.target.closest('table') : null;
            if (!table || hasAncestorLink(table))
                return;
            var location = cfiUtilities() ? cfiUtilities().cfiForElement(table, true) : null;
            var html = cfiUtilities() && location ? cfiUtilities().styledHTMLForCFI(cfiUtilities().cfiForElement(table), '', function (copy) {
                Array.prototype.forEach.call(copy.querySelectorAll('table[__folira_zoom]'), function (zoomed) {
                    zoomed.style.removeProperty('zoom');
                    zoomed.removeAttribute('__folira_zoom');
                });
            }) : table.outerHTML;
            var rect = table.getBoundingClientRect();
            event.stopPropagation();
            Folira.postMessage('expandContent', { location: location, html: html, documentURL: documentURLForExpansion(),
                contentType: document.contentType, title: table.getAttribute('alt') || '  ', size: [rect.width, rect.height],
                zoomScale: table.style.zoom || '', rects: framesForElement(table) });
        }, false);
    });
};

function isNoteReference(link) {
    var type = link.getAttributeNS('http://www.idpf.org/2007/ops', 'type') || link.getAttribute('epub:type') || '';
    return type.toLowerCase() === 'noteref';
}

function postAside(link, note) {
    if (!note || !note.innerHTML)
        return;
    var rect = link.getBoundingClientRect();
    Folira.postMessage('showAside', { location: cfiUtilities() ? cfiUtilities().cfiForElement(link) : null, html: note.innerHTML,
        documentURL: documentURLForExpansion(), contentType: document.contentType, title: link.textContent,
        rect: { top: rect.top + window.pageYOffset, left: rect.left + window.pageXOffset, width: rect.width, height: rect.height } });
}

support._hookAsideLinks = function () {
    Array.prototype.forEach.call(document.getElementsByTagName('a'), function (link) {
        if (!isNoteReference(link))
            return;
        var href = link.getAttribute('href') || '';
        if (!/__folira_ignore_load$/.test(href))
            link.setAttribute('href', href + '__folira_ignore_load');
        link.addEventListener('click', function (event) {
            var anchor = event.target.closest ? event.target.closest('a') : link;
            var url = new URL(anchor.getAttribute('href'), document.URL);
            var fragment = url.hash.replace(/^#/, '').replace(/__folira_ignore_load$/, '');
            event.stopPropagation();
            var base = url.href.split('#')[0];
            if (base === document.URL.split('#')[0]) {
                postAside(anchor, document.getElementById(decodeURIComponent(fragment)));
                return;
            }
            var request = new XMLHttpRequest();
            request.open('GET', base, true);
            request.onload = function () {
                var xml = request.responseXML;
                if (!xml)
                    return;
                postAside(anchor, fragment ? xml.getElementById(decodeURIComponent(fragment)) : xml.documentElement);
            };
            request.send();
        }, true);
    });
};

// --- theme and attributes ----------------------------------------------------------------

support.setDocumentTheme = function (theme, level) {
    var root = document.documentElement;
    root.setAttribute('__folira_internal_theme', String(theme));
    root.setAttribute('__folira_internal_level', String(level));
    support.setDocumentThemeForFrames(theme, level);
};

support.setDocumentThemeForFrames = function (theme, level) {
    if (level === undefined)
        level = '0';
    Array.prototype.forEach.call(document.getElementsByTagName('iframe'), function (frame) {
        if (frame.contentWindow)
            frame.contentWindow.postMessage({ theme: 'iframe-' + theme, level: level }, '*');
    });
};

support.setDocumentAttributes = function (json) {
    var attributes;
    try {
        attributes = typeof json === 'string' ? JSON.parse(json) : json;
    } catch (e) {
        return;
    }
    Object.keys(attributes || {}).forEach(function (name) {
        try {
            document.documentElement.setAttribute(name, String(attributes[name]));
        } catch (e) { }
    });
};

support._ensureThemeForFrames = function (event) {
    if (event.data === 'folira-iframe-loaded') {
        var root = document.documentElement;
        support.setDocumentThemeForFrames(root.getAttribute('__folira_internal_theme'), root.getAttribute('__folira_internal_level'));
    }
};

support._applyCurrentTheme = function () {
    support.setDocumentTheme(support.configuration.theme, support.configuration.level);
};

// --- reports and operations ----------------------------------------------------------------

support.notifyNativeOfBookmarkPage = function () { return Folira.postMessage('toggleBookmark', {}); };
support.notifyNativeOfHighlightMenu = function () { return Folira.postMessage('showHighlightMenu', null); };
support.notifyNativeOfPageTurn = function (direction) { return Folira.postMessage('turnPage', { direction: direction }); };
support.checkNativeForOperations = function () { return Folira.postMessage('checkOperation', null); };
support.performNativeOperation = function (selector) { return Folira.postMessage('performOperation', { selector: selector }); };

support.notifyNativeOfSelectionChange = function () {
    if (!support.configuration.forDisplay)
        return;
    var snapshot = cfiUtilities() ? cfiUtilities()._getSelectedCFIRange() : null;
    if (snapshot)
        Folira.postMessage('selectionChange', snapshot);
    else
        Folira.postMessage('selectionCleared', null);
};

support.notifyNativeOfVisibleElementCFIs = function (event) {
    if (!support.configuration.forDisplay || !cfiUtilities())
        return;
    var type = typeof event === 'string' ? event : (event && event.type) || 'scroll';
    var visible = isFixed() ? cfiUtilities().getWholeDocumentStartAndEndCFIs() : cfiUtilities().getVisibleStartAndEndCFIs();
    if (visible && (visible.start || visible.end))
        Folira.postMessage('cfiUpdate', { event: type, visibleCFIs: visible });
};

var reportVisibleCFIs = debounce(support.notifyNativeOfVisibleElementCFIs, 200);

support._pauseMediaTypes = function (selector, onlyVisible) {
    Array.prototype.forEach.call(document.querySelectorAll(selector), function (media) {
        if (onlyVisible && !support._intersectsViewport(media))
            return;
        if (document.fullscreenElement === media || document.webkitFullscreenElement === media)
            return;
        if (!media.paused)
            media.pause();
        if (media.localName === 'video' && media.webkitDisplayingFullscreen && media.webkitExitFullscreen)
            media.webkitExitFullscreen();
    });
};

support.clickFirstAnchorInSelection = function () {
    var selection = window.getSelection();
    if (!selection || selection.type !== 'Range' || !cfiUtilities())
        return;
    var link = cfiUtilities()._firstAnchorInRange(selection.getRangeAt(0));
    if (link)
        link.click();
};

support.setSelectionForRange = function (x, y) {
    var caret = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
    var selection = window.getSelection();
    selection.removeAllRanges();
    if (caret)
        selection.addRange(caret);
};

support.pageOffset = function () { return { xOffset: window.pageXOffset, yOffset: window.pageYOffset }; };

support._didFinishLoad = function () {
    support._hookAsideLinks();
    if (!isFixed()) {
        support._setupImagePreview();
        support._setupTablePreview();
        support._rewriteCSSInDocument();
        support._updateImageVisibility();
    }
};

support._performAfterLoad = function () {
    support._didFinishLoad();
    support.notifyNativeOfVisibleElementCFIs('load');
    support._applyCurrentTheme();
};

// --- start-up ----------------------------------------------------------------------------------

window.addEventListener('load', support._didFinishLoad, false);
support.updateConfiguration(configuration);
if (support.configuration.forDisplay) {
    if (!isFixed()) {
        window.addEventListener('resize', function (event) {
            reportVisibleCFIs(event);
            support._computeViewportBounds();
            support._updateImageVisibility();
        }, false);
        window.addEventListener('scroll', function (event) {
            reportVisibleCFIs(event);
            support._updateImageVisibility();
        }, false);
        window.addEventListener('message', support._ensureThemeForFrames, false);
        document.addEventListener('DOMContentLoaded', support._applyCurrentTheme, false);
    } else {
        window.addEventListener('load', support.notifyNativeOfVisibleElementCFIs, false);
    }
    document.addEventListener('selectionchange', debounce(support.notifyNativeOfSelectionChange, 5), false);
}
})([[__mode__]], [[__configuration__]], [[__image_mime_types__]]);
