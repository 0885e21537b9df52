#pragma once
// TrustError: a trust format that does not read (trust root, version record, rotation file,
// accepted state) or a signed statement the app must not act on (bad signature, retired or
// unknown signer, expired record, lower sequence). what() is "<file or address>: <reason>".

#include <stdexcept>

namespace Assets {

class TrustError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Assets
