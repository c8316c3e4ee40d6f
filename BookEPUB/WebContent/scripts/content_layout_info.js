// Layout facts of the shown document: frames of anchors, media and
// expandable content, the rendered text, direction, writing mode and size.
(function () {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, '__folira_content_layout_info'))
    return;
var info = {};
Object.defineProperty(window, '__folira_content_layout_info', { value: info, writable: false, enumerable: false, configurable: false });

info.ContentOptions = Object.freeze({ AnchorFrames: 1, AnchorPageOffsets: 2, MediaFrames: 4, MediaPageOffsets: 8, TextContent: 16,
    TextDirection: 32, WritingMode: 64, ContentSize: 128, ExpandedableContentFrames: 256, ExpandedableContentOffest: 512 });
info.PaginationMode = Object.freeze({ Unpaginated: 0, Fixed: 1, LeftToRight: 2, RightToLeft: 3, TopToBottom: 4 });
info.documentInfo = {};

info.updateDocumentInfo = function (json) {
    var parsed = {};
    if (typeof json === 'string') {
        try {
            parsed = json ? JSON.parse(json) : {};
        } catch (e) {
            parsed = {};
        }
    } else if (json && typeof json === 'object') {
        parsed = json;
    }
    parsed.isRTL = parsed.mode === info.PaginationMode.RightToLeft;
    info.documentInfo = parsed;
};

info._propertyOfFirstElement = function (property) {
    var body = document.body;
    if (!body)
        return null;
    var element = body.firstElementChild || body;
    return window.getComputedStyle(element).getPropertyValue(property) || null;
};

info._effectiveWritingMode = function () {
    if (!document.body)
        return null;
    return info._propertyOfFirstElement('-webkit-writing-mode') || info._propertyOfFirstElement('writing-mode');
};

info._effectiveTextDirection = function (writingMode) {
    if (writingMode === undefined)
        writingMode = info._effectiveWritingMode();
    if (writingMode === 'vertical-rl')
        return 'textDirectionRTL';
    if (!writingMode || writingMode.indexOf('horizontal-') === 0)
        return info._propertyOfFirstElement('direction') === 'rtl' ? 'textDirectionRTL' : 'textDirectionLTR';
    return 'textDirectionLTR';
};

info._isRTL = function () {
    return info._effectiveTextDirection() === 'textDirectionRTL';
};

info._textContent = function () {
    var root = document.documentElement;
    if (!root)
        return null;
    var text = root.innerText;
    if (typeof text !== 'string')
        text = root.textContent;
    return typeof text === 'string' ? text.trim() : null;
};

info._documentContentSize = function () {
    var body = document.body;
    if (!body)
        return { height: 0, width: 0 };
    return { height: body.clientHeight, width: body.clientWidth };
};

info._framesForElement = function (element, x, y) {
    var rects = element.getClientRects();
    var frames = [];
    for (var i = 0; i < rects.length; ++i) {
        var r = rects[i];
        frames.push({ x: r.x + x, y: r.y + y, width: r.width, height: r.height, top: r.top + y, right: r.right + x,
            bottom: r.bottom + y, left: r.left + x });
    }
    return frames;
};

info._framesForElements = function (elements, x, y) {
    var result = {};
    var unnamed = 0;
    for (var i = 0; i < elements.length; ++i) {
        var element = elements[i];
        var key = element.id || element.getAttribute('name');
        if (!key)
            key = element.tagName + '_' + (unnamed++);
        result[key] = info._framesForElement(element, x, y);
    }
    return result;
};

function offsets(x, y, scroll) {
    return {
        x: typeof x === 'number' ? x : (scroll ? window.scrollX : window.pageXOffset),
        y: typeof y === 'number' ? y : (scroll ? window.scrollY : window.pageYOffset)
    };
}

info._anchorFrames = function (x, y) {
    var o = offsets(x, y, true);
    var frames = info._framesForElements(document.querySelectorAll('[name]'), o.x, o.y);
    var ids = info._framesForElements(document.querySelectorAll('[id]'), o.x, o.y);
    Object.keys(ids).forEach(function (key) { frames[key] = ids[key]; });
    return frames;
};

info._mediaFrames = function (x, y) {
    var o = offsets(x, y, false);
    return info._framesForElements(document.querySelectorAll('media, audio, video'), o.x, o.y);
};

info._expandableContentFrames = function (x, y) {
    var o = offsets(x, y, false);
    return info._framesForElements(document.querySelectorAll('img, image, table'), o.x, o.y);
};

// Page offsets of frames (anchors, media, expandable content): the page index
// along the pagination direction of each element's first frame.
info._pageOffsetsForFrames = function (frames) {
    var length = (info.documentInfo.pageLength || window.innerWidth) + (info.documentInfo.gapBetweenPages || 0);
    var vertical = info.documentInfo.mode === info.PaginationMode.TopToBottom;
    var result = {};
    Object.keys(frames).forEach(function (key) {
        var first = frames[key][0];
        if (!first || length <= 0)
            return;
        var position = vertical ? first.y : Math.abs(first.x);
        result[key] = Math.floor(position / length);
    });
    return result;
};

info.updateDocumentInfo('[[__bookInfo__]]');
})();
