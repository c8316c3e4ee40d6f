// Content cleanup: marks a book document for the reader's fonts, weight,
// justification, image sizes and writing modes, zooms tables wider than a
// page, moves the book's language onto the body, lets the reader play
// autoplaying media, gives images without alternative text a placeholder and
// reports media playback.
(function (bookInfo, pageLength, gapBetweenPages, readingMode, altTextPlaceholder) {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, '__folira_content_cleanup'))
    return;
var cleanup = {};
Object.defineProperty(window, '__folira_content_cleanup', { value: cleanup, writable: false, enumerable: false, configurable: false });

cleanup.Mode = Object.freeze({ Unknown: 0, Expanded: 1, Reflowable: 2, Fixed: 3 });
cleanup.ReadingMode = Object.freeze({ Reserved: 0, Paged: 1, VerticalScroll: 2, HorizontalScroll: 3 });
var readingModeNames = ['reserved', 'paged', 'vertical-scroll', 'horizontal-scroll'];
cleanup.configuration = {};
cleanup._media_playing_count = 0;

function readingModeName(value) { return readingModeNames[value] || 'paged'; }
function writingModeOf(element) {
    if (!element)
        return null;
    var style = window.getComputedStyle(element);
    return style.getPropertyValue('-webkit-writing-mode') || style.getPropertyValue('writing-mode');
}

cleanup.getEffectiveWritingMode = function () {
    var body = document.body;
    if (!body)
        return null;
    return writingModeOf(body.firstElementChild || body);
};

cleanup.updateConfiguration = function (options, length, gap, mode, placeholder) {
    var parsed = options;
    if (typeof options === 'string') {
        try {
            parsed = options ? JSON.parse(options) : {};
        } catch (e) {
            parsed = {};
        }
    }
    var configuration = parsed && typeof parsed === 'object' ? parsed : {};
    configuration.customFontFamily = configuration.customFontFamily === true;
    configuration.shouldForceJustification = configuration.hasOwnProperty('justification');
    if (configuration.hasOwnProperty('boldWeight'))
        configuration.shouldEnforceFontWeight = configuration.boldWeight === true;
    configuration.pageLength = Number(length) || 0;
    configuration.gapBetweenPages = Number(gap) || 0;
    configuration.altTextPlaceholder = placeholder;
    if (mode !== undefined && mode !== '')
        configuration.readingMode = Number(mode) || 0;
    cleanup.configuration = configuration;
    if (configuration.mode !== cleanup.Mode.Fixed)
        cleanup._maybeZoomTables();
    if (configuration.readingMode > 0)
        document.documentElement.setAttribute('__folira_reading_mode', readingModeName(configuration.readingMode));
    cleanup._checkTextAlignmentValues();
};

cleanup.handleTextZoomOrPageLengthChange = function () {
    if (cleanup.configuration.mode !== cleanup.Mode.Fixed)
        cleanup._maybeZoomTables();
};

// --- table zoom ---------------------------------------------------------------------

function lastWidthRuleSelects(table) {
    var rules = window.getMatchedCSSRules ? window.getMatchedCSSRules(table) : [];
    var selected = false;
    Array.prototype.forEach.call(rules || [], function (rule) {
        var width = rule.style && rule.style.getPropertyValue('width');
        if (!width)
            return;
        width = width.trim();
        selected = /%$/.test(width) || width === 'auto';
    });
    return selected;
}

cleanup._maybeZoomTables = function () {
    var length = cleanup.configuration.pageLength;
    if (!(length > 0) || !document.body)
        return;
    Array.prototype.forEach.call(document.getElementsByTagName('table'), function (table) {
        table.style.removeProperty('zoom');
        table.style.removeProperty('max-width');
        table.style.removeProperty('font-size');
        table.removeAttribute('__folira_zoom');
    });
    Array.prototype.forEach.call(document.getElementsByTagName('table'), function (table) {
        var width = Math.max(table.clientWidth, table.offsetWidth, table.scrollWidth);
        var zoom = null;
        if (width > length + 1)
            zoom = length / width;
        else if (Math.abs(width - length) <= 1 && lastWidthRuleSelects(table))
            zoom = 0.5;
        if (zoom === null)
            return;
        table.style.setProperty('zoom', String(zoom), 'important');
        table.setAttribute('__folira_zoom', 'true');
    });
};

// --- fonts and alignment ---------------------------------------------------------------

