// zemlyar-sign keygen SECRET_FILE PUBLIC_FILE   a new key pair, each written as one line of hex digits
// zemlyar-sign sign SECRET_FILE FILE [NAME]      writes FILE.sig (64 bytes) for FILE published as NAME
// zemlyar-sign verify PUBLIC_FILE FILE SIG [NAME]
// NAME defaults to FILE's own name.
#include "common/Files.h"
#include "update/UpdateSignature.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// Prints the message with the program's prefix on stderr and returns exit code 1, so callers can
// write return Fail(...).
int Fail(const QString& text) {
    std::fprintf(stderr, "zemlyar-sign: %s\n", text.toUtf8().constData());
    return 1;
}

// Returns an empty array unless the file was read and, after trimming, holds exactly 2 * bytes
// characters that decode to bytes bytes. Both length checks are needed because QByteArray::fromHex
// skips characters that are not hex digits; e.g. with bytes = 4, "00zz1122" has 8 characters but
// decodes to 3 bytes and is refused.
QByteArray ReadHexKey(const QString& path, int bytes) {
    bool ok = false;
    const QByteArray text = ReadFileBytes(path, &ok).trimmed();
    const QByteArray key = QByteArray::fromHex(text);
    return ok && key.size() == bytes && text.size() == 2 * bytes ? key : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    // The crypto library is checked before any command, so no key is generated and no file is read
    // when it cannot start.
    if (!UpdateCryptoReady()) return Fail(QStringLiteral("libsodium could not be initialised"));
    const QString command = a.value(0);
    if (command == QLatin1String("keygen") && a.size() == 3) {
        const TUpdateKeyPair k = GenerateUpdateKeyPair();
        QString error;
        if (!WriteFileAtomic(a[1], k.SecretKey.toHex() + '\n', &error)) return Fail(error);
        // The secret key file is limited to read and write by its owner after it is written.
        QFile::setPermissions(a[1], QFile::ReadOwner | QFile::WriteOwner);
        if (!WriteFileAtomic(a[2], k.PublicKey.toHex() + '\n', &error)) return Fail(error);
        return 0;
    }
    if (command == QLatin1String("sign") && (a.size() == 3 || a.size() == 4)) {
        const QByteArray secret = ReadHexKey(a[1], kUpdateSecretKeyBytes);
        if (secret.isEmpty()) return Fail(QStringLiteral("not a secret key file: ") + a[1]);
        // Without NAME, the file's own name without its folders is used.
        const QString name = a.size() == 4 ? a[3] : QFileInfo(a[2]).fileName();
        const TResult<QByteArray> sig = SignUpdateFile(secret, a[2], name);
        if (!sig) return Fail(sig.Error());
        QString error;
        // The signature is written next to FILE, under the name FILE.sig.
        if (!WriteFileAtomic(a[2] + QStringLiteral(".sig"), *sig, &error)) return Fail(error);
        return 0;
    }
    if (command == QLatin1String("verify") && (a.size() == 4 || a.size() == 5)) {
        const QByteArray pub = ReadHexKey(a[1], kUpdatePublicKeyBytes);
        if (pub.isEmpty()) return Fail(QStringLiteral("not a public key file: ") + a[1]);
        const QString name = a.size() == 5 ? a[4] : QFileInfo(a[2]).fileName();
        if (const TStatus verified = VerifyUpdateFile(pub, a[2], name, ReadFileBytes(a[3])); !verified)
            return Fail(verified.Error());
        return 0;
    }
    std::fprintf(stderr, "usage: zemlyar-sign keygen SECRET PUBLIC | sign SECRET FILE [NAME] | "
                         "verify PUBLIC FILE SIG [NAME]\n");
    // Exit code 2 means an unknown command or a wrong argument count, as distinct from 1 for a
    // command that failed.
    return 2;
}
