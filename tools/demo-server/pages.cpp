/*
 * Builds the HTML pages and the avatar image that the demo server hands out. The pages are
 * constant templates: the CRM and simple pages have {{...}} markers filled in by text replacement
 * on a fresh copy, while the two floating pages go out unchanged and fill themselves from their
 * query string in the browser. Replacement does no escaping, so whatever goes into a marker must
 * already suit its place in HTML or script. The page scripts reach the host program through
 * window.__TRAVALTO__.invoke and show a message when that bridge is absent.
 */
#include "pages.h"

#include <cctype>

namespace travalto {

namespace {

// Replaces each occurrence from left to right. The search resumes after the inserted text, so a
// replacement that contains the marker itself is not expanded again and cannot loop forever. The
// marker must not be empty.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Goes into the {{STYLE}} marker of both the CRM and the simple template, so a change here affects
// all of those pages; the floating pages carry their own styles.
constexpr std::string_view base_style = R"CSS(
  body{font-family:system-ui,sans-serif;margin:0;padding:24px;background:#0f1e3a;color:#eef2f8}
  h1{font-size:22px;margin:0 0 16px}
  a{color:#4fd18b}
  button{margin:4px;padding:8px 12px;border:0;border-radius:6px;background:#2e9e5e;color:#fff;
         font-size:14px;cursor:pointer}
  #out{margin-top:16px;padding:12px;background:#081326;border-radius:6px;font-family:monospace;
       white-space:pre-wrap;min-height:60px}
)CSS";

// Each button's data-command is passed to runCommand on click, with arguments from sampleArgs when
// the command has an entry there; a new command without arguments needs only a button. runCommand
// records each outcome twice, as a line in #out and as an entry in window.__results, and turns a
// synchronous throw from invoke into a rejection so that both take the same path. It rethrows
// after reporting, so a caller sees the failure too; the click and load handlers swallow it
// because it is already shown. An undefined result is reported as null.
constexpr std::string_view crm_template = R"HTML(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Travalto CRM</title>
<style>{{STYLE}}</style>
</head>
<body>
<header id="session">{{SESSION}}</header>
<section id="commands">
  <button id="btn-app_version" data-command="app_version">app_version</button>
  <button id="btn-check_for_updates" data-command="check_for_updates">check_for_updates</button>
  <button id="btn-download_and_install_update" data-command="download_and_install_update">download_and_install_update</button>
  <button id="btn-focus_main_window" data-command="focus_main_window">focus_main_window</button>
  <button id="btn-show_incoming_call" data-command="show_incoming_call">show_incoming_call</button>
  <button id="btn-close_incoming_call" data-command="close_incoming_call">close_incoming_call</button>
  <button id="btn-show_call_mini" data-command="show_call_mini">show_call_mini</button>
  <button id="btn-close_call_mini" data-command="close_call_mini">close_call_mini</button>
</section>
<section id="links">{{LINKS}}</section>
<div id="out"></div>
<script>
(function () {
  'use strict';
  var avatar = function (initials) {
    return location.origin + '/travalto/avatar.svg?initiales=' + initials + '&taille=64';
  };
  var sampleArgs = {
    show_incoming_call: function () {
      return { roomId: 'salle-42', callerName: 'Zoé Martin',
               callerSub: 'Appel vocal — Chantier Lyon', avatarUrl: avatar('ZM') };
    },
    show_call_mini: function () {
      return { roomId: 'salle-42', callerName: 'Zoé Martin', startedTsMs: Date.now(),
               myName: 'Camille Durand', avatarMe: avatar('CD'), avatarPeer: avatar('ZM') };
    }
  };
  var out = document.getElementById('out');
  window.__results = [];
  function report(name, ok, value) {
    var line = document.createElement('div');
    line.className = 'line';
    line.dataset.command = name;
    line.dataset.ok = ok ? 'true' : 'false';
    line.textContent = ok ? name + ' → ' + JSON.stringify(value === undefined ? null : value)
                          : name + ' ✗ ' + value;
    out.appendChild(line);
    window.__results.push(ok ? { command: name, ok: true, value: value === undefined ? null : value }
                             : { command: name, ok: false, error: value });
  }
  function errorText(err) {
    if (typeof err === 'string') return err;
    if (err && typeof err.message === 'string') return err.message;
    return String(err);
  }
  // Calls one bridge command, shows its answer in #out and returns the promise.
  window.runCommand = function (name, args) {
    var bridge = window.__TRAVALTO__;
    if (!bridge || typeof bridge.invoke !== 'function') {
      report(name, false, 'pont indisponible');
      return Promise.reject('pont indisponible');
    }
    var call;
    try {
      call = args === undefined ? bridge.invoke(name) : bridge.invoke(name, args);
    } catch (err) {
      call = Promise.reject(err);
    }
    return Promise.resolve(call).then(function (value) {
      report(name, true, value);
      return value;
    }, function (err) {
      report(name, false, errorText(err));
      throw err;
    });
  };
  document.querySelectorAll('#commands button').forEach(function (button) {
    button.addEventListener('click', function () {
      var name = button.dataset.command;
      var args = sampleArgs[name] ? sampleArgs[name]() : undefined;
      window.runCommand(name, args).catch(function () {});
    });
  });
  var runOnLoad = {{RUN}};
  if (runOnLoad) {
    window.addEventListener('load', function () {
      window.runCommand(runOnLoad, sampleArgs[runOnLoad] ? sampleArgs[runOnLoad]() : undefined)
        .catch(function () {});
    });
  }
})();
</script>
</body>
</html>
)HTML";

// The title marker appears twice, in the head and in the heading; replace_all fills both.
constexpr std::string_view simple_template = R"HTML(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{TITLE}}</title>
<style>{{STYLE}}</style>
</head>
<body>
<h1>{{TITLE}}</h1>
{{CONTENT}}
</body>
</html>
)HTML";

