/*
 * Turns a password into a text that describes its own hash, and checks a password against such a
 * text. Both ways go through derive(): make() gives it the current costs and a fresh random salt,
 * matches() the costs and salt read back from the stored text, so a hash made with other costs can
 * still be checked.
 */
#include "service/PasswordHash.h"

#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace mvt {

namespace {

// scrypt needs about 128 * N * r bytes, here 128 * 16384 * 8 = 16 MiB a call. N has to be a power
// of two.
constexpr quint64 costN = 16384;
constexpr quint64 costR = 8;
constexpr quint64 costP = 1;
constexpr int saltBytes = 16;
constexpr int hashBytes = 32;
// Enough for the largest cost accepted from a stored hash.
constexpr quint64 memoryLimit = 256ull * 1024 * 1024;

bool derive(const QByteArray &password, const QByteArray &salt, quint64 n, quint64 r, quint64 p, QByteArray &out)
{
    out.resize(hashBytes);
    return EVP_PBE_scrypt(password.constData(), static_cast<size_t>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<size_t>(salt.size()),
                          n, r, p, memoryLimit, reinterpret_cast<unsigned char *>(out.data()),
                          static_cast<size_t>(out.size())) == 1;
}

} // namespace

QByteArray PasswordHash::make(const QString &password)
{
    QByteArray salt(saltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), saltBytes) != 1)
        throw std::runtime_error("no random bytes for a password salt");
    QByteArray hash;
    if (!derive(password.toUtf8(), salt, costN, costR, costP, hash))
        throw std::runtime_error("scrypt failed");
    return QByteArrayLiteral("scrypt$") + QByteArray::number(costN) + '$' + QByteArray::number(costR) + '$' +
           QByteArray::number(costP) + '$' + salt.toBase64() + '$' + hash.toBase64();
}

bool PasswordHash::matches(const QByteArray &stored, const QString &password)
{
    const QList<QByteArray> parts = stored.split('$');
    // Base64 has no '$' in its alphabet, so a text from make() splits into exactly six parts.
    if (parts.size() != 6 || parts.at(0) != "scrypt")
        return false;
    bool okN = false;
    bool okR = false;
    bool okP = false;
    const quint64 n = parts.at(1).toULongLong(&okN);
    const quint64 r = parts.at(2).toULongLong(&okR);
    const quint64 p = parts.at(3).toULongLong(&okP);
    const QByteArray salt = QByteArray::fromBase64(parts.at(4));
    const QByteArray expected = QByteArray::fromBase64(parts.at(5));
    if (!okN || !okR || !okP || expected.size() != hashBytes)
        return false;
    QByteArray actual;
    // Costs that scrypt refuses, or that need more than memoryLimit, end here as no match.
    if (!derive(password.toUtf8(), salt, n, r, p, actual))
        return false;
    // Takes the same time wherever the bytes differ; the size check above keeps the read within
    // expected.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), static_cast<size_t>(hashBytes)) == 0;
}

} // namespace mvt
