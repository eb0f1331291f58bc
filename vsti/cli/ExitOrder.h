#pragma once
// The edition's part in the ending of the host's process.

// Ends the running instance's GUI thread when the process exits, before the
// exit handlers registered until now run (those of the libraries the
// tracker's start-up loaded: the display's drivers, say). Call it on the
// host's thread once an instance has started; the first call counts.
void EndInstanceBeforeExitHandlers();
