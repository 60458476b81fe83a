/*
 * Wraps libsodium's password hashing. Every entry point first starts the library once, then hashes
 * a password, verifies one against a stored string, or recognises whether a stored string is a
 * hash the library can check.
 */
#include "core/passwordhash.h"

#include "core/runtimeerror.h"

#include <sodium.h>

namespace tolvane {

namespace {
void ensureSodium() {
    // The static is set on the first call only. If that start fails, this call and every later one
    // throw error 7.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw RuntimeError(7, QStringLiteral("The password library could not start."));
}
}  // namespace

QString HashPassword(const QString& plain) {
    ensureSodium();
    const QByteArray pw = plain.toUpper().toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw RuntimeError(7, QStringLiteral("Out of memory"));
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& storedHash, const QString& plain) {
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // A string as long as the output buffer or longer cannot be one the library wrote, because
    // that buffer also holds the closing zero. Such a string is refused before verification.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray pw = plain.toUpper().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), pw.size()) == 0;
}

bool IsPasswordHash(const QString& storedHash) {
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // Text with characters outside Latin-1 would change on conversion, since toLatin1 replaces
    // them, so the round trip must match exactly.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES ||
        QString::fromLatin1(hash) != storedHash)
        return false;
    // -1: not a hash of a kind the library verifies; 0 or 1: one it verifies, of today's
    // settings or older ones.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

}  // namespace tolvane
