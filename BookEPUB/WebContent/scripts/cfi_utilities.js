// Canonical fragment identifiers in the page: the engine that turns ranges
// into CFI texts and back (__folira_cfi), and the services native code uses
// for selections, rectangles, locations, anchors and styled copies
// (__folira_cfi_utilities).
(function () {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, '__folira_cfi'))
    return;
var cfi = {};
Object.defineProperty(window, '__folira_cfi', { value: cfi, writable: false, enumerable: false, configurable: false });

cfi.kEpubCFIStepTypeChild = 1;
cfi.kEpubCFIStepTypeAssertion = 2;
cfi.kEpubCFIStepTypeTextAssertion = 3;
cfi.kEpubCFIStepTypeIndirection = 4;
cfi.kEpubCFIStepTypeCharacterOffset = 5;
cfi.kEpubCFIStepTypeTemporalOffset = 6;
cfi.kEpubCFIStepTypeSpatialOffset = 7;
cfi.kCFIStepRankings = [0, 3, 0, 0, 1, 4, 2, 2];
cfi.OsOrderedAscending = -1;
cfi.OsOrderedSame = 0;
cfi.OsOrderedDescending = 1;
cfi._insertedPageBreak = null;
cfi._skipNodeAfterPageBreak = false;

cfi.isElementNode = function (node) { return !!node && node.nodeType === 1; };
cfi.isTextNode = function (node) { return !!node && (node.nodeType === 3 || node.nodeType === 4); };
cfi._isNodeHiddenFromCFI = function (node) { return !!node && node === cfi._insertedPageBreak; };
cfi._setNodeHiddenFromCFI = function (node) { cfi._insertedPageBreak = node || null; };

cfi._escapeString = function (text) { return String(text).replace(/[\^\[\]\(\),;=]/g, '^$&'); };
cfi._unescapeString = function (text) {
    var out = '';
    for (var i = 0; i < text.length; ++i) {
        if (text.charAt(i) === '^') {
            ++i;
            if (i < text.length)
                out += text.charAt(i);
        } else {
            out += text.charAt(i);
        }
    }
    return out;
};

cfi._formatStep = function (step) {
    switch (step.type) {
    case cfi.kEpubCFIStepTypeChild:
        return '/' + step.index;
    case cfi.kEpubCFIStepTypeAssertion:
        var text = '[' + cfi._escapeString(step.value);
        if (step.parameters) {
            Object.keys(step.parameters).forEach(function (key) {
                text += ';' + cfi._escapeString(key) + '=' + cfi._escapeString(step.parameters[key]);
            });
        }
        return text + ']';
    case cfi.kEpubCFIStepTypeIndirection:
        return '!';
    case cfi.kEpubCFIStepTypeCharacterOffset:
        return ':' + step.offset;
    case cfi.kEpubCFIStepTypeTemporalOffset:
        return '~' + step.offset;
    case cfi.kEpubCFIStepTypeSpatialOffset:
        return '@' + step.xOffset + ':' + step.yOffset;
    }
    return '';
};
cfi._formatSteps = function (steps) { return steps.map(cfi._formatStep).join(''); };

function sameParameters(a, b) {
    if (!a || !b)
        return !a && !b;
    var ka = Object.keys(a);
    var kb = Object.keys(b);
    return ka.length === kb.length && ka.every(function (k) { return b.hasOwnProperty(k) && a[k] === b[k]; });
}
function compareNumbers(a, b) { return a < b ? -1 : (a > b ? 1 : 0); }
function compareOptional(a, b) {
    if (a === undefined || a === null)
        return (b === undefined || b === null) ? 0 : -1;
    if (b === undefined || b === null)
        return 1;
    return compareNumbers(a, b);
}

cfi._compareStep = function (a, b) {
    if (a.type !== b.type)
        return compareNumbers(cfi.kCFIStepRankings[a.type], cfi.kCFIStepRankings[b.type]);
    switch (a.type) {
    case cfi.kEpubCFIStepTypeChild:
        return compareNumbers(a.index, b.index);
    case cfi.kEpubCFIStepTypeAssertion:
        return a.value === b.value && sameParameters(a.parameters, b.parameters) ? 0 : 1;
    case cfi.kEpubCFIStepTypeTextAssertion:
        return a.prefix === b.prefix && a.suffix === b.suffix && sameParameters(a.parameters, b.parameters) ? 0 : 1;
    case cfi.kEpubCFIStepTypeIndirection:
        return 0;
    case cfi.kEpubCFIStepTypeCharacterOffset:
        return compareNumbers(a.offset, b.offset);
    case cfi.kEpubCFIStepTypeTemporalOffset:
        return compareOptional(a.offset, b.offset);
    case cfi.kEpubCFIStepTypeSpatialOffset:
        return compareOptional(a.yOffset, b.yOffset) || compareOptional(a.xOffset, b.xOffset);
    }
    return 0;
};

// --- child numbering -----------------------------------------------------------

function isComment(node) { return !!node && node.nodeType === 8; }

// The counted children of a parent: [{ node, index }], elements at even
// indices and runs of other nodes at the odd ones between them. The hidden
// page break takes no index, so the text around it stays one run.
function numberedChildren(parent, forParsing) {
    var result = [];
    var count = 1;
    for (var child = parent.firstChild; child; child = child.nextSibling) {
        if (cfi._isNodeHiddenFromCFI(child))
            continue;
        if (cfi.isElementNode(child)) {
            count = count % 2 === 0 ? count + 2 : count + 1;
            result.push({ node: child, index: count });
        } else {
            if (forParsing && isComment(child))
                continue;
            if (count % 2 === 0)
                count += 1;
            result.push({ node: child, index: count });
        }
    }
    return { children: result, last: count };
}

function indexOfChild(node) {
    var numbered = numberedChildren(node.parentNode, false).children;
    for (var i = 0; i < numbered.length; ++i) {
        if (numbered[i].node === node)
            return numbered[i].index;
    }
    return -1;
}

// Length of the text nodes of `node`'s run that come before it.
function precedingRunTextLength(node) {
    var length = 0;
    for (var sibling = node.previousSibling; sibling; sibling = sibling.previousSibling) {
        if (cfi._isNodeHiddenFromCFI(sibling))
            continue;
        if (cfi.isElementNode(sibling))
            break;
        if (cfi.isTextNode(sibling))
            length += sibling.length;
    }
    return length;
}

function childSteps(node) {
    var steps = [{ type: cfi.kEpubCFIStepTypeChild, index: indexOfChild(node) }];
    if (cfi.isElementNode(node) && node.id)
        steps.push({ type: cfi.kEpubCFIStepTypeAssertion, value: node.id, parameters: null });
    return steps;
}

