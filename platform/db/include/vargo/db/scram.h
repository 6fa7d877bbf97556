#pragma once
// SCRAM-SHA-256 (RFC 7677) pieces for proving knowledge of a password to a
// server routine without sending it: the server keeps only the verifier
// (salt, rounds, StoredKey, ServerKey) and hands out a one-time nonce.

#include <QByteArray>
#include <QString>

namespace vargo::db {

/// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes (Unicode NFKC first).
QByteArray scramSaltedPassword(const QString& password, const QByteArray& salt, int rounds);

/// The verifier PostgreSQL stores for a password:
/// "SCRAM-SHA-256$rounds:salt$StoredKey:ServerKey" (base64 parts).
QString scramVerifier(const QString& password, const QByteArray& salt, int rounds = 4096);

/// The proof for a challenge "rounds:salt:nonce" (salt and nonce in base64):
/// ClientKey XOR HMAC(StoredKey, nonce), in lower-case hex. Empty when the
/// challenge is malformed.
QString scramProof(const QString& password, const QString& challenge);

} // namespace vargo::db
