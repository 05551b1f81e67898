
/* The code viewer's own part: colours the snippet with highlight.js (above)
   in the language the message names, and picks the page's colour style. */
(function () {
  'use strict';
  var aliases = {
    'objective-c': 'objectivec', 'objc': 'objectivec', 'c++': 'cpp', 'c#': 'cs', 'csharp': 'cs',
    'js': 'javascript', 'ts': 'typescript', 'sh': 'bash', 'shell': 'bash', 'py': 'python',
    'golang': 'go', 'html': 'xml', 'rb': 'ruby', 'kt': 'kotlin'
  };
  var darkStyles = ['black', 'dark', 'monokai', 'darcula', 'dracula', 'night'];

  function languageOf(type) {
    var name = String(type || '').trim().toLowerCase().replace(/^(language|languare|lang)-/, '');
    return aliases[name] || name;
  }

  function applyStyle() {
    var style = String(document.body.getAttribute('data-style') || '').toLowerCase();
    document.body.className = darkStyles.indexOf(style) >= 0 ? 'theme-dark' : 'theme-light';
  }

  function colour() {
    var code = document.querySelector('pre.code-lines code');
    if (!code || !window.hljs) return;
    var name = languageOf(code.className);
    var text = code.textContent;
    var result = name && hljs.getLanguage(name) ? hljs.highlight(name, text, true) : hljs.highlightAuto(text);
    code.innerHTML = result.value;
    code.className = 'hljs' + (result.language ? ' ' + result.language : '');
    document.body.setAttribute('data-language', result.language || '');
  }

  document.addEventListener('DOMContentLoaded', function () {
    applyStyle();
    colour();
  });
})();
