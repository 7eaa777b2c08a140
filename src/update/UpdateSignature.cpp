#include "update/UpdateSignature.h"

#include "common/Messages.h"

#include <QFile>

#include <sodium.h>

#ifndef ZEMLYAR_UPDATE_PUBLIC_KEY
#define ZEMLYAR_UPDATE_PUBLIC_KEY ""
#endif

namespace {

QByteArray& KeyOverride() {
    static QByteArray key;
    return key;
}

// Feeds the domain tag, the name and the file's bytes into the state; false when the file cannot be read.
bool HashInto(crypto_sign_state* state, const QString& path, const QString& fileName) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        LastErrorText = QStringLiteral("Не вдалося відкрити файл ") + path;
        return false;
    }
    const QByteArray head = QByteArrayLiteral("zemlyar-update\n") + fileName.toUtf8() + '\n';
    crypto_sign_update(state, reinterpret_cast<const unsigned char*>(head.constData()), head.size());
    QByteArray chunk;
    while (!(chunk = f.read(1 << 20)).isEmpty())
        crypto_sign_update(state, reinterpret_cast<const unsigned char*>(chunk.constData()), chunk.size());
    if (f.error() != QFile::NoError) {
        LastErrorText = QStringLiteral("Не вдалося прочитати файл ") + path;
        return false;
    }
    return true;
}

} // namespace

bool UpdateCryptoReady() {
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

QByteArray SignUpdateFile(const QByteArray& secretKey, const QString& path, const QString& fileName) {
    if (!UpdateCryptoReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES) {
        LastErrorText = QStringLiteral("Невірний секретний ключ підпису");
        return {};
    }
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!HashInto(&state, path, fileName)) return {};
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig;
}

bool VerifyUpdateFile(const QByteArray& publicKey, const QString& path, const QString& fileName,
                      const QByteArray& signature) {
    if (!UpdateCryptoReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        LastErrorText = QStringLiteral("Відкритий ключ перевірки оновлень відсутній або невірний");
        return false;
    }
    if (signature.size() != crypto_sign_BYTES) {
        LastErrorText = QStringLiteral("Підпис має невірну довжину");
        return false;
    }
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!HashInto(&state, path, fileName)) return false;
    QByteArray sig = signature;
    if (crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(sig.data()),
                                 reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0) {
        LastErrorText = QStringLiteral("Підпис не відповідає файлу");
        return false;
    }
    return true;
}

QByteArray UpdatePublicKey() {
    if (!KeyOverride().isEmpty()) return KeyOverride();
    return QByteArray::fromHex(QByteArrayLiteral(ZEMLYAR_UPDATE_PUBLIC_KEY));
}

TUpdateKeyOverride::TUpdateKeyOverride(const QByteArray& publicKey) : previous_(KeyOverride()) {
    KeyOverride() = publicKey;
}

TUpdateKeyOverride::~TUpdateKeyOverride() {
    KeyOverride() = previous_;
}
