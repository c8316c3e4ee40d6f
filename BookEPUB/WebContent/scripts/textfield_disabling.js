// Keeps a book's form fields from taking input, also fields added later.
(function () {
'use strict';
var textTypes = { text: 1, search: 1, tel: 1, url: 1, email: 1, password: 1, number: 1, textarea: 1 };
function isTextField(node) {
    if (!node || node.nodeType !== 1)
        return false;
    var name = node.localName;
    if (name === 'input' || name === 'textarea')
        return true;
    var type = node.getAttribute('type');
    return !!type && textTypes.hasOwnProperty(type.toLowerCase());
}
function disable(node) {
    if (isTextField(node) && !node.hasAttribute('disabled'))
        node.setAttribute('disabled', 'disabled');
}
function disableTree(node) {
    disable(node);
    if (node.querySelectorAll)
        Array.prototype.forEach.call(node.querySelectorAll('input, textarea, [type]'), disable);
}
document.addEventListener('DOMContentLoaded', function () {
    Array.prototype.forEach.call(document.querySelectorAll('input, textarea'), disable);
    new MutationObserver(function (records) {
        records.forEach(function (record) {
            if (record.type === 'childList')
                Array.prototype.forEach.call(record.addedNodes, disableTree);
            else if (record.type === 'attributes' && !record.target.hasAttribute('disabled'))
                disable(record.target);
        });
    }).observe(document, { attributes: true, childList: true, subtree: true, characterData: true });
}, false);
})();
