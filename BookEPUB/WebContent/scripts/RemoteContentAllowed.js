[
  {
    "trigger": {
      "url-filter": ".*",
      "load-type": [
        "third-party"
      ]
    },
    "action": {
      "type": "block-cookies"
    }
  },
  {
    "trigger": {
      "url-filter": "about:blank"
    },
    "action": {
      "type": "ignore-previous-rules"
    }
  },
  {
    "trigger": {
      "url-filter": "^foliraimg?://.*"
    },
    "action": {
      "type": "ignore-previous-rules"
    }
  }
]
