#pragma once

// Readies the crypto library once per process, before its first use. The
// library's own clean-up at exit is turned off: worker threads may still
// draw random bytes or digests while the process exits, and a library torn
// down under them crashes.
void OsCryptoLibraryInitialize();
