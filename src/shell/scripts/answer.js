// Run in a page after a wake from sleep (shell/wake_check.cpp) to learn that its script thread is
// free: the engine hands back the value once it has run.
(function () {
  'use strict';
  return true;
})