function firstFamily(style) {
    var family = style.getPropertyValue('font-family') || '';
    var first = family.split(',')[0] || '';
    return first.trim().replace(/^["']|["']$/g, '');
}

cleanup._checkTextAlignmentValues = function () {
    var c = cleanup.configuration;
    var noFamily = !c.fontFamily;
    if (!(noFamily || c.customFontFamily || c.shouldForceJustification || c.shouldEnforceFontWeight))
        return;
    if (!document.body)
        return;
    var forceFonts = noFamily || c.customFontFamily || c.shouldEnforceFontWeight;
    var forceAlignment = !!c.shouldForceJustification;
    var fontResult = [];
    var alignment = [];
    ['p', 'div', 'span'].forEach(function (tag) {
        var elements = Array.prototype.filter.call(document.getElementsByTagName(tag), function (element) {
            return !(tag === 'span' && element.closest && element.closest('ruby > rt'));
        });
        var fonts = [];
        elements.forEach(function (element) {
            var style = window.getComputedStyle(element);
            if (forceFonts || firstFamily(style) !== c.fontFamily)
                fonts.push(element);
            var align = (style.getPropertyValue('text-align') || '').toLowerCase();
            if (forceAlignment ? ['start', 'left', '-webkit-auto', 'justify'].indexOf(align) >= 0 : align === 'justify')
                alignment.push(element);
        });
        if (!elements.length || fonts.length / elements.length >= 0.8)
            fontResult = fontResult.concat(fonts);
    });
    // Marks already in place are left alone: rewriting them restyles the page.
    var mark = function (element, name, value) {
        if (element.getAttribute(name) !== value)
            element.setAttribute(name, value);
    };
    var fontValue = String(c.customFontFamily);
    var weightValue = String(c.shouldEnforceFontWeight);
    var alignValue = String(c.shouldForceJustification);
    fontResult.forEach(function (element) {
        mark(element, '__folira_font_override', fontValue);
        mark(element, '__folira_weight_override', weightValue);
    });
    alignment.forEach(function (element) { mark(element, '__folira_align_override', alignValue); });
};

// --- writing modes and layout marks ---------------------------------------------------------

function forceRecalculation() {
    var style = document.createElement('style');
    style.textContent = '*{}';
    document.body.appendChild(style);
    document.body.removeChild(style);
}

function applyWritingMode(value) {
    var changed = false;
    [document.documentElement, document.body].forEach(function (element) {
        if (value && element && writingModeOf(element) !== value) {
            element.style.setProperty('-webkit-writing-mode', value);
            changed = true;
        }
    });
    return changed;
}

cleanup._markInlineBlocks = function () {
    var div = document.querySelector('body > div:only-child > span:empty:first-child + div:last-child');
    if (!div)
        return false;
    var marked = false;
    var divMarked = div.getAttribute('__folira_has_inline_block') === 'true';
    if (window.getComputedStyle(div).display === 'inline-block' || divMarked) {
        div.setAttribute('__folira_has_inline_block', 'true');
        marked = true;
        var span = div.previousElementSibling;
        if (span && (window.getComputedStyle(span).display === 'inline-block' || divMarked))
            span.setAttribute('__folira_has_inline_block', 'true');
    }
    if (marked)
        document.documentElement.setAttribute('__folira_has_inline_block', 'true');
    return marked;
};

cleanup.unhoistWritingModeIfNeeded = function () {
    var body = document.body;
    if (!body)
        return;
    var scrolling = document.scrollingElement || document.documentElement;
    var stride = cleanup.configuration.pageLength + cleanup.configuration.gapBetweenPages;
    // Measuring lays the whole document out at once; it is only needed when
    // there is a hoisted writing mode or a multi-page mark to undo.
    var undoable = body.hasAttribute('__folira_unhoist_writing_mode')
        || document.documentElement.getAttribute('__folira_has_multiple_pages') === 'true';
    if (undoable && stride > 0 && Math.ceil(scrolling.offsetWidth / stride) <= 1) {
        var changed = applyWritingMode(body.getAttribute('__folira_unhoist_writing_mode'));
        if (document.documentElement.getAttribute('__folira_has_multiple_pages') === 'true') {
            document.documentElement.removeAttribute('__folira_has_multiple_pages');
            changed = true;
        }
        if (changed)
            forceRecalculation();
    }
    var effective = cleanup.getEffectiveWritingMode();
    if (effective)
        document.documentElement.setAttribute('__folira_writing_mode', effective);
};

function onMediaPlay() {
    cleanup._media_playing_count += 1;
    Folira.postMessage('mediaPlaybackStateChanged', cleanup._media_playing_count);
}
function onMediaPause() {
    if (cleanup._media_playing_count > 0)
        cleanup._media_playing_count -= 1;
}

cleanup.didFinishDocumentLoad = function () {
    if (cleanup.configuration.mode !== cleanup.Mode.Reflowable)
        return;
    var body = document.body;
    var language = cleanup.configuration.language;
    var hasLang = function (element) {
        return !!element && !!((element.getAttribute('lang') || '').trim() || (element.getAttributeNS('http://www.w3.org/XML/1998/namespace', 'lang') || '').trim()
            || (element.getAttribute('xml:lang') || '').trim());
    };
    if (language && body && !hasLang(body) && !hasLang(document.documentElement))
        body.setAttribute('lang', language);
    Array.prototype.forEach.call(document.querySelectorAll('video[autoplay], audio[autoplay]'), function (media) {
        media.removeAttribute('autoplay');
        media.setAttribute('foliraautoplay', 'true');
    });
};

cleanup.didFinishLoad = function () {
    var c = cleanup.configuration;
    if (c.mode === cleanup.Mode.Expanded) {
        cleanup._maybeZoomTables();
        return;
    }
    if (c.mode !== cleanup.Mode.Reflowable)
        return;
    var body = document.body;
    if (!body)
        return;
    var recalculate = false;
    var children = body.children;
    if (children.length === 1 && writingModeOf(children[0]) !== writingModeOf(body)) {
        recalculate = true;
        body.setAttribute('__folira_hoist_writing_mode', writingModeOf(children[0]));
        body.setAttribute('__folira_unhoist_writing_mode', writingModeOf(body));
    }
    if (cleanup._markInlineBlocks())
        recalculate = true;
    if (writingModeOf(document.documentElement) !== writingModeOf(body))
        document.documentElement.style.setProperty('-webkit-writing-mode', writingModeOf(body));
    var displayed = body || document.documentElement;
    if (window.getComputedStyle(displayed).display === 'inline-block')
        displayed.style.setProperty('display', 'block');
    if (c.respectImageSizeClass) {
        var selector = 'img[class' + (c.respectImageSizeClassIsPrefix ? '|=' : '~=') + JSON.stringify(String(c.respectImageSizeClass)) + ']';
        try {
            Array.prototype.forEach.call(document.querySelectorAll(selector), function (image) {
                image.setAttribute('__folira_respect_image_size', 'true');
            });
        } catch (e) { }
    }
    cleanup._checkTextAlignmentValues();
    cleanup._maybeZoomTables();
    Array.prototype.forEach.call(document.getElementsByClassName('folira-dark-theme-use-custom-text-color'), function (element) {
        Array.prototype.forEach.call(element.getElementsByTagName('*'), function (descendant) {
            descendant.classList.add('folira-dark-theme-use-custom-text-color');
        });
    });
    if (applyWritingMode(body.getAttribute('__folira_hoist_writing_mode')))
        recalculate = true;
    var root = document.documentElement;
    if (root.getAttribute('__folira_has_inline_block') === 'true' && root.getAttribute('__folira_has_multiple_pages') !== 'true') {
        root.setAttribute('__folira_has_multiple_pages', 'true');
        recalculate = true;
    }
    if (recalculate)
        forceRecalculation();
    cleanup.unhoistWritingModeIfNeeded();
    Array.prototype.forEach.call(document.querySelectorAll('audio, video'), function (media) {
        media.addEventListener('play', onMediaPlay, false);
        media.addEventListener('pause', onMediaPause, false);
    });
    Array.prototype.forEach.call(document.getElementsByTagName('img'), function (image) {
        if (!image.getAttribute('alt') && c.altTextPlaceholder)
            image.setAttribute('alt', c.altTextPlaceholder);
    });
};

// Style rules for the table-of-contents entries of vertical documents. Ids
// become CSS identifiers, so a book's id can never add rules of its own.
cleanup.tocIdCssRules = function (entries) {
    var engine = window.__folira_cfi;
    if (!entries || !engine)
        return '';
    var mode = cleanup.getEffectiveWritingMode();
    if (!mode || mode.indexOf('vertical') < 0)
        return '';
    var horizontal = [];
    var hidden = [];
    Object.keys(entries).forEach(function (key) {
        var range = engine.parseCFI(key);
        if (!range)
            return;
        var node = range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentElement;
        if (!node)
            return;
        var style = window.getComputedStyle(node);
        var id = '#' + CSS.escape(String(entries[key]));
        var combine = style.getPropertyValue('-webkit-text-combine');
        var writing = style.getPropertyValue('-webkit-writing-mode');
        if (combine === 'horizontal' || writing === 'lr-tb' || writing === 'horizontal-tb')
            horizontal.push(id);
        if (style.display === 'none')
            hidden.push(id);
    });
    var text = '';
    if (horizontal.length)
        text += horizontal.join(', ') + ' { -webkit-text-combine: horizontal; }\n\n';
    if (hidden.length)
        text += hidden.join(', ') + ' { display: none; }\n\n';
    return text;
};

cleanup.updateConfiguration(bookInfo, pageLength, gapBetweenPages, readingMode, altTextPlaceholder);
document.addEventListener('DOMContentLoaded', cleanup.didFinishDocumentLoad, false);
window.addEventListener('load', cleanup.didFinishLoad, false);
})('[[__bookInfo__]]', '[[__pageLength__]]', '[[__gapBetweenPages__]]', '[[__readingMode__]]', [[__altTextPlaceholder__]]);
