[
  {
    "trigger": {
      "url-filter": ".*",
      "load-type": [
        "third-party"
      ]
    },
    "action": {
      "type": "block"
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
  },
  {
    "trigger": {
      "url-filter": "^folira?://.*"
    },
    "action": {
      "type": "ignore-previous-rules"
    }
  }
]
