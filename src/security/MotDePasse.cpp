#include "security/MotDePasse.h"

#include <QByteArray>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

using namespace Qt::Literals::StringLiterals;

namespace MotDePasse {

namespace {

// Number of characters (code points): a letter outside the basic plane counts once.
qsizetype NombreCaracteres(const QString &texte)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (texte.at(i).isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

// Whole bytes of hexadecimal digits only; anything else gives false and no bytes.
bool DecoderHex(const QString &texte, QByteArray &octets)
{
    octets.clear();
    if (texte.size() % 2 != 0)
        return false;
    for (const QChar c : texte) {
        const char16_t u = c.unicode();
        const bool chiffre = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!chiffre)
            return false;
    }
    octets = QByteArray::fromHex(texte.toLatin1());
    return true;
}

// Wipes the bytes in place before the buffer is released.
void Effacer(QByteArray &octets)
{
    if (!octets.isEmpty())
        OPENSSL_cleanse(octets.data(), static_cast<size_t>(octets.size()));
}

} // namespace

QString ValiderNouveauMotDePasse(const QString &motDePasse)
{
    if (motDePasse.isEmpty())
        return u"Le mot de passe est obligatoire."_s;
    if (NombreCaracteres(motDePasse) < LongueurMinimale)
        return u"Le mot de passe doit compter au moins "_s + QString::number(LongueurMinimale)
            + u" caractères."_s;
    if (motDePasse.trimmed().isEmpty())
        return u"Le mot de passe ne peut pas être fait d'espaces."_s;
    return {};
}

QString GenererSel()
{
    QByteArray octets(OctetsSel, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(octets.data()), OctetsSel) != 1)
        return {};
    return QString::fromLatin1(octets.toHex());
}

QString HacherMotDePasse(const QString &motDePasse, const QString &selHex)
{
    if (selHex.trimmed().isEmpty() || motDePasse.isEmpty())
        return {};
    QByteArray sel;
    if (!DecoderHex(selHex, sel) || sel.isEmpty())
        return {};
    QByteArray octets = motDePasse.toUtf8();
    QByteArray cle(OctetsCle, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(octets.constData(), static_cast<int>(octets.size()),
        reinterpret_cast<const unsigned char *>(sel.constData()), static_cast<int>(sel.size()), Iterations,
        EVP_sha512(), OctetsCle, reinterpret_cast<unsigned char *>(cle.data()));
    Effacer(octets);
    if (ok != 1) {
        Effacer(cle);
        return {};
    }
    const QString resultat = QString::fromLatin1(cle.toHex());
    Effacer(cle);
    return resultat;
}

bool ComparerTempsConstant(const QString &a, const QString &b)
{
    if (NombreCaracteres(a) != NombreCaracteres(b))
        return false;
    // Simple case folding keeps the number of UTF-16 units, so both buffers have the same size when the
    // character counts match; the comparison then visits every byte whatever it finds.
    const QString pliA = a.toCaseFolded();
    const QString pliB = b.toCaseFolded();
    if (pliA.size() != pliB.size())
        return false;
    if (pliA.isEmpty())
        return true;
    return CRYPTO_memcmp(pliA.utf16(), pliB.utf16(), static_cast<size_t>(pliA.size()) * sizeof(char16_t))
        == 0;
}

bool VerifierMotDePasse(const QString &saisie, const QString &hashStocke, const QString &selStocke)
{
    if (hashStocke.trimmed().isEmpty() || selStocke.trimmed().isEmpty() || saisie.isEmpty())
        return false;
    const QString calcule = HacherMotDePasse(saisie, selStocke);
    if (calcule.isEmpty())
        return false;
    return ComparerTempsConstant(calcule, hashStocke);
}

} // namespace MotDePasse
