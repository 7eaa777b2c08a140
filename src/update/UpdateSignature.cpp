/*
 * Signs and verifies update files with libsodium's multi-part Ed25519 API. HashInto feeds a fixed
 * tag, the published file name and the file's bytes into a crypto_sign_state. SignUpdateFile and
 * VerifyUpdateFile then finish that state with the secret or the public key. Each entry point
 * calls UpdateCryptoReady first, which runs sodium_init once. The trusted key comes from a hex
 * build-time define unless a TUpdateKeyOverride has set one in this process.
 */
#include "update/UpdateSignature.h"

#include <QFile>

#include <sodium.h>

#ifndef ZEMLYAR_UPDATE_PUBLIC_KEY
#define ZEMLYAR_UPDATE_PUBLIC_KEY ""
#endif

namespace {

QByteArray& KeyOverride() {
    // Shared by UpdatePublicKey and TUpdateKeyOverride; a non-empty value takes precedence over
    // the built-in key.
    static QByteArray key;
    return key;
}

// Feeds the domain tag, the name and the file's bytes into the state; fails when the file cannot be read.
TStatus HashInto(crypto_sign_state* state, const QString& path, const QString& fileName) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Failed(QStringLiteral("Не вдалося відкрити файл ") + path);
    // The tag and the name end with newlines, which fixes where the name ends, so the same bytes
    // signed under a different name do not verify.
    const QByteArray head = QByteArrayLiteral("zemlyar-update\n") + fileName.toUtf8() + '\n';
    crypto_sign_update(state, reinterpret_cast<const unsigned char*>(head.constData()), head.size());
    QByteArray chunk;
    // Reads 1 MiB at a time, so a large installer is never held in memory whole. An empty read
    // ends the loop, and f.error() then tells the end of the file from a failed read.
    while (!(chunk = f.read(1 << 20)).isEmpty())
        crypto_sign_update(state, reinterpret_cast<const unsigned char*>(chunk.constData()), chunk.size());
    if (f.error() != QFile::NoError) return Failed(QStringLiteral("Не вдалося прочитати файл ") + path);
    return {};
}

} // namespace

bool UpdateCryptoReady() {
    // The static is initialised once, so sodium_init runs on the first call only and its result is
    // reused.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

TUpdateKeyPair GenerateUpdateKeyPair() {
    TUpdateKeyPair k;
    if (!UpdateCryptoReady()) return k;
    k.PublicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.SecretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.PublicKey.data()),
                        reinterpret_cast<unsigned char*>(k.SecretKey.data()));
    return k;
}

TResult<QByteArray> SignUpdateFile(const QByteArray& secretKey, const QString& path,
                                   const QString& fileName) {
    if (!UpdateCryptoReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return Failed(QStringLiteral("Невірний секретний ключ підпису"));
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (TStatus hashed = HashInto(&state, path, fileName); !hashed) return hashed;
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}

TStatus VerifyUpdateFile(const QByteArray& publicKey, const QString& path, const QString& fileName,
                         const QByteArray& signature) {
    if (!UpdateCryptoReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return Failed(QStringLiteral("Відкритий ключ перевірки оновлень відсутній або невірний"));
    if (signature.size() != crypto_sign_BYTES) return Failed(QStringLiteral("Підпис має невірну довжину"));
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (TStatus hashed = HashInto(&state, path, fileName); !hashed) return hashed;
    QByteArray sig = signature;
    if (crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(sig.data()),
                                 reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return Failed(QStringLiteral("Підпис не відповідає файлу"));
    return {};
}

QByteArray UpdatePublicKey() {
    if (!KeyOverride().isEmpty()) return KeyOverride();
    return QByteArray::fromHex(QByteArrayLiteral(ZEMLYAR_UPDATE_PUBLIC_KEY));
}

// Saves the previous override and restores it on destruction, so nested overrides unwind in
// reverse order.
TUpdateKeyOverride::TUpdateKeyOverride(const QByteArray& publicKey) : previous_(KeyOverride()) {
    KeyOverride() = publicKey;
}

TUpdateKeyOverride::~TUpdateKeyOverride() {
    KeyOverride() = previous_;
}