// Steps from below the root down to (and including) `node`.
function pathSteps(root, node) {
    var chain = [];
    for (var current = node; current && current !== root; current = current.parentNode)
        chain.unshift(current);
    var steps = [];
    chain.forEach(function (n) { steps = steps.concat(childSteps(n)); });
    return steps;
}

// The boundary (container, offset) as the node it addresses and its offset
// steps, relative to `root`: [{ group of steps }], the last group holding the
// boundary's own step and any character offset.
function boundarySteps(root, container, offset, isEnd) {
    if (cfi.isTextNode(container)) {
        var steps = pathSteps(root, container);
        steps.push({ type: cfi.kEpubCFIStepTypeCharacterOffset, offset: offset + precedingRunTextLength(container) });
        return steps;
    }
    if (!cfi.isElementNode(container) && container.nodeType !== 9) {
        // Another kind of node: its position among its siblings.
        var parent = container.parentNode;
        if (!parent)
            return null;
        return boundarySteps(root, parent, Array.prototype.indexOf.call(parent.childNodes, container), isEnd);
    }
    var base = container === root ? [] : pathSteps(root, container);
    var children = container.childNodes;
    var child = children[offset];
    while (child && cfi._isNodeHiddenFromCFI(child))
        child = child.nextSibling;
    if (!child) {
        var numbered = numberedChildren(container, false);
        return base.concat([{ type: cfi.kEpubCFIStepTypeChild, index: numbered.children.length ? numbered.last + 1 : 0 }]);
    }
    if (cfi.isElementNode(child)) {
        var previous = child.previousSibling;
        while (previous && cfi._isNodeHiddenFromCFI(previous))
            previous = previous.previousSibling;
        if (isEnd && cfi.isElementNode(previous))
            return base.concat([{ type: cfi.kEpubCFIStepTypeChild, index: indexOfChild(child) - 1 }]);
        return base.concat(childSteps(child));
    }
    var before = precedingRunTextLength(child);
    if (before > 0 || cfi.isTextNode(child)) {
        // A position at a text node's start: its run and the text before it.
        var run = base.concat([{ type: cfi.kEpubCFIStepTypeChild, index: indexOfChild(child) }]);
        run.push({ type: cfi.kEpubCFIStepTypeCharacterOffset, offset: before });
        return run;
    }
    return base.concat([{ type: cfi.kEpubCFIStepTypeChild, index: indexOfChild(child) }]);
}

// A boundary inside the hidden node is moved out of it.
function boundaryOutsideHidden(container, offset) {
    var hidden = cfi._insertedPageBreak;
    if (!hidden || !(container === hidden || hidden.contains(container)))
        return [container, offset];
    var previous = hidden.previousSibling;
    if (previous)
        return cfi.isTextNode(previous) ? [previous, previous.length] : [previous.parentNode, Array.prototype.indexOf.call(previous.parentNode.childNodes, previous) + 1];
    return [hidden.parentNode, 0];
}

cfi.computeCFI = function (spineIndex, chapterIndex, manifestId, range) {
    try {
        if (!range)
            return null;
        var common = range.commonAncestorContainer;
        if (!common || common.nodeType === 2)
            return null;
        var doc = common.nodeType === 9 ? common : common.ownerDocument;
        if (!doc || !doc.documentElement)
            return null;
        var root = doc.documentElement;
        var r = range.cloneRange();
        var whole = doc.createRange();
        whole.selectNodeContents(root);
        if (r.compareBoundaryPoints(Range.START_TO_START, whole) < 0)
            r.setStart(root, 0);
        if (r.compareBoundaryPoints(Range.END_TO_END, whole) > 0)
            r.setEnd(root, root.childNodes.length);
        var start = boundaryOutsideHidden(r.startContainer, r.startOffset);
        var end = boundaryOutsideHidden(r.endContainer, r.endOffset);
        var collapsed = start[0] === end[0] && start[1] === end[1];

        var packageSteps = [];
        if (spineIndex !== null && spineIndex !== undefined && spineIndex !== '')
            packageSteps.push({ type: cfi.kEpubCFIStepTypeChild, index: 2 * (Number(spineIndex) + 1) });
        if (chapterIndex !== null && chapterIndex !== undefined && chapterIndex !== '')
            packageSteps.push({ type: cfi.kEpubCFIStepTypeChild, index: 2 * (Number(chapterIndex) + 1) });
        if (manifestId)
            packageSteps.push({ type: cfi.kEpubCFIStepTypeAssertion, value: String(manifestId), parameters: null });
        packageSteps.push({ type: cfi.kEpubCFIStepTypeIndirection });

        var startSteps = boundarySteps(root, start[0], start[1], false);
        if (!startSteps || !startSteps.length)
            return null;
        var prefix = 'epubcfi(' + cfi._formatSteps(packageSteps);
        if (collapsed)
            return prefix + cfi._formatSteps(startSteps) + ')';
        var endSteps = boundarySteps(root, end[0], end[1], true);
        if (!endSteps || !endSteps.length)
            return null;
        if (cfi._formatSteps(startSteps) === cfi._formatSteps(endSteps))
            return prefix + cfi._formatSteps(startSteps) + ')';
        // Common steps are factored out, leaving each local path at least
        // its last step; a node step keeps its identifier assertion with it.
        var shared = 0;
        while (shared < startSteps.length - 1 && shared < endSteps.length - 1
            && cfi._compareStep(startSteps[shared], endSteps[shared]) === 0)
            ++shared;
        while (shared > 0 && (startSteps[shared].type === cfi.kEpubCFIStepTypeAssertion
            || endSteps[shared].type === cfi.kEpubCFIStepTypeAssertion))
            --shared;
        return prefix + cfi._formatSteps(startSteps.slice(0, shared)) + ',' + cfi._formatSteps(startSteps.slice(shared)) + ','
            + cfi._formatSteps(endSteps.slice(shared)) + ')';
    } catch (e) {
        return null;
    }
};

// --- parsing ------------------------------------------------------------------------

