/*
 * Derives the password values of SCRAM-SHA-256: the verifier a server can store in place of the
 * password, and the proof a client sends in answer to a challenge. Both start from the same salted
 * password, so they match only for equal password, salt and round count.
 */
#include "vargo/db/scram.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

namespace vargo::db {

namespace {

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray clientKey(const QByteArray& salted)
{
    return hmac(salted, QByteArrayLiteral("Client Key"));
}

} // namespace

// This is PBKDF2 with HMAC-SHA-256, limited to one 32-byte block. Normalizing first makes
// compatible spellings, such as full-width and plain letters, give the same key.
QByteArray scramSaltedPassword(const QString& password, const QByteArray& salt, int rounds)
{
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password.normalized(QString::NormalizationForm_KC).toUtf8());
    mac.addData(salt);
    // The block number 1 as four big-endian bytes; the explicit length is needed because the
    // literal begins with a zero byte.
    mac.addData(QByteArray("\0\0\0\1", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < rounds; ++i) {
        // Clears the message but keeps the password as key.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

// The result reads rounds:salt, then the hash of the client key and the server key, all but the
// rounds in Base64.
QString scramVerifier(const QString& password, const QByteArray& salt, int rounds)
{
    const QByteArray salted = scramSaltedPassword(password, salt, rounds);
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(rounds)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(sha256(clientKey(salted)).toBase64()),
             QString::fromLatin1(hmac(salted, QByteArrayLiteral("Server Key")).toBase64()));
}

// Expects "rounds:salt:nonce", the last two in Base64, and returns an empty string for anything
// malformed. The upper limit on rounds bounds the work a challenge can demand.
QString scramProof(const QString& password, const QString& challenge)
{
    const QStringList parts = challenge.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return {};
    bool ok = false;
    const int rounds = parts[0].toInt(&ok);
    if (!ok || rounds < 1 || rounds > 10000000)
        return {};
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray nonce = QByteArray::fromBase64(parts[2].toLatin1());
    if (salt.isEmpty() || nonce.isEmpty())
        return {};
    const QByteArray key = clientKey(scramSaltedPassword(password, salt, rounds));
    const QByteArray signature = hmac(sha256(key), nonce);
    QByteArray proof = key;
    // XOR hides the client key; whoever holds its hash can recompute the signature, undo the XOR
    // and compare hashes.
    for (int k = 0; k < proof.size(); ++k)
        proof[k] = char(proof[k] ^ signature[k]);
    return QString::fromLatin1(proof.toHex());
}

} // namespace vargo::db
