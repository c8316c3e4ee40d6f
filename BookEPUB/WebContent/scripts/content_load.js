// Tells native code that the document and its resources have loaded.
(function () {
'use strict';
window.addEventListener('load', function () {
    Folira.postMessage('BENavigationHandlerJSLoadComplete', true);
}, false);
})();
