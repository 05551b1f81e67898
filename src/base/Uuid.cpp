/*
 * Draws bytes from OpenSSL's RAND_bytes and formats sixteen of them as a version 4 UUID in five
 * dash-separated hex groups. It throws rather than return anything when the random source fails.
 */
#include "base/Uuid.h"

#include "base/Digest.h"

#include <openssl/rand.h>

#include <climits>
#include <stdexcept>

namespace base {

std::string Uuid::random() {
    std::string bytes = randomBytes(16);
    // The top nibble of byte 6 becomes 4 and the top two bits of byte 8 become 10. The thirteenth
    // hex digit is therefore always 4, and the seventeenth is one of the values 8 through 11.
    bytes[6] = static_cast<char>((static_cast<unsigned char>(bytes[6]) & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<char>((static_cast<unsigned char>(bytes[8]) & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string hex = Digest::hex(bytes, true);
    return hex.substr(0, 8) + '-' + hex.substr(8, 4) + '-' + hex.substr(12, 4) + '-' +
           hex.substr(16, 4) + '-' + hex.substr(20, 12);
}

std::string Uuid::randomBytes(size_t count) {
    std::string out(count, '\0');
    size_t done = 0;
    while (done < count) {
        // RAND_bytes takes an int length, so larger requests are filled in chunks of at most
        // INT_MAX bytes. A count of zero returns an empty string.
        const size_t n = std::min<size_t>(count - done, INT_MAX);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data() + done),
                       static_cast<int>(n)) != 1) {
            // Never hand out predictable bytes in place of random ones.
            throw std::runtime_error("secure random source unavailable");
        }
        done += n;
    }
    return out;
}

}  // namespace base