function readAssertion(text, i) {
    // text[i] is "["; reads the value, then parameters, to the closing "]".
    var value = '';
    var parameters = null;
    var name = null;
    var current = '';
    var inParameter = false;
    ++i;
    for (; i < text.length; ++i) {
        var c = text.charAt(i);
        if (c === '^') {
            current += text.charAt(i + 1);
            ++i;
            continue;
        }
        if (c === ']') {
            if (inParameter) {
                if (name === null)
                    return null;
                parameters[name] = current;
            } else {
                value = current;
            }
            return { value: value, parameters: parameters, end: i + 1 };
        }
        if (c === ';') {
            if (inParameter) {
                if (name === null)
                    return null;
                parameters[name] = current;
            } else {
                value = current;
            }
            inParameter = true;
            parameters = parameters || {};
            name = null;
            current = '';
            continue;
        }
        if (c === '=' && inParameter && name === null) {
            name = current;
            current = '';
            continue;
        }
        current += c;
    }
    return null;
}

function readDigits(text, i) {
    var start = i;
    while (i < text.length && text.charAt(i) >= '0' && text.charAt(i) <= '9')
        ++i;
    if (i === start)
        return null;
    return { value: parseInt(text.substring(start, i), 10), end: i };
}

function readCharacterOffset(text, i, steps) {
    // text[i] is ":"; an optional bracketed text assertion follows and is ignored.
    var digits = readDigits(text, i + 1);
    if (!digits)
        return -1;
    steps.push({ type: cfi.kEpubCFIStepTypeCharacterOffset, offset: digits.value });
    i = digits.end;
    if (text.charAt(i) === '[') {
        var assertion = readAssertion(text, i);
        if (!assertion)
            return -1;
        i = assertion.end;
    }
    return i;
}

cfi._parseCFIText = function (text) {
    if (typeof text !== 'string' || text.indexOf('epubcfi(') !== 0 || text.charAt(text.length - 1) !== ')')
        return null;
    var inner = text.substring(8, text.length - 1);
    var paths = [[]];
    var sawIndirection = false;
    var i = 0;
    while (i < inner.length) {
        var c = inner.charAt(i);
        var steps = paths[paths.length - 1];
        if (c === '/') {
            var digits = readDigits(inner, i + 1);
            if (!digits)
                return null;
            steps.push({ type: cfi.kEpubCFIStepTypeChild, index: digits.value });
            i = digits.end;
            if (inner.charAt(i) === '[') {
                var assertion = readAssertion(inner, i);
                if (!assertion)
                    return null;
                steps.push({ type: cfi.kEpubCFIStepTypeAssertion, value: assertion.value, parameters: assertion.parameters });
                i = assertion.end;
            }
            if (inner.charAt(i) === ':') {
                i = readCharacterOffset(inner, i, steps);
                if (i < 0)
                    return null;
            }
            if (inner.charAt(i) === '~' || inner.charAt(i) === '@')
                return null;
        } else if (c === '!') {
            if (paths.length > 1)
                return null;
            paths = [[]];
            sawIndirection = true;
            ++i;
        } else if (c === ',') {
            if (paths.length >= 3)
                return null;
            paths.push([]);
            ++i;
        } else if (c === ':' && paths.length > 1) {
            i = readCharacterOffset(inner, i, steps);
            if (i < 0)
                return null;
        } else {
            return null;
        }
    }
    if (!sawIndirection || paths.length === 2)
        return null;
    return paths;
};

// Walks steps from `node`: { node, found, container, offset } where a found
// text node may carry a character offset already resolved to a (text, offset).
function walk(doc, node, steps) {
    var state = { node: node, found: true, position: null, offsetTaken: false };
    for (var s = 0; s < steps.length; ++s) {
        var step = steps[s];
        if (step.type === cfi.kEpubCFIStepTypeAssertion) {
            if (cfi.isElementNode(state.node) && state.node.id === step.value)
                continue;
            var target = doc.getElementById(step.value);
            if (target) {
                state.node = target;
                state.found = true;
                state.position = null;
            }
            continue;
        }
        if (step.type === cfi.kEpubCFIStepTypeChild) {
            if (state.offsetTaken || !state.found)
                return null;
            var parent = state.node;
            var numbered = numberedChildren(parent, true);
            var children = numbered.children;
            var lastIndex = children.length ? children[children.length - 1].index : 0;
            if (step.index === 0) {
                state.found = false;
                state.position = { container: parent, offset: 0, past: false };
                continue;
            }
            var match = null;
            var nextElement = null;
            for (var k = 0; k < children.length; ++k) {
                if (children[k].index === step.index) {
                    match = children[k];
                    break;
                }
                if (children[k].index > step.index) {
                    nextElement = children[k].node;
                    break;
                }
            }
            var isElementIndex = step.index % 2 === 0;
            if (match && cfi.isElementNode(match.node) === isElementIndex) {
                state.node = match.node;
                state.found = true;
                state.position = null;
                continue;
            }
            var limit = lastIndex % 2 === 0 ? lastIndex + 2 : lastIndex + 1;
            if (step.index > limit)
                return null;
            state.found = false;
            if (nextElement)
                state.position = { container: parent, offset: Array.prototype.indexOf.call(parent.childNodes, nextElement), past: false };
            else
                state.position = { container: parent, offset: parent.childNodes.length, past: true };
            continue;
        }
        if (step.type === cfi.kEpubCFIStepTypeCharacterOffset) {
            if (!state.found || !cfi.isTextNode(state.node) || state.offsetTaken)
                return null;
            var remaining = step.offset;
            var text = state.node;
            var placed = null;
            for (var n = text; n; n = n.nextSibling) {
                if (cfi.isElementNode(n) && !cfi._isNodeHiddenFromCFI(n))
                    break;
                if (!cfi.isTextNode(n))
                    continue;
                if (n.length >= remaining) {
                    placed = { container: n, offset: remaining };
                    break;
                }
                remaining -= n.length;
            }
            if (!placed)
                return null;
            state.offsetTaken = true;
            state.position = { container: placed.container, offset: placed.offset, text: true };
            continue;
        }
        return null;
    }
    return state;
}

function placeBoundary(range, state, isStart, fallbackNode) {
    if (state.position && state.position.text) {
        isStart ? range.setStart(state.position.container, state.position.offset) : range.setEnd(state.position.container, state.position.offset);
    } else if (state.position) {
        isStart ? range.setStart(state.position.container, state.position.offset) : range.setEnd(state.position.container, state.position.offset);
    } else if (state.node === fallbackNode) {
        if (isStart)
            range.setStart(fallbackNode, 0);
        else
            range.setEnd(fallbackNode, fallbackNode.childNodes.length);
    } else {
        isStart ? range.setStartBefore(state.node) : range.setEndBefore(state.node);
    }
}