// Both arguments are inserted as raw HTML, so a caller with variable text must pass it through
// html_escape first. The title is filled in last, which means a {{TITLE}} marker inside the
// content would be filled as well.
std::string simple_page(std::string_view title, std::string_view content) {
    std::string page(simple_template);
    replace_all(page, "{{STYLE}}", base_style);
    replace_all(page, "{{CONTENT}}", content);
    replace_all(page, "{{TITLE}}", title);
    return page;
}

// The script reads name, sub, room and avatar from the query string and sets the texts through
// textContent, so markup in a caller's name shows as plain characters. The image stays hidden when
// avatar is missing or empty. All parameters are also exposed in window.__received, where a test
// can compare them with what was sent. The button asks the bridge for close_incoming_call, and a
// missing bridge or a rejected call is written to #status.
constexpr std::string_view floating_incoming = R"HTML(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Appel entrant — Travalto</title>
<style>
  html,body{background:transparent;margin:0;height:100%;overflow:hidden}
  body{font-family:system-ui,sans-serif;color:#eef2f8}
  .card{box-sizing:border-box;margin:8px;height:calc(100% - 16px);padding:20px;border-radius:16px;
        background:rgba(15,30,58,.94);display:flex;flex-direction:column;align-items:center;gap:10px}
  #avatar{width:96px;height:96px;border-radius:50%;object-fit:cover}
  #caller-name{font-size:20px;font-weight:600;text-align:center}
  #caller-sub,#room{font-size:13px;opacity:.8;text-align:center}
  button{margin-top:auto;padding:10px 24px;border:0;border-radius:20px;background:#d94b4b;color:#fff;
         font-size:15px;cursor:pointer}
</style>
</head>
<body>
<div class="card">
  <img id="avatar" alt="" hidden>
  <div id="caller-name"></div>
  <div id="caller-sub"></div>
  <div id="room"></div>
  <div id="status"></div>
  <button id="btn-close" type="button">Fermer</button>
</div>
<script>
(function () {
  'use strict';
  var query = new URLSearchParams(location.search);
  var received = {};
  query.forEach(function (value, key) { received[key] = value; });
  window.__received = received;
  var text = function (key) { return query.has(key) ? query.get(key) : ''; };
  document.getElementById('caller-name').textContent = text('name');
  document.getElementById('caller-sub').textContent = text('sub');
  document.getElementById('room').textContent = text('room');
  if (text('avatar') !== '') {
    var img = document.getElementById('avatar');
    img.src = text('avatar');
    img.hidden = false;
  }
  document.getElementById('btn-close').addEventListener('click', function () {
    var bridge = window.__TRAVALTO__;
    if (!bridge) { document.getElementById('status').textContent = 'pont indisponible'; return; }
    Promise.resolve(bridge.invoke('close_incoming_call')).catch(function (err) {
      document.getElementById('status').textContent = String(err && err.message || err);
    });
  });
})();
</script>
</body>
</html>
)HTML";

