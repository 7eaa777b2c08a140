#pragma once
// Detached Ed25519 signatures of update files (libsodium, the pre-hashed multi-part form, so a file of any
// size is read in pieces). The signed message is the file's name and its bytes: a valid installer renamed to
// look like another version no longer verifies.
#include "common/Result.h"

#include <QByteArray>
#include <QString>

constexpr int kUpdatePublicKeyBytes = 32;
constexpr int kUpdateSecretKeyBytes = 64;
constexpr int kUpdateSignatureBytes = 64;

struct TUpdateKeyPair {
    QByteArray PublicKey; // 32 bytes
    QByteArray SecretKey; // 64 bytes
};

bool UpdateCryptoReady(); // sodium_init succeeded
TUpdateKeyPair GenerateUpdateKeyPair();

// Signs / verifies the file at path as it would be published under fileName (no folder).
// A failure (unreadable file, bad key length, a signature that does not match) carries its reason.
TResult<QByteArray> SignUpdateFile(const QByteArray& secretKey, const QString& path, const QString& fileName);
TStatus VerifyUpdateFile(const QByteArray& publicKey, const QString& path, const QString& fileName,
                         const QByteArray& signature);

// The maker's public key the program trusts, built in from keys/update-signing.pub.
QByteArray UpdatePublicKey();

// Replaces the trusted key inside this process for its lifetime (tests sign with their own key).
class TUpdateKeyOverride {
public:
    explicit TUpdateKeyOverride(const QByteArray& publicKey);
    ~TUpdateKeyOverride();
    TUpdateKeyOverride(const TUpdateKeyOverride&) = delete;
    TUpdateKeyOverride& operator=(const TUpdateKeyOverride&) = delete;

private:
    QByteArray previous_;
};
