#include "OsCryptoLibrary.h"

#include <openssl/crypto.h>

#include <mutex>

void OsCryptoLibraryInitialize()
{
    static std::once_flag once;
    std::call_once(once, [] { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); });
}
