/*
 * Wraps OpenSSL's block encoder.
 */
#include "base64.h"

#include <openssl/evp.h>

#include <vector>

namespace travalto {

std::string base64_encode(std::string_view bytes) {
    // Four characters per started group of three bytes, plus the encoder's NUL: 4 bytes need 9, of
    // which 8 are returned.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int written =
        EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()),
                       static_cast<std::size_t>(written));
}

} // namespace travalto