// Uses the same query-string scheme as the incoming-call page, with the keys name, me, room, avMe,
// avPeer and started. The start time is in milliseconds since the epoch, and one that is not a
// number falls back to the current time. Elapsed time is computed afresh from the clock at each
// tick, so delayed timers cause no drift, and a start in the future shows 00:00. Minutes do not
// roll over into hours: 3725 seconds shows as 62:05.
constexpr std::string_view floating_call = R"HTML(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Appel en cours</title>
<style>
  html,body{background:transparent;margin:0;height:100%;overflow:hidden}
  body{font-family:system-ui,sans-serif;color:#eef2f8}
  .card{box-sizing:border-box;margin:6px;height:calc(100% - 12px);padding:14px;border-radius:14px;
        background:rgba(15,30,58,.94);display:flex;flex-direction:column;gap:8px}
  .row{display:flex;align-items:center;gap:10px}
  img{width:40px;height:40px;border-radius:50%;object-fit:cover}
  #elapsed{font-size:22px;font-variant-numeric:tabular-nums;font-weight:600}
  #peer-name{font-size:16px;font-weight:600}
  #my-name,#room{font-size:12px;opacity:.8}
  button{margin-top:auto;padding:8px 18px;border:0;border-radius:18px;background:#d94b4b;color:#fff;
         font-size:14px;cursor:pointer}
</style>
</head>
<body>
<div class="card">
  <div class="row">
    <img id="av-peer" alt="" hidden>
    <div>
      <div id="peer-name"></div>
      <div id="elapsed">00:00</div>
    </div>
  </div>
  <div class="row">
    <img id="av-me" alt="" hidden>
    <div id="my-name"></div>
    <div id="room"></div>
  </div>
  <div id="status"></div>
  <button id="btn-hangup" type="button">Raccrocher</button>
</div>
<script>
(function () {
  'use strict';
  var query = new URLSearchParams(location.search);
  var received = {};
  query.forEach(function (value, key) { received[key] = value; });
  window.__received = received;
  var text = function (key) { return query.has(key) ? query.get(key) : ''; };
  document.getElementById('peer-name').textContent = text('name');
  document.getElementById('my-name').textContent = text('me');
  document.getElementById('room').textContent = text('room');
  [['avMe', 'av-me'], ['avPeer', 'av-peer']].forEach(function (pair) {
    if (text(pair[0]) !== '') {
      var img = document.getElementById(pair[1]);
      img.src = text(pair[0]);
      img.hidden = false;
    }
  });
  var started = Number(text('started'));
  if (!isFinite(started)) started = Date.now();
  var pad = function (n) { return (n < 10 ? '0' : '') + n; };
  function tick() {
    var seconds = Math.max(0, Math.floor((Date.now() - started) / 1000));
    document.getElementById('elapsed').textContent =
      pad(Math.floor(seconds / 60)) + ':' + pad(seconds % 60);
  }
  tick();
  setInterval(tick, 500);
  document.getElementById('btn-hangup').addEventListener('click', function () {
    var bridge = window.__TRAVALTO__;
    if (!bridge) { document.getElementById('status').textContent = 'pont indisponible'; return; }
    Promise.resolve(bridge.invoke('close_call_mini')).catch(function (err) {
      document.getElementById('status').textContent = String(err && err.message || err);
    });
  });
})();
</script>
</body>
</html>
)HTML";

} // namespace

