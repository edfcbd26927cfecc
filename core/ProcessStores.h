#pragma once
// Process-wide stores (settings stores, bank stores, MIDI maps) are made on first use and never
// destroyed at process exit, since other threads may still read them while it exits. A plug-in
// module, though, can be unloaded while the process goes on: when the host is done with it (no
// instance left) its exit hands the stores back here, so that unloading it leaves nothing
// behind. A store used again afterwards is made again.

// Called by a store when it is made: how to free it. Each function is kept once.
void registerProcessStore(void (*release)());

// Frees every registered store, the newest first, and forgets them. Only when no plug-in object
// or other user of a store is left.
void releaseProcessStores();