cfi.parseCFI = function (text) {
    try {
        var paths = cfi._parseCFIText(text);
        if (!paths)
            return null;
        var doc = document;
        var root = doc.documentElement;
        var common = walk(doc, root, paths[0]);
        if (!common)
            return null;
        var range = doc.createRange();
        if (paths.length === 1) {
            if (common.position) {
                range.setStart(common.position.container, common.position.offset);
            } else if (common.node === root) {
                range.setStart(root, 0);
            } else {
                range.setStartBefore(common.node);
            }
            range.collapse(true);
            return range;
        }
        if (!common.found || common.position)
            return null;
        var base = common.node;
        var start = walk(doc, base, paths[1]);
        var end = walk(doc, base, paths[2]);
        if (!start || !end)
            return null;
        placeBoundary(range, start, true, base);
        placeBoundary(range, end, false, base);
        return range;
    } catch (e) {
        return null;
    }
};
})();

(function () {
'use strict';
if (Object.prototype.hasOwnProperty.call(window, '__folira_cfi_utilities'))
    return;
var cfi = window.__folira_cfi;
var utilities = {};
Object.defineProperty(window, '__folira_cfi_utilities', { value: utilities, writable: false, enumerable: false, configurable: false });

utilities.documentInfo = {};
utilities.gapBetweenPages = 0;
utilities.paginatedVertically = 0;
utilities.stashedCFI = null;
utilities._cachedSelectionCFI = null;
utilities._cachedSelectionSnippet = null;
utilities._cachedCFISelectionCFI = null;
utilities._cachedCFISelectionSnippet = null;

function parseJSON(value, fallback) {
    if (value && typeof value === 'object')
        return value;
    if (typeof value !== 'string' || !value)
        return fallback;
    try {
        return JSON.parse(value);
    } catch (e) {
        return fallback;
    }
}

utilities.updateDocumentInfo = function (info, gapBetweenPages, paginatedVertically) {
    utilities.documentInfo = parseJSON(info, {});
    utilities.gapBetweenPages = Number(gapBetweenPages) || 0;
    utilities.paginatedVertically = paginatedVertically;
};

utilities.computeCFIForRange = function (range) {
    var info = utilities.documentInfo || {};
    return cfi.computeCFI(info.spineIndex, info.chapterIndex, info.manifestId, range);
};

utilities.cfiForElement = function (element, collapsed) {
    if (!element || !element.parentNode)
        return null;
    var range = document.createRange();
    range.setStart(element, 0);
    if (collapsed)
        range.collapse(true);
    else
        range.setEndAfter(element);
    return utilities.computeCFIForRange(range);
};

utilities.elementFromCFI = function (text) {
    var range = cfi.parseCFI(text);
    return range ? range.startContainer : null;
};

// --- text and writing mode ------------------------------------------------------

utilities._rubylessStringFromRange = function (range) {
    var fragment = range.cloneContents();
    var ruby = fragment.querySelectorAll ? fragment.querySelectorAll('rb, rt, rp') : [];
    if (!ruby.length)
        return range.toString();
    Array.prototype.forEach.call(ruby, function (element) { element.parentNode.removeChild(element); });
    return fragment.textContent;
};

utilities._elementWritingMode = function (node) {
    var element = node || document;
    if (element.nodeType === 9)
        element = element.body || element.documentElement;
    else if (element.nodeType !== 1)
        element = element.parentElement;
    if (!element)
        return 'horizontal-tb';
    var hoisted = element.getAttribute('__folira_hoist_writing_mode');
    if (hoisted)
        return hoisted;
    var style = window.getComputedStyle(element);
    return style.getPropertyValue('-webkit-writing-mode') || style.getPropertyValue('writing-mode') || 'horizontal-tb';
};
utilities._documentWritingMode = function () { return utilities._elementWritingMode(document.body); };
utilities._isWritingModeVertical = function () { return utilities._documentWritingMode().indexOf('vertical-') === 0; };

utilities._ancestorElementWithTagName = function (node, tagName) {
    var name = String(tagName).toLowerCase();
    for (var current = node; current; current = current.parentNode) {
        if (current.nodeType === 1 && current.localName.toLowerCase() === name)
            return current;
    }
    return null;
};

utilities._firstAnchorInRange = function (range) {
    var enclosing = utilities._ancestorElementWithTagName(range.startContainer, 'a');
    if (enclosing)
        return enclosing;
    var end = range.endContainer;
    var stop = end;
    while (stop && !stop.nextSibling)
        stop = stop.parentNode;
    stop = stop ? stop.nextSibling : null;
    var walker = document.createTreeWalker(document, NodeFilter.SHOW_ELEMENT);
    walker.currentNode = range.startContainer;
    for (var node = walker.currentNode; node && node !== stop; node = walker.nextNode()) {
        if (node.nodeType === 1 && node.localName === 'a')
            return node;
    }
    return null;
};

// --- rectangles -------------------------------------------------------------------

utilities._jsonFromRectList = function (rects) {
    var result = [];
    for (var i = 0; i < rects.length; ++i) {
        var r = rects[i];
        if (rects.length > 1 && (r.width === 0 || r.height === 0))
            continue;
        result.push({ left: window.pageXOffset + r.left, top: window.pageYOffset + r.top, width: r.width, height: r.height });
    }
    return result;
};

function rubyRects() {
    var rects = [];
    Array.prototype.forEach.call(document.querySelectorAll('ruby > rt'), function (rt) {
        Array.prototype.forEach.call(rt.getClientRects(), function (r) { rects.push(r); });
    });
    return rects;
}

function rangeRects(range) {
    var ruby = rubyRects();
    return Array.prototype.filter.call(range.getClientRects(), function (r) {
        return !ruby.some(function (q) { return q.left === r.left && q.top === r.top && q.width === r.width && q.height === r.height; });
    });
}

function extendedSelectionRects(range) {
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    selection.modify('extend', 'forward', 'character');
    var rects = selection.rangeCount ? selection.getRangeAt(0).getClientRects() : [];
    if (!rects.length) {
        selection.removeAllRanges();
        selection.addRange(range);
        selection.modify('extend', 'backward', 'character');
        rects = selection.rangeCount ? selection.getRangeAt(0).getClientRects() : [];
    }
    return rects;
}

function rectsForCFIText(text) {
    var range = cfi.parseCFI(text);
    if (!range)
        return null;
    var rects = rangeRects(range);
    if (!rects.length)
        rects = extendedSelectionRects(range);
    return rects;
}

utilities.getClientRectsForCFI = function (text) {
    var rects = rectsForCFIText(text);
    if (!rects || !rects.length) {
        var retry = text;
        if (/:0\)$/.test(retry))
            retry = retry.replace(/:0\)$/, ')');
        else if (retry.indexOf(':0,') >= 0)
            retry = retry.replace(/:0,/, ',');
        if (retry !== text)
            rects = rectsForCFIText(retry);
    }
    if (!rects || !rects.length) {
        var body = document.body;
        if (!body)
            return [];
        var whole = document.createRange();
        whole.selectNodeContents(body);
        var first = whole.getClientRects()[0];
        if (!first)
            return [];
        return [{ left: window.pageXOffset + first.left, top: window.pageYOffset + first.top, width: 1, height: 1 }];
    }
    return utilities._jsonFromRectList(rects);
};

