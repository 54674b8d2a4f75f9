#pragma once
// Encodings of the secrets the database and FirstLogin.INI hold: the MD5 digest,
// single DES in ECB mode with hexadecimal wrappers, the credential string
// (id "====" text "++++"), the password hash and the decoder of the old scramble.
// All texts are GBK byte strings; lengths count bytes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <stdexcept>

// The fixed values of the encoding scheme, shared with the tools that write the
// stored secrets. They are read from a protected settings file, never built in.
struct CredentialSecrets {
    QByteArray CredentialKey;                // 14 printable characters; DES takes the first 8
    QByteArray ScramblerKey;                 // 8 characters
    QList<int> ScramblerOrder;               // indexes into ScramblerKey, used cyclically (seven of the eight)
    QList<int> Shuffle5, Shuffle4, Shuffle3; // unshuffled[i] = group[perm[i]]
    QByteArray Sentinel;                     // ten digits standing for the empty password
    QString FallbackUser;                    // bootstrap account used when FirstLogin.INI lacks a key
    QString FallbackPassword;
    bool isValid() const;
};

// Loads the settings file; throws CredentialError when it is missing or damaged, and
// IniFileError when it is no regular file or others than its owner can read it.
CredentialSecrets LoadCredentialSecrets(const QString &path);
// Writes the settings file readable by its owner alone.
void SaveCredentialSecrets(const QString &path, const CredentialSecrets &s);
// Where the program looks for the settings file: YK_CREDENTIAL_FILE, else Credential.INI in the program folder.
QString CredentialSecretsPath();
// The secrets in force for this process (loaded on first use).
const CredentialSecrets &Secrets();
void SetSecrets(const CredentialSecrets &s);

class CredentialError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QByteArray Md5Digest(const QByteArray &text);
QByteArray DigestToHex(const QByteArray &digest);
QByteArray DesEncryptText(const QByteArray &text, const QByteArray &key);
QByteArray DesDecryptText(const QByteArray &bytes, const QByteArray &key);
QByteArray DesEncryptToHex(const QByteArray &text, const QByteArray &key);
int HexByteValue(const QByteArray &hex);
QByteArray DesDecryptFromHex(const QByteArray &hex, const QByteArray &key);

QByteArray EncodeCredential(const QByteArray &id, const QByteArray &text);
void DecodeCredential(const QByteArray &credential, QByteArray &id, QByteArray &text);
QByteArray HashPassword(qint64 employeeNo, const QByteArray &password);

QByteArray Base64DecodeText(const QByteArray &text);
QByteArray UnmaskWithKey(const QByteArray &text);
QByteArray UnshuffleGroups(const QByteArray &text);
QByteArray DecodeOldPassword(const QByteArray &stored);
// The inverse of DecodeOldPassword, for the administration tool that writes old-form columns.
QByteArray EncodeOldPassword(const QByteArray &plain);
// The stored old form of the empty password (the old form of the sentinel).
QByteArray OldFormOfEmptyPassword();

// Convenience wrappers for Unicode callers (GBK at the boundary).
QString EncodeCredentialText(const QString &id, const QString &text);
// The credential string of a secret this installation stores (FirstLogin.INI, XT_DBMS00).
// Its id is chosen at random: the text's key derives from the id, and the id can be read
// only with the credential key, so the string alone does not give the secret away.
QString EncodeStoredSecretText(const QString &text);
void DecodeCredentialText(const QString &credential, QString &id, QString &text);
QString HashPasswordText(qint64 employeeNo, const QString &password);
QString DecodeOldPasswordText(const QString &stored);
