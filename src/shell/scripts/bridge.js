// The command bridge of a top-level page. bridge_script() (shell/bridge.cpp) calls this function
// with Qt's QWebChannel, the page extensions: [{ family, name, run }], where run is a page
// script's function (call, report), and the origins the bridge serves.
(function (QWebChannel, extensions, origins) {
  'use strict';
  // One channel per page: a second QWebChannel on the transport would take its messages away
  // from the first. Sub-frames get no transport at all.
  if (window.__TRAVALTO__) { return; }
  // Qt hands its transport to every top-level document, before any of the document's scripts
  // runs. Only a document of the bridge's origins keeps it; any other (another site, the engine's
  // error page, whose origin is opaque) has it taken away here, and any later one with it, so
  // that nothing it sends reaches the shell.
  const qt = window.qt !== null && typeof window.qt === 'object' ? window.qt : {};
  const served = origins.indexOf(location.origin) >= 0;
  const transport = served ? qt.webChannelTransport : undefined;
  Object.defineProperty(qt, 'webChannelTransport', {
    get: function () { return transport; }, set: function () {}, enumerable: true, configurable: false
  });
  Object.defineProperty(window, 'qt', { value: qt, writable: false, enumerable: true, configurable: false });
  if (!transport) { return; }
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
