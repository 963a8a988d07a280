// The command bridge of a top-level page. bridge_script() (shell/bridge.cpp) calls this function
// with Qt's QWebChannel and the page extensions: [{ family, name, run }], where run is a page
// script's function (call, report).
(function (QWebChannel, extensions) {
  'use strict';
  // One channel per page: a second QWebChannel on the transport would take its messages away
  // from the first. Sub-frames get no transport at all.
  if (window.__TRAVALTO__ || !window.qt || !window.qt.webChannelTransport) { return; }
  const transport = window.qt.webChannelTransport;
  const documentToken = Array.from(crypto.getRandomValues(new Uint32Array(4)),
    function (word) { return word.toString(16); }).join('-');
  const pending = new Map();
  let nextId = 1;
  const native = new Promise(function (resolve) {
    new QWebChannel(transport, function (channel) {
      const object = channel.objects.travalto_bridge;
      object.answered.connect(function (document, id, ok, payload) {
        if (document !== documentToken) { return; }
        const call = pending.get(id);
        if (!call) { return; }
        pending.delete(id);
        if (ok) { call.resolve(JSON.parse(payload)); } else { call.reject(payload); }
      });
      resolve(object);
    });
  });

  function caller(family, noun) {
    return function (what, args) {
      return new Promise(function (resolve, reject) {
        let argsJson;
        try {
          argsJson = JSON.stringify(args === undefined ? {} : args);
        } catch (error) {
          reject('invalid args for ' + noun + ' `' + String(what) + '`: ' +
            String(error && error.message || error));
          return;
        }
        if (argsJson === undefined) { argsJson = '{}'; }
        const id = nextId++;
        pending.set(id, { resolve: resolve, reject: reject });
        native.then(function (object) { object.call(documentToken, id, family, String(what), argsJson); });
      });
    };
  }

  Object.defineProperty(window, '__TRAVALTO__', {
    value: Object.freeze({ invoke: caller('command', 'command') }),
    writable: false, enumerable: false, configurable: false
  });

  // A page script that throws, or whose fire-and-forget call is refused, is reported on the
  // page's console (which the program logs) and the next one still runs.
  extensions.forEach(function (extension) {
    function report(error) {
      console.warn('travalto: page script ' + extension.family + '/' + extension.name + ': ' +
        String(error));
    }
    try {
      extension.run(caller(extension.family, 'operation'), report);
    } catch (error) {
      report(error);
    }
  });
})