utilities.getClientRects = function (cfis) {
    var result = {};
    (cfis || []).forEach(function (text) { result[text] = utilities.getClientRectsForCFI(text) || []; });
    return result;
};

utilities.getClientRectsForAnnotationCFIS = function (json) {
    var entries = parseJSON(json, {});
    var result = {};
    Object.keys(entries).forEach(function (key) { result[key] = utilities.getClientRectsForCFI(entries[key]) || []; });
    return result;
};

// --- selection --------------------------------------------------------------------

function selectedRangeForSnapshot() {
    var selection = window.getSelection();
    if (!selection || selection.type !== 'Range' || !selection.rangeCount)
        return null;
    var range = selection.getRangeAt(0).cloneRange();
    if (range.endOffset === 0 && range.endContainer !== range.startContainer) {
        // Ends at the very start of a container: end just before it instead.
        range.setEndBefore(range.endContainer);
    }
    return range;
}

function saveSelection() {
    var selection = window.getSelection();
    return selection.rangeCount ? selection.getRangeAt(0).cloneRange() : null;
}
function restoreSelection(saved) {
    var selection = window.getSelection();
    selection.removeAllRanges();
    if (saved)
        selection.addRange(saved);
}

utilities._contextForSelection = function () {
    var selection = window.getSelection();
    if (!selection.rangeCount)
        return { context: '', offset: 0 };
    var original = selection.getRangeAt(0).cloneRange();
    var text = utilities._rubylessStringFromRange(original);
    var start = original.cloneRange();
    start.collapse(true);
    selection.removeAllRanges();
    selection.addRange(start);
    selection.modify('extend', 'forward', 'character');
    selection.modify('extend', 'backward', 'sentence');
    var sentenceStart = selection.getRangeAt(0).cloneRange();
    var end = original.cloneRange();
    end.collapse(false);
    selection.removeAllRanges();
    selection.addRange(end);
    selection.modify('extend', 'backward', 'character');
    selection.modify('extend', 'forward', 'sentence');
    var sentenceEnd = selection.getRangeAt(0).cloneRange();
    var contextRange = document.createRange();
    var startPoint = sentenceStart.compareBoundaryPoints(Range.START_TO_START, original) <= 0 ? sentenceStart : original;
    contextRange.setStart(startPoint.startContainer, startPoint.startOffset);
    var endPoint = sentenceEnd.compareBoundaryPoints(Range.END_TO_END, original) >= 0 ? sentenceEnd : original;
    contextRange.setEnd(endPoint.endContainer, endPoint.endOffset);
    var context = utilities._rubylessStringFromRange(contextRange);
    var lead = document.createRange();
    lead.setStart(contextRange.startContainer, contextRange.startOffset);
    lead.setEnd(original.startContainer, original.startOffset);
    var offset = utilities._rubylessStringFromRange(lead).length;
    if (context.substr(offset, text.length) !== text && text.length) {
        var best = -1;
        for (var at = context.indexOf(text); at >= 0; at = context.indexOf(text, at + 1)) {
            if (best < 0 || Math.abs(at - offset) < Math.abs(best - offset))
                best = at;
            if (at > offset)
                break;
        }
        if (best >= 0)
            offset = best;
    }
    restoreSelection(original);
    return { context: context, offset: offset };
};

utilities.contextForSelectionInBook = function () { return JSON.stringify(utilities._contextForSelection()); };

