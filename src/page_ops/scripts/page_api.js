// The page-side API of the shell's operations: the frozen global window.__TRAVALTO_SHELL__, whose
// functions all return promises.
(function (call) {
  'use strict';
  function freezeDeep(object) {
    Object.values(object).forEach(function (value) {
      if (value && typeof value === 'object') { freezeDeep(value); }
    });
    return Object.freeze(object);
  }
  function op(name) { return function () { return call(name); }; }
  const api = freezeDeep({
    app: { getName: op('app.name'), getVersion: op('app.version'), getIdentifier: op('app.identifier') },
    opener: { open: function (target) { return call('opener.open', { target: String(target) }); } },
    dialog: {
      message: function (message, options) {
        return call('dialog.message', { message: String(message), title: options && options.title, kind: options && options.kind });
      },
      confirm: function (message, options) {
        return call('dialog.confirm', { message: String(message), title: options && options.title });
      }
    },
    notification: {
      isPermissionGranted: op('notification.is_permission_granted'),
      send: function (title, body) {
        return call('notification.show', { title: String(title), body: body === undefined ? '' : String(body) });
      }
    },
    os: {
      eol: op('os.eol'), type: op('os.type'), platform: op('os.platform'), family: op('os.family'),
      version: op('os.version'), arch: op('os.arch'), exeExtension: op('os.exe_extension')
    },
    process: {
      exit: function (code) { return call('process.exit', { code: code === undefined ? 0 : code }); },
      relaunch: op('process.relaunch')
    },
    log: { write: function (level, message) { return call('log.write', { level: String(level), message: String(message) }); } },
    window: {
      show: op('window.show'), hide: op('window.hide'), close: op('window.close'),
      setFocus: op('window.set_focus'), minimize: op('window.minimize'),
      setSize: function (width, height) { return call('window.set_size', { width: width, height: height }); },
      setPosition: function (x, y) { return call('window.set_position', { x: x, y: y }); },
      innerSize: op('window.inner_size'), outerPosition: op('window.outer_position')
    }
  });
  Object.defineProperty(window, '__TRAVALTO_SHELL__', {
    value: api, writable: false, enumerable: false, configurable: false
  });
})
