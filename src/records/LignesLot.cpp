#include "records/LignesLot.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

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

// The text in UTF-8 at the end of `sortie`; false, the text left as it was, for a text that is not valid UTF-16 (a
// lone surrogate), which UTF-8 cannot give back.
bool AjouterUtf8(std::string &sortie, const QString &texte)
{
    const std::size_t debut = sortie.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(texte.constData());
    const qsizetype n = texte.size();
    qsizetype i = 0;
    // Labels are mostly ASCII: those go in one copy.
    while (i < n && u[i] < 0x80)
        ++i;
    sortie.resize(debut + std::size_t(i));
    for (qsizetype k = 0; k < i; ++k)
        sortie[debut + std::size_t(k)] = char(u[k]);
    for (; i < n; ++i) {
        char32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c >= 0xDC00 || i + 1 >= n || u[i + 1] < 0xDC00 || u[i + 1] > 0xDFFF) {
                sortie.resize(debut);
                return false;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            sortie.push_back(char(c));
        } else if (c < 0x800) {
            sortie.push_back(char(0xC0 | (c >> 6)));
            sortie.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            sortie.push_back(char(0xE0 | (c >> 12)));
            sortie.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            sortie.push_back(char(0x80 | (c & 0x3F)));
        } else {
            sortie.push_back(char(0xF0 | (c >> 18)));
            sortie.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            sortie.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            sortie.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Fixed blocks of 64 KiB: below the size the allocator maps on its own, so that they reuse the memory of the
// small texts freed before them, and never moved once made.
constexpr std::size_t kOctetsBloc = 65536;

template <typename T> class Blocs
{
public:
    static constexpr std::size_t kParBloc = kOctetsBloc / sizeof(T);

    Blocs() = default;
    Blocs(const Blocs &autre)
        : mTaille(autre.mTaille)
    {
        mBlocs.reserve(autre.mBlocs.size());
        for (const auto &bloc : autre.mBlocs) {
            mBlocs.push_back(std::make_unique<T[]>(kParBloc));
            std::copy(bloc.get(), bloc.get() + kParBloc, mBlocs.back().get());
        }
    }
    Blocs &operator=(const Blocs &) = delete;

    std::size_t size() const { return mTaille; }
    T &operator[](std::size_t i) { return mBlocs[i / kParBloc][i % kParBloc]; }
    const T &operator[](std::size_t i) const { return mBlocs[i / kParBloc][i % kParBloc]; }
    void Reserver(std::size_t n) { mBlocs.reserve((n + kParBloc - 1) / kParBloc); }
    void Agrandir(std::size_t n)
    {
        mTaille += n;
        while (mBlocs.size() * kParBloc < mTaille)
            mBlocs.push_back(std::make_unique<T[]>(kParBloc));
    }
    void clear()
    {
        mBlocs.clear();
        mTaille = 0;
    }
    std::size_t Octets() const { return mBlocs.size() * kOctetsBloc + mBlocs.capacity() * sizeof(void *); }

private:
    std::vector<std::unique_ptr<T[]>> mBlocs;
    std::size_t mTaille = 0;
};

// A label and its piece in the arena: their lengths in UTF-8 (two bytes each), then their bytes. One text never
// spans two blocks.
constexpr std::size_t kEntete = 4;

quint16 Longueur(const char *octets)
{
    return quint16(quint8(octets[0]) | (quint8(octets[1]) << 8));
}

} // namespace

struct LignesLot::Donnees : QSharedData
{
    Blocs<Compacte> Lignes;
    QList<QString> Courts;
    Blocs<char> Arena;
    std::unordered_map<qsizetype, LigneEcriture> Entieres;
    qint64 LotId = 0;

    // Only while filling.
    QHash<QString, quint32> IndexCourts;
    CourtVu Vus[kCourtsVus];
    QString DernierLibelle;
    QString DernierePiece;
    quint32 DernierTexte = 0;
    bool AUnTexte = false;
    std::string Tampon;
};

LignesLot::LignesLot()
    : d(new Donnees)
{
}

LignesLot::LignesLot(const QList<LigneEcriture> &lignes)
    : LignesLot()
{
    Reserver(lignes.size());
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

const LignesLot::Compacte &LignesLot::Lue(qsizetype i) const
{
    return d->Lignes[std::size_t(i)];
}

LigneEcriture LignesLot::SansTextes(qsizetype i) const
{
    const Compacte &c = Lue(i);
    if (c.Entiere)
        return d->Entieres.at(i);
    LigneEcriture ligne;
    ligne.CodeJournal = d->Courts.at(c.Journal);
    ligne.Compte = d->Courts.at(c.Compte);
    ligne.DateEcriture = d->Courts.at(c.Date);
    (c.Credit ? ligne.CreditCts : ligne.DebitCts) = qint64(c.Montant);
    ligne.Ligne = i + 1;
    ligne.LotId = d->LotId;
    ligne.Ventilee = c.Ventilee;
    return ligne;
}

bool LignesLot::TextesUtf8(qsizetype i, QByteArrayView &libelle, QByteArrayView &piece) const
{
    const Compacte &c = Lue(i);
    if (c.Entiere)
        return false;
    const char *texte = &d->Arena[c.Texte];
    const quint16 octetsLibelle = Longueur(texte);
    libelle = QByteArrayView(texte + kEntete, octetsLibelle);
    piece = QByteArrayView(texte + kEntete + octetsLibelle, Longueur(texte + 2));
    return true;
}

LigneEcriture LignesLot::at(qsizetype i) const
{
    LigneEcriture ligne = SansTextes(i);
    QByteArrayView libelle;
    QByteArrayView piece;
    if (TextesUtf8(i, libelle, piece)) {
        if (!libelle.isEmpty())
            ligne.Libelle = QString::fromUtf8(libelle);
        if (!piece.isEmpty())
            ligne.Piece = QString::fromUtf8(piece);
    }
    return ligne;
}

qint64 LignesLot::DebitCts(qsizetype i) const
{
    const Compacte &c = Lue(i);
    if (c.Entiere)
        return d->Entieres.at(i).DebitCts;
    return c.Credit ? 0 : qint64(c.Montant);
}

qint64 LignesLot::CreditCts(qsizetype i) const
{
    const Compacte &c = Lue(i);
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
    d->Entieres.clear();
    d->LotId = 0;
    d->DernierLibelle.clear();
    d->DernierePiece.clear();
    d->AUnTexte = false;
}

void LignesLot::Reserver(qsizetype n)
{
    d->Lignes.Reserver(std::size_t(n));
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
        return d->DernierTexte;
    std::string &tampon = d->Tampon;
    tampon.assign(kEntete, '\0');
    if (!AjouterUtf8(tampon, libelle)) {
        fidele = false;
        return 0;
    }
    const std::size_t octetsLibelle = tampon.size() - kEntete;
    if (!AjouterUtf8(tampon, piece) || tampon.size() > kOctetsBloc || octetsLibelle > 0xFFFF
        || tampon.size() - kEntete - octetsLibelle > 0xFFFF) {
        fidele = false;
        return 0;
    }
    const std::size_t octetsPiece = tampon.size() - kEntete - octetsLibelle;
    tampon[0] = char(octetsLibelle & 0xFF);
    tampon[1] = char(octetsLibelle >> 8);
    tampon[2] = char(octetsPiece & 0xFF);
    tampon[3] = char(octetsPiece >> 8);
    // A text that the block's rest cannot hold starts the next block.
    Blocs<char> &arena = d->Arena;
    std::size_t debut = arena.size();
    const std::size_t reste = kOctetsBloc - debut % kOctetsBloc;
    if (reste < tampon.size() && debut % kOctetsBloc != 0) {
        arena.Agrandir(reste);
        debut += reste;
    }
    // Positions are 32 bits: an arena of 4 GiB of labels is more than any machine this runs on holds beside it.
    if (debut + tampon.size() > 0xFFFFFFFFu)
        throw std::bad_alloc();
    arena.Agrandir(tampon.size());
    std::copy(tampon.begin(), tampon.end(), &arena[debut]);
    d->DernierLibelle = libelle;
    d->DernierePiece = piece;
    d->DernierTexte = quint32(debut);
    d->AUnTexte = true;
    return quint32(debut);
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
    const Compacte c = Compacter(i, ligne);
    d->Lignes.Agrandir(1);
    d->Lignes[std::size_t(i)] = c;
}

void LignesLot::Agrandir(qsizetype n)
{
    d->Lignes.Agrandir(std::size_t(n));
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
    d->Tampon = std::string();
}

qsizetype LignesLot::OctetsOccupes() const
{
    qsizetype octets = qsizetype(d->Lignes.Octets() + d->Arena.Octets());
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
