#include "records/LignesLot.h"

#include <new>

namespace {

// A text that lines share (journal code, account, date), remembered with its index: a text handed again, sharing
// the same characters (the operations' dates and accounts are shared, the journal code is one), is found by its
// address. The copy held keeps those characters alive, so an equal address is an equal text.
struct CourtVu
{
    QString Texte;
    quint32 Index = 0;
};
constexpr std::size_t kCourtsVus = 64;

// The text in UTF-8 at the end of `arena`; false, the arena as it was, for a text that is not valid UTF-16 (a lone
// surrogate), which UTF-8 cannot give back.
bool AjouterUtf8(std::string &arena, const QString &texte)
{
    const std::size_t debut = arena.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(texte.constData());
    const qsizetype n = texte.size();
    qsizetype i = 0;
    // Labels are mostly ASCII: those go in one copy.
    while (i < n && u[i] < 0x80)
        ++i;
    arena.resize(debut + std::size_t(i));
    for (qsizetype k = 0; k < i; ++k)
        arena[debut + std::size_t(k)] = char(u[k]);
    for (; i < n; ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || i + 1 >= n || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF) {
                arena.resize(debut);
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            arena.push_back(char(c));
        } else if (c < 0x800) {
            arena.push_back(char(0xC0 | (c >> 6)));
            arena.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            arena.push_back(char(0xE0 | (c >> 12)));
            arena.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            arena.push_back(char(0x80 | (c & 0x3F)));
        } else {
            arena.push_back(char(0xF0 | (c >> 18)));
            arena.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            arena.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            arena.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

} // namespace

struct LignesLot::Donnees : QSharedData
{
    std::vector<Compacte> Lignes;
    QList<QString> Courts;
    std::string Arena;
    // Where each label and each piece starts in the arena, one after the other, and where the last one ends.
    std::vector<quint32> Bornes {0};
    std::unordered_map<qsizetype, LigneEcriture> Entieres;
    qint64 LotId = 0;

    // Only while filling.
    QHash<QString, quint32> IndexCourts;
    CourtVu Vus[kCourtsVus];
    QString DernierLibelle;
    QString DernierePiece;
    bool AUnTexte = false;
};

LignesLot::LignesLot()
    : d(new Donnees)
{
}

LignesLot::LignesLot(const QList<LigneEcriture> &lignes)
    : LignesLot()
{
    qsizetype unites = 0;
    for (const LigneEcriture &ligne : lignes)
        unites += ligne.Libelle.size() + ligne.Piece.size();
    Reserver(lignes.size(), lignes.size(), unites);
    for (const LigneEcriture &ligne : lignes)
        append(ligne);
    Terminer();
}

LignesLot::LignesLot(std::initializer_list<LigneEcriture> lignes)
    : LignesLot(QList<LigneEcriture>(lignes))
{
}

LignesLot::LignesLot(const LignesLot &) = default;
LignesLot::LignesLot(LignesLot &&) noexcept = default;
LignesLot &LignesLot::operator=(const LignesLot &) = default;
LignesLot &LignesLot::operator=(LignesLot &&) noexcept = default;
LignesLot::~LignesLot() = default;

qsizetype LignesLot::size() const
{
    return d ? qsizetype(d->Lignes.size()) : 0;
}

QString LignesLot::Arena(qsizetype debut, qsizetype fin) const
{
    if (fin <= debut)
        return QString();
    return QString::fromUtf8(d->Arena.data() + debut, fin - debut);
}

LigneEcriture LignesLot::at(qsizetype i) const
{
    const Compacte &c = d->Lignes[std::size_t(i)];
    if (c.Entiere)
        return d->Entieres.at(i);
    LigneEcriture ligne;
    ligne.CodeJournal = d->Courts.at(c.Journal);
    ligne.Compte = d->Courts.at(c.Compte);
    ligne.DateEcriture = d->Courts.at(c.Date);
    (c.Credit ? ligne.CreditCts : ligne.DebitCts) = qint64(c.Montant);
    const std::size_t t = 2 * std::size_t(c.Texte);
    ligne.Libelle = Arena(d->Bornes[t], d->Bornes[t + 1]);
    ligne.Piece = Arena(d->Bornes[t + 1], d->Bornes[t + 2]);
    ligne.Ligne = i + 1;
    ligne.LotId = d->LotId;
    ligne.Ventilee = c.Ventilee;
    return ligne;
}

qint64 LignesLot::DebitCts(qsizetype i) const
{
    const Compacte &c = d->Lignes[std::size_t(i)];
    if (c.Entiere)
        return d->Entieres.at(i).DebitCts;
    return c.Credit ? 0 : qint64(c.Montant);
}

qint64 LignesLot::CreditCts(qsizetype i) const
{
    const Compacte &c = d->Lignes[std::size_t(i)];
    if (c.Entiere)
        return d->Entieres.at(i).CreditCts;
    return c.Credit ? qint64(c.Montant) : 0;
}

QList<LigneEcriture> LignesLot::Liste() const
{
    QList<LigneEcriture> lignes;
    lignes.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lignes.append(at(i));
    return lignes;
}

bool LignesLot::isDetached() const
{
    return d.constData()->ref.loadRelaxed() == 1;
}

void LignesLot::clear()
{
    // Shared with a copy, the lines stay the copy's: this store starts anew rather than copying them first.
    if (!isDetached()) {
        d = new Donnees;
        return;
    }
    d->Lignes.clear();
    d->Courts.clear();
    d->IndexCourts.clear();
    for (CourtVu &vu : d->Vus)
        vu = CourtVu();
    d->Arena.clear();
    d->Bornes.assign(1, 0);
    d->Entieres.clear();
    d->LotId = 0;
    d->DernierLibelle.clear();
    d->DernierePiece.clear();
    d->AUnTexte = false;
}

void LignesLot::Reserver(qsizetype n, qsizetype operations, qsizetype unites)
{
    d->Lignes.reserve(std::size_t(n));
    d->Bornes.reserve(2 * std::size_t(operations) + 1);
    // Grown as it fills, the arena would be copied at each doubling, the old block beside the new.
    d->Arena.reserve(3 * std::size_t(unites));
}

quint32 LignesLot::Court(const QString &texte)
{
    // Multiply-shift of the characters' address: the few texts of a statement land in distinct places.
    const auto adresse = reinterpret_cast<quintptr>(texte.constData());
    CourtVu &vu = d->Vus[(quint64(adresse) * 0x9E3779B97F4A7C15ull) >> 58];
    if (vu.Texte.constData() == texte.constData() && vu.Texte.size() == texte.size() && !vu.Texte.isNull())
        return vu.Index;
    auto trouve = d->IndexCourts.constFind(texte);
    quint32 index = 0;
    if (trouve != d->IndexCourts.constEnd()) {
        index = *trouve;
    } else {
        if (d->Courts.size() >= (qsizetype(1) << 29))
            throw std::bad_alloc();
        index = quint32(d->Courts.size());
        d->Courts.append(texte);
        d->IndexCourts.insert(texte, index);
    }
    vu = {texte, index};
    return index;
}

quint32 LignesLot::TexteDe(const QString &libelle, const QString &piece, bool &fidele)
{
    fidele = true;
    // The two lines of one operation come one after the other with its texts.
    if (d->AUnTexte && libelle == d->DernierLibelle && piece == d->DernierePiece)
        return quint32(d->Bornes.size() / 2 - 1);
    const std::size_t avant = d->Arena.size();
    if (!AjouterUtf8(d->Arena, libelle)) {
        fidele = false;
        return 0;
    }
    const std::size_t milieu = d->Arena.size();
    if (!AjouterUtf8(d->Arena, piece)) {
        d->Arena.resize(avant);
        fidele = false;
        return 0;
    }
    // Offsets are 32 bits: an arena of 4 GiB of labels is more than any machine this runs on holds beside it.
    if (d->Arena.size() > 0xFFFFFFFFu || d->Bornes.size() / 2 >= 0xFFFFFFFFu)
        throw std::bad_alloc();
    d->Bornes.push_back(quint32(milieu));
    d->Bornes.push_back(quint32(d->Arena.size()));
    d->DernierLibelle = libelle;
    d->DernierePiece = piece;
    d->AUnTexte = true;
    return quint32(d->Bornes.size() / 2 - 1);
}

LignesLot::Compacte LignesLot::Compacter(qsizetype i, const LigneEcriture &ligne)
{
    Compacte c;
    const bool ordinaire = ligne.Id == 0 && ligne.Ligne == i + 1 && ligne.LotId == d->LotId
        && ligne.DebitCts >= 0 && ligne.CreditCts >= 0 && (ligne.DebitCts == 0 || ligne.CreditCts == 0);
    bool fidele = false;
    if (ordinaire)
        c.Texte = TexteDe(ligne.Libelle, ligne.Piece, fidele);
    if (!fidele) {
        c.Entiere = 1;
        d->Entieres[i] = ligne;
        return c;
    }
    const quint32 journal = Court(ligne.CodeJournal);
    const quint32 compte = Court(ligne.Compte);
    const quint32 date = Court(ligne.DateEcriture);
    const qint64 montant = ligne.CreditCts != 0 ? ligne.CreditCts : ligne.DebitCts;
    if (montant >= (qint64(1) << 40) || compte >= (1u << 24) || date >= (1u << 20) || journal >= (1u << 9)) {
        c.Entiere = 1;
        d->Entieres[i] = ligne;
        return c;
    }
    d->Entieres.erase(i);
    c.Journal = journal;
    c.Compte = compte;
    c.Date = date;
    c.Credit = ligne.CreditCts != 0;
    c.Montant = quint64(montant);
    c.Ventilee = ligne.Ventilee;
    return c;
}

void LignesLot::append(const LigneEcriture &ligne)
{
    const qsizetype i = size();
    // The lines of one batch share its id: the first line's, until the save gives them theirs.
    if (i == 0 && d->Entieres.empty())
        d->LotId = ligne.LotId;
    d->Lignes.push_back(Compacter(i, ligne));
}

void LignesLot::Agrandir(qsizetype n)
{
    d->Lignes.resize(d->Lignes.size() + std::size_t(n));
}

void LignesLot::Poser(qsizetype i, const LigneEcriture &ligne)
{
    d->Lignes[std::size_t(i)] = Compacter(i, ligne);
}

void LignesLot::DefinirLotId(qint64 lotId)
{
    d->LotId = lotId;
    for (auto &[i, ligne] : d->Entieres)
        ligne.LotId = lotId;
}

void LignesLot::Terminer()
{
    d->IndexCourts = QHash<QString, quint32>();
    for (CourtVu &vu : d->Vus)
        vu = CourtVu();
    d->DernierLibelle = QString();
    d->DernierePiece = QString();
    d->AUnTexte = false;
    d->Bornes.shrink_to_fit();
    d->Lignes.shrink_to_fit();
}

qsizetype LignesLot::OctetsOccupes() const
{
    qsizetype octets = qsizetype(d->Lignes.capacity() * sizeof(Compacte) + d->Arena.capacity()
        + d->Bornes.capacity() * sizeof(quint32));
    for (const QString &texte : d->Courts)
        octets += qsizetype(sizeof(QString)) + 2 * texte.size();
    return octets;
}

bool LignesLot::operator==(const LignesLot &autre) const
{
    if (size() != autre.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i) != autre.at(i))
            return false;
    }
    return true;
}