// Covers the five characters that matter in element text and in quoted attributes, so the result
// fits both uses made of it in crm_page.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // A single pass over the input means the ampersands it produces are not escaped again: "a<b&c"
    // becomes "a&lt;b&amp;c". Bytes of multi-byte UTF-8 characters match no case and are copied as
    // they are.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A display name selects the greeting, and its absence the signed-out notice with a link back to
// sign_in_url. Both of those values are escaped here, but links is inserted as it stands and must
// already be valid HTML.
std::string crm_page(const std::optional<std::string>& display_name, std::string_view sign_in_url,
                     std::string_view run_on_load, std::string_view links) {
    std::string session;
    if (display_name) {
        session = "<h1 id=\"greeting\">Bonjour, " + html_escape(*display_name) + "</h1>";
    } else {
        session = "<h1 id=\"greeting\">Vous n’êtes pas connecté</h1>"
                  "<p><a id=\"sign-in-link\" href=\"" +
                  html_escape(sign_in_url) + "\">Retour à la connexion</a></p>";
    }
    std::string page(crm_template);
    replace_all(page, "{{STYLE}}", base_style);
    replace_all(page, "{{SESSION}}", session);
    replace_all(page, "{{LINKS}}", links);
    // Builds a quoted JavaScript string for the {{RUN}} marker. An empty run_on_load gives '',
    // which is falsy in the script, so nothing runs on load.
    std::string run = "'";
    for (const char c : run_on_load) {
        // Keeping only letters, digits and underscores means no quote, backslash or tag can end
        // the string or the script early. "show_call_mini" passes unchanged, while "a-b'" becomes
        // "ab".
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            run += c;
        }
    }
    replace_all(page, "{{RUN}}", run + "'");
    return page;
}

std::string reset_page() {
    return simple_page("Réinitialisation du mot de passe",
                       "<p>Saisissez l’adresse e-mail de votre compte : un lien de "
                       "réinitialisation vous sera envoyé.</p>"
                       "<form onsubmit=\"return false\"><input type=\"email\" "
                       "placeholder=\"vous@exemple.fr\"> <button>Envoyer le lien</button></form>");
}

std::string signup_page() {
    return simple_page("Créer un compte Travalto",
                       "<p>L’inscription des installateurs RGE se fait en quelques minutes.</p>"
                       "<form onsubmit=\"return false\"><input type=\"text\" "
                       "placeholder=\"Raison sociale\"> <input type=\"email\" "
                       "placeholder=\"vous@exemple.fr\"> <button>Créer mon compte</button></form>");
}

std::string floating_incoming_page() {
    return std::string(floating_incoming);
}

std::string floating_call_page() {
    return std::string(floating_call);
}

// Keeps the first two letters in upper case and skips everything else: "zm" gives "ZM" and "j-p d"
// gives "JP". With no letters the circle is drawn empty.
std::string avatar_svg(std::string_view initials) {
    std::string letters;
    for (char c : initials) {
        // The casts to unsigned char are required, since isalpha and toupper are undefined for
        // negative values, which bytes of accented UTF-8 letters become where char is signed. In
        // the default C locale such bytes are not letters and are dropped, so "é" contributes
        // nothing. What remains needs no escaping in the SVG.
        if (std::isalpha(static_cast<unsigned char>(c)) && letters.size() < 2) {
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
           "viewBox=\"0 0 64 64\"><circle cx=\"32\" cy=\"32\" r=\"32\" fill=\"#2e9e5e\"/>"
           "<text x=\"32\" y=\"41\" font-family=\"sans-serif\" font-size=\"24\" fill=\"#fff\" "
           "text-anchor=\"middle\">" +
           letters + "</text></svg>";
}

} // namespace travalto
