// EPUB 3 triggers: an epub:trigger element listens on its observer for an
// event and acts on the element its ref names. Triggers and observers that
// book scripts insert, remove or move later are followed with a mutation
// observer.
(function () {
'use strict';
var kEPUBNameSpace = 'http://www.idpf.org/2007/ops';
var kXMLEventsNameSpace = 'http://www.w3.org/2001/xml-events';
var registrations = new Map();   // trigger → { observer, event, capture, listener }
var pending = [];

function eventAttribute(trigger, name) {
    return trigger.getAttributeNS(kXMLEventsNameSpace, name) || trigger.getAttribute('ev:' + name) || '';
}

function act(trigger, event) {
    if (eventAttribute(trigger, 'propagate') === 'stop')
        event.stopPropagation();
    if (eventAttribute(trigger, 'defaultAction') === 'cancel')
        event.preventDefault();
    var ref = trigger.getAttribute('ref');
    var target = ref ? document.getElementById(ref) : null;
    if (!target)
        return;
    switch (trigger.getAttribute('action')) {
    case 'show':
        target.style.visibility = 'visible';
        break;
    case 'hide':
        target.style.visibility = 'hidden';
        break;
    case 'play':
        if (target.seekable && target.seekable.length > 0)
            target.currentTime = target.seekable.start(0);
        if (target.play)
            target.play();
        break;
    case 'pause':
        if (target.pause)
            target.pause();
        break;
    case 'resume':
        if (target.play)
            target.play();
        break;
    case 'mute':
        target.muted = true;
        break;
    case 'unmute':
        target.muted = false;
        break;
    }
}

function addPending(trigger) {
    if (pending.indexOf(trigger) < 0)
        pending.push(trigger);
}

function register(trigger) {
    if (registrations.has(trigger))
        return true;
    var eventName = eventAttribute(trigger, 'event');
    var observerId = eventAttribute(trigger, 'observer');
    if (!eventName || !observerId)
        return true;
    var observer = document.getElementById(observerId);
    if (!observer) {
        addPending(trigger);
        return false;
    }
    var capture = eventAttribute(trigger, 'phase') === 'capture';
    var listener = function (event) { act(trigger, event); };
    observer.addEventListener(eventName, listener, capture);
    registrations.set(trigger, { observer: observer, event: eventName, capture: capture, listener: listener });
    return true;
}

function unregister(trigger, observerLeft) {
    var record = registrations.get(trigger);
    if (!record)
        return;
    record.observer.removeEventListener(record.event, record.listener, record.capture);
    registrations.delete(trigger);
    if (observerLeft)
        addPending(trigger);
}

function triggersUnder(node) {
    if (!node || !node.getElementsByTagNameNS)
        return [];
    var found = Array.prototype.slice.call(node.getElementsByTagNameNS(kEPUBNameSpace, 'trigger'));
    if (node.namespaceURI === kEPUBNameSpace && node.localName === 'trigger')
        found.unshift(node);
    return found;
}

function retryPending() {
    var waiting = pending;
    pending = [];
    waiting.forEach(function (trigger) {
        if (trigger.isConnected)
            register(trigger);
    });
}

triggersUnder(document).forEach(register);

new MutationObserver(function (records) {
    records.forEach(function (record) {
        Array.prototype.forEach.call(record.removedNodes, function (removed) {
            registrations.forEach(function (registration, trigger) {
                if (!trigger.isConnected)
                    unregister(trigger, false);
                else if (!registration.observer.isConnected)
                    unregister(trigger, true);
            });
            pending = pending.filter(function (trigger) { return trigger.isConnected; });
        });
        Array.prototype.forEach.call(record.addedNodes, function (added) {
            var parent = added.parentNode || document;
            triggersUnder(parent).forEach(register);
        });
    });
    retryPending();
}).observe(document, { childList: true, subtree: true });
})();