utilities._pageTitleForDOMNode = function (node, hrefs) {
    var low = 0;
    var high = hrefs.length - 1;
    var answer = '';
    while (low <= high) {
        var middle = (low + high) >> 1;
        var href = hrefs[middle];
        var fragment = href.substring(href.lastIndexOf('#') + 1);
        var matches;
        try {
            matches = document.querySelectorAll('[id="' + fragment.replace(/["\\]/g, '\\$&') + '"]');
        } catch (e) {
            break;
        }
        if (matches.length !== 1)
            break;
        var relation = matches[0].compareDocumentPosition(node);
        if (relation & Node.DOCUMENT_POSITION_FOLLOWING || relation & Node.DOCUMENT_POSITION_CONTAINED_BY) {
            answer = href;
            low = middle + 1;
        } else if (relation & Node.DOCUMENT_POSITION_PRECEDING) {
            high = middle - 1;
        } else {
            break;
        }
    }
    return answer;
};

utilities._getSelectedRange = function (physicalPageHrefs) {
    var range = selectedRangeForSnapshot();
    if (!range) {
        utilities._cachedSelectionCFI = null;
        utilities._cachedSelectionSnippet = null;
        return null;
    }
    var location = utilities.computeCFIForRange(range);
    if (location && location === utilities._cachedSelectionCFI && !physicalPageHrefs)
        return utilities._cachedSelectionSnippet;
    var snippet = { selectionText: utilities._rubylessStringFromRange(range), contextText: utilities.contextForSelectionInBook(),
        cfi: location, rects: utilities._jsonFromRectList(rangeRects(range)) };
    if (physicalPageHrefs)
        snippet.physicalPageHref = utilities._pageTitleForDOMNode(range.startContainer, physicalPageHrefs);
    utilities._cachedSelectionCFI = location;
    utilities._cachedSelectionSnippet = snippet;
    return snippet;
};

utilities.getSelectedRange = function () {
    var snippet = utilities._getSelectedRange();
    return snippet ? JSON.stringify(snippet) : null;
};

utilities.getSelectedRangeWithPhysicalPage = function (hrefs) {
    var snippet = utilities._getSelectedRange(Array.isArray(hrefs) ? hrefs : []);
    return snippet ? JSON.stringify(snippet) : null;
};

utilities._getSelectedCFIRange = function () {
    var range = selectedRangeForSnapshot();
    if (!range) {
        utilities._cachedCFISelectionCFI = null;
        utilities._cachedCFISelectionSnippet = null;
        return null;
    }
    var location = utilities.computeCFIForRange(range);
    if (location && location === utilities._cachedCFISelectionCFI)
        return utilities._cachedCFISelectionSnippet;
    var anchor = utilities._firstAnchorInRange(range);
    var context = utilities._contextForSelection();
    var snippet = { selectionText: utilities._rubylessStringFromRange(range), contextText: context.context,
        rects: utilities._jsonFromRectList(rangeRects(range)), cfi: location, containsAnchor: !!(anchor && anchor.hasAttribute('href')),
        ordinal: (utilities.documentInfo || {}).chapterIndex };
    utilities._cachedCFISelectionCFI = location;
    utilities._cachedCFISelectionSnippet = snippet;
    return snippet;
};

utilities.selectedText = function () { return String(window.getSelection()); };

utilities.setSelectedRange = function (text) {
    var range = cfi.parseCFI(text);
    if (!range)
        return false;
    restoreSelection(range);
    return true;
};

utilities.getSelectionFromLocation = function (text) {
    return utilities.setSelectedRange(text) ? utilities.getSelectedRange() : false;
};

utilities.clearSelection = function () {
    window.getSelection().removeAllRanges();
    return true;
};

// --- locations ----------------------------------------------------------------------

utilities._cfiForPoint = function (x, y) {
    var caret = document.caretRangeFromPoint ? document.caretRangeFromPoint(x, y) : null;
    var range;
    if (caret) {
        var selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(caret);
        selection.modify('extend', 'forward', 'character');
        range = selection.rangeCount ? selection.getRangeAt(0) : caret;
    } else if (document.body) {
        range = document.createRange();
        range.selectNodeContents(document.body);
    } else {
        return '';
    }
    return utilities.computeCFIForRange(range);
};

utilities._getCFILocations = function (points) {
    var saved = saveSelection();
    var result = [];
    for (var i = 0; i + 1 < points.length; i += 2) {
        try {
            result.push(utilities._cfiForPoint(Number(points[i]), Number(points[i + 1])));
        } catch (e) {
            result.push('');
        }
    }
    restoreSelection(saved);
    return result;
};

utilities.getCFILocations = function (json) {
    return JSON.stringify(utilities._getCFILocations(parseJSON(json, [])));
};

utilities._getRepresentativeText = function () {
    var caret = document.caretRangeFromPoint ? document.caretRangeFromPoint(window.innerWidth / 2, window.innerHeight / 2) : null;
    if (!caret)
        return '';
    var selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(caret);
    selection.modify('move', 'backward', 'sentence');
    selection.modify('move', 'backward', 'sentence');
    selection.modify('extend', 'forward', 'sentence');
    selection.modify('extend', 'forward', 'sentence');
    for (var i = 0; i < 2 && String(selection).length < 150; ++i)
        selection.modify('extend', 'forward', 'sentence');
    return String(selection);
};

utilities.getVisibleStartAndEndCFIs = function () {
    var saved = saveSelection();
    var startX = 5;
    var endX = window.innerWidth - 10;
    var rtl = window.__folira_content_layout_info ? window.__folira_content_layout_info._isRTL() : false;
    if (rtl) {
        var swap = startX;
        startX = endX;
        endX = swap;
    }
    var locations = utilities._getCFILocations([startX, 5, endX, 0.95 * window.innerHeight - 10]);
    var text = utilities._getRepresentativeText();
    restoreSelection(saved);
    return { start: locations[0], end: locations[1], repText: text,
        cfiRect: { top: 5 + window.scrollY, left: startX + window.scrollX, width: 1, height: 1 } };
};

utilities.getVisibleText = function () {
    var visible = utilities.getVisibleStartAndEndCFIs();
    var start = cfi.parseCFI(visible.start);
    var end = cfi.parseCFI(visible.end);
    if (!start || !end)
        return '';
    var range = document.createRange();
    range.setStart(start.startContainer, start.startOffset);
    range.setEnd(end.endContainer, end.endOffset);
    return range.toString();
};

// Breadth-first over the children of `root`: a range CFI per text node.
function textNodeRanges(root, prefix) {
    var result = [];
    var queue = [{ node: root, prefix: prefix }];
    while (queue.length) {
        var item = queue.shift();
        var counter = 0;
        for (var child = item.node.firstChild; child; child = child.nextSibling) {
            if (cfi._isNodeHiddenFromCFI(child))
                continue;
            if (cfi.isTextNode(child)) {
                counter += 1;
                result.push({ node: child, cfi: 'epubcfi(' + item.prefix + '/' + counter + ',:0,:' + child.length + ')' });
            } else if (child.nodeType === 1 || child.nodeType === 9) {
                if (counter % 2 === 0)
                    counter += 1;
                counter += 1;
                queue.push({ node: child, prefix: item.prefix + '/' + counter });
            }
        }
    }
    return result;
}

utilities.getWholeDocumentStartAndEndCFIs = function () {
    var info = utilities.documentInfo || {};
    var prefix = '/' + 2 * ((Number(info.spineIndex) || 0) + 1) + '/' + 2 * ((Number(info.chapterIndex) || 0) + 1) + '!';
    var ranges = textNodeRanges(document.documentElement, prefix);
    if (!ranges.length)
        return {};
    return { start: ranges[0].cfi, end: ranges[ranges.length - 1].cfi };
};

utilities.textNodeCharacterCounts = function (root, prefix) {
    var counts = {};
    textNodeRanges(root || document.documentElement, prefix || '').forEach(function (entry) { counts[entry.cfi] = entry.node.length; });
    return counts;
};

utilities.getAnchorCFIs = function () {
    var anchors = {};
    var selection = window.getSelection();
    var add = function (element, key) {
        if (!key || anchors.hasOwnProperty(key))
            return;
        var range = document.createRange();
        range.selectNodeContents(element);
        range.collapse(true);
        selection.removeAllRanges();
        selection.addRange(range);
        selection.modify('extend', 'forward', 'character');
        var location = utilities.computeCFIForRange(selection.rangeCount ? selection.getRangeAt(0) : range);
        if (location)
            anchors[key] = location;
    };
    Array.prototype.forEach.call(document.querySelectorAll('[id]'), function (element) { add(element, element.id); });
    Array.prototype.forEach.call(document.querySelectorAll('[name]'), function (element) { add(element, element.getAttribute('name')); });
    selection.removeAllRanges();
    return JSON.stringify(anchors);
};

function firstTextNodeBreadthFirst(root) {
    var queue = [root];
    while (queue.length) {
        var node = queue.shift();
        for (var child = node.firstChild; child; child = child.nextSibling) {
            if (cfi.isTextNode(child))
                return child;
            if (child.nodeType === 1)
                queue.push(child);
        }
    }
    return null;
}

utilities.cfisForHrefs = function (hrefs) {
    var result = {};
    (hrefs || []).forEach(function (href) {
        var url;
        try {
            url = new URL(href, document.URL);
        } catch (e) {
            return;
        }
        var fragment = url.hash ? decodeURIComponent(url.hash.substring(1)) : '';
        var target = null;
        if (!fragment) {
            target = document.body;
        } else {
            target = document.getElementById(fragment);
            var named = document.getElementsByName(fragment);
            for (var i = 0; !target && i < named.length; ++i) {
                if (named[i].localName === 'a')
                    target = named[i];
            }
        }
        var text = target ? firstTextNodeBreadthFirst(target) : null;
        if (!text)
            return;
        var location = utilities.cfiForElement(text);
        if (location)
            result[href] = location;
    });
    return result;
};

utilities.stashCFIForClickedElement = function (event) {
    utilities.stashedCFI = event && event.target && event.target.nodeType === 1 ? utilities.cfiForElement(event.target) : null;
};
utilities.getCFIForLastClickedElement = function () { return utilities.stashedCFI; };

// --- notes and breaks ---------------------------------------------------------------

function noteReferences() {
    return Array.prototype.filter.call(document.getElementsByTagName('a'), function (link) {
        var type = link.getAttributeNS('http://www.idpf.org/2007/ops', 'type') || link.getAttribute('epub:type') || '';
        return type.toLowerCase() === 'noteref';
    });
}

utilities.getAsideIDList = function () {
    var list = [];
    noteReferences().forEach(function (link) {
        var href = link.getAttribute('href') || '';
        var range = document.createRange();
        range.selectNodeContents(link);
        list.push({ anchorId: href.substring(href.lastIndexOf('#') + 1), anchorCFI: utilities.computeCFIForRange(range),
            anchorTitle: link.textContent });
        if (!link.__folira_fresh_query) {
            link.__folira_fresh_query = true;
            link.addEventListener('click', function () {
                var current = link.getAttribute('href') || '';
                var hashAt = current.indexOf('#');
                var fragment = hashAt >= 0 ? current.substring(hashAt) : '';
                var base = hashAt >= 0 ? current.substring(0, hashAt) : current;
                var queryAt = base.indexOf('?');
                if (queryAt >= 0)
                    base = base.substring(0, queryAt);
                link.setAttribute('href', base + '?' + Date.now() + fragment);
            }, false);
        }
    });
    return JSON.stringify(list);
};

utilities.getAsideHTMLForID = function (id) {
    var element = document.getElementById(id);
    return element ? element.innerHTML : '';
};

utilities.clearInsertedBreak = function () {
    var hidden = cfi._insertedPageBreak;
    if (!hidden)
        return 'false';
    var parent = hidden.parentNode;
    cfi._setNodeHiddenFromCFI(null);
    cfi._skipNodeAfterPageBreak = false;
    if (parent) {
        parent.removeChild(hidden);
        parent.normalize();
    }
    return 'true';
};

utilities.breakAtCFI = function (text) {
    utilities.clearInsertedBreak();
    var range = cfi.parseCFI(text);
    var result = {};
    if (!range)
        return JSON.stringify(result);
    var hr = document.createElement('hr');
    hr.setAttribute('style', 'width: 0 !important; height: 0 !important; padding: 0 !important; margin: 0 !important; page-break-before:always !important');
    hr.appendChild(document.createTextNode(' '));
    range.insertNode(hr);
    cfi._skipNodeAfterPageBreak = cfi.isTextNode(hr.previousSibling) && cfi.isTextNode(hr.nextSibling);
    var inside = document.createRange();
    inside.selectNodeContents(hr.firstChild);
    result.insertedCFI = utilities.computeCFIForRange(inside);
    cfi._setNodeHiddenFromCFI(hr);
    if (cfi.isTextNode(range.endContainer))
        result.containerLength = range.endContainer.length;
    return JSON.stringify(result);
};

// --- media ----------------------------------------------------------------------------

var kAutoplaySelector = 'video[foliraautoplay=true], audio[foliraautoplay=true]';

function visibleRect(element) {
    for (var current = element; current && current.nodeType === 1; current = current.parentNode) {
        var rect = current.getBoundingClientRect();
        if (rect.width || rect.height)
            return rect;
    }
    return null;
}

utilities.playFirstAutoplayMedia = function () {
    var media = document.querySelectorAll(kAutoplaySelector);
    for (var i = 0; i < media.length; ++i) {
        var rect = visibleRect(media[i]);
        if (rect && rect.right > 0 && rect.bottom > 0 && rect.left < window.innerWidth && rect.top < window.innerHeight) {
            media[i].play();
            return;
        }
    }
};

utilities.getAudioAndVideoCFIs = function () {
    var list = [];
    Array.prototype.forEach.call(document.querySelectorAll(kAutoplaySelector), function (element) {
        var range = document.createRange();
        range.selectNodeContents(element);
        list.push({ type: element.localName.toLowerCase(), cfi: utilities.computeCFIForRange(range) });
    });
    return JSON.stringify(list);
};

function mediaAtCFI(text) {
    var range = cfi.parseCFI(text);
    if (!range)
        return null;
    var node = range.startContainer;
    for (var current = node; current; current = current.parentNode) {
        if (current.nodeType === 1 && (current.localName === 'audio' || current.localName === 'video'))
            return current;
    }
    if (node.nodeType === 1) {
        var child = node.childNodes[range.startOffset];
        if (child && child.nodeType === 1 && (child.localName === 'audio' || child.localName === 'video'))
            return child;
    }
    return null;
}
utilities.playAudioVideoCFI = function (text) {
    var media = mediaAtCFI(text);
    if (media)
        media.play();
    return media ? 'true' : 'false';
};
utilities.pauseAudioVideoCFI = function (text) {
    var media = mediaAtCFI(text);
    if (media)
        media.pause();
    return media ? 'true' : 'false';
};

// --- styled copies ------------------------------------------------------------------------

var StyledClone = {};
utilities.StyledClone = StyledClone;

StyledClone.cloneElementWithStyle = function (node) {
    var copy = node.cloneNode(false);
    if (node.nodeType !== 1)
        return copy;
    var rules = window.getMatchedCSSRules ? window.getMatchedCSSRules(node) : [];
    Array.prototype.forEach.call(rules || [], function (rule) {
        for (var i = 0; i < rule.style.length; ++i) {
            var name = rule.style[i];
            copy.style.setProperty(name, rule.style.getPropertyValue(name), rule.style.getPropertyPriority(name));
        }
    });
    for (var j = 0; j < node.style.length; ++j) {
        var property = node.style[j];
        copy.style.setProperty(property, node.style.getPropertyValue(property), node.style.getPropertyPriority(property));
    }
    return copy;
};

StyledClone.cloneSubtreeIntoElementUntil = function (first, target, endContainer, endOffset) {
    for (var node = first; node; node = node.nextSibling) {
        if (cfi._isNodeHiddenFromCFI(node))
            continue;
        var copy = StyledClone.cloneElementWithStyle(node);
        if (node === endContainer && cfi.isTextNode(node))
            copy.data = node.data.substring(0, endOffset);
        target.appendChild(copy);
        if (node === endContainer)
            return true;
        if (node.firstChild && StyledClone.cloneSubtreeIntoElementUntil(node.firstChild, copy, endContainer, endOffset))
            return true;
        if (node.contains && node.contains(endContainer))
            return true;
    }
    return false;
};

StyledClone.cloneFontFaceRules = function (element) {
    var text = '';
    Array.prototype.forEach.call(document.styleSheets, function (sheet) {
        var rules;
        try {
            rules = sheet.cssRules;
        } catch (e) {
            return;
        }
        Array.prototype.forEach.call(rules || [], function (rule) {
            if (rule.type === CSSRule.FONT_FACE_RULE)
                text += rule.cssText + '\n';
        });
    });
    var head = document.createElement('head');
    var style = document.createElement('style');
    style.setAttribute('type', 'text/css');
    style.textContent = text;
    head.appendChild(style);
    element.insertBefore(head, element.firstChild);
};

function isBlock(element) {
    var display = window.getComputedStyle(element).display;
    return display === 'block' || display === 'list-item' || display === 'table';
}

StyledClone.cloneRangeWithStyle = function (range) {
    var start = range.startContainer;
    var built;
    var reachedEnd = false;
    var cutInsideText = cfi.isTextNode(start) && range.startOffset > 0;
    if (cfi.isTextNode(start)) {
        built = start.cloneNode(false);
        built.data = start === range.endContainer ? start.data.substring(range.startOffset, range.endOffset) : start.data.substring(range.startOffset);
        reachedEnd = start === range.endContainer;
    } else {
        var startChild = start.childNodes[range.startOffset] || null;
        built = StyledClone.cloneElementWithStyle(start);
        if (startChild)
            reachedEnd = StyledClone.cloneSubtreeIntoElementUntil(startChild, built, range.endContainer, range.endOffset);
    }
    var current = start;
    var indentFixed = false;
    while (current.parentNode && current.parentNode.nodeType === 1) {
        var parent = current.parentNode;
        var wrapper = StyledClone.cloneElementWithStyle(parent);
        if (cutInsideText && !indentFixed && isBlock(parent)) {
            wrapper.style.setProperty('text-indent', '0');
            indentFixed = true;
        }
        if (cfi.isTextNode(start) && window.getComputedStyle(parent).getPropertyValue('page-break-before') === 'always')
            wrapper.style.removeProperty('page-break-before');
        wrapper.appendChild(built);
        if (!reachedEnd && current.nextSibling)
            reachedEnd = StyledClone.cloneSubtreeIntoElementUntil(current.nextSibling, wrapper, range.endContainer, range.endOffset);
        built = wrapper;
        current = parent;
        if (parent.localName === 'html') {
            StyledClone.cloneFontFaceRules(built);
            break;
        }
    }
    return built;
};

utilities.styledHTMLForCFI = function (text, styleText, postProcess) {
    var range = cfi.parseCFI(text);
    if (!range)
        return '';
    var copy = StyledClone.cloneRangeWithStyle(range);
    if (styleText) {
        var head = copy.firstChild && copy.firstChild.localName === 'head' ? copy.firstChild : null;
        if (!head) {
            head = document.createElement('head');
            copy.insertBefore(head, copy.firstChild);
        }
        var style = document.createElement('style');
        style.textContent = styleText;
        head.appendChild(style);
    }
    if (typeof postProcess === 'function')
        postProcess(copy);
    return copy.outerHTML;
};

// --- old locations ----------------------------------------------------------------------------

utilities._nodeForPath = function (path) {
    var entries = parseJSON(path, []);
    var root = document.body || document.documentElement;
    if (!entries.length)
        return document.documentElement;
    var startAt = -1;
    var node = null;
    for (var i = entries.length - 1; i >= 0; --i) {
        if (entries[i].id && document.getElementById(entries[i].id)) {
            node = document.getElementById(entries[i].id);
            startAt = i;
            break;
        }
    }
    if (!node) {
        node = root;
        if (entries[0].tagName && root.tagName.toLowerCase() !== String(entries[0].tagName).toLowerCase())
            return document.documentElement;
        startAt = 0;
    }
    for (var k = startAt + 1; k < entries.length; ++k) {
        var entry = entries[k];
        var child = node.childNodes[Number(entry.index) - 1];
        if (!child || child.nodeType !== 1)
            break;
        if (entry.tagName && child.tagName.toLowerCase() !== String(entry.tagName).toLowerCase())
            break;
        if (entry.className && child.className && child.className !== entry.className)
            break;
        node = child;
    }
    return node;
};

utilities.cfiLocationsForRanges = function (json) {
    var locations = parseJSON(json, {});
    var result = {};
    Object.keys(locations).forEach(function (key) {
        var location = locations[key] || {};
        try {
            var startNode = utilities._nodeForPath(location.startPath);
            var endNode = utilities._nodeForPath(location.endPath);
            var range = document.createRange();
            range.setStart(startNode, Math.max(0, Number(location.startOffset) - 1));
            range.setEnd(endNode, Math.max(0, Number(location.endOffset) - 1));
            if (range.collapsed) {
                if (cfi.isTextNode(range.endContainer) && range.endContainer.length > range.endOffset + 1)
                    range.setEnd(range.endContainer, range.endOffset + 1);
                else if (range.startOffset > 0)
                    range.setStart(range.startContainer, range.startOffset - 1);
            }
            if (range.collapsed)
                range.setEndAfter(range.endContainer);
            if (range.collapsed)
                range.setStartBefore(range.startContainer);
            var location2 = utilities.computeCFIForRange(range);
            if (location2)
                result[key] = { cfi: location2, rects: utilities._jsonFromRectList(rangeRects(range)) };
        } catch (e) { }
    });
    return result;
};

utilities.updateDocumentInfo('[[__bookInfo__]]', '[[__gapBetweenPages__]]', Number('[[__paginatedVertically__]]'));
})();
