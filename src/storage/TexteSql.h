#pragma once

#include <QByteArray>
#include <QString>
#include <QStringBuilder>
#include <string_view>
#include <type_traits>

// The text of one SQL statement as handed to the connection: a UTF-8 literal (kept by reference, no copy) or
// a QString (converted once). Values never belong in this text; they are bound as "?" parameters.
// The referenced text must outlive the call it is passed to, which a literal or a live QString always does.
class TexteSql
{
public:
    TexteSql(const char *utf8)
        : mVue(utf8)
    {
    }
    TexteSql(std::string_view utf8)
        : mVue(utf8)
    {
    }
    TexteSql(const QByteArray &utf8)
        : mVue(utf8.constData(), static_cast<size_t>(utf8.size()))
    {
    }
    TexteSql(const QString &texte)
        : mPossede(texte.toUtf8())
        , mVue(mPossede.constData(), static_cast<size_t>(mPossede.size()))
    {
    }

    // A text assembled from fixed pieces with '+' or '%'.
    template <typename A, typename B> TexteSql(const QStringBuilder<A, B> &pieces)
    {
        using Resultat = typename QConcatenable<QStringBuilder<A, B>>::ConvertTo;
        const Resultat texte = pieces;
        if constexpr (std::is_same_v<Resultat, QString>)
            mPossede = texte.toUtf8();
        else
            mPossede = texte;
        mVue = std::string_view(mPossede.constData(), static_cast<size_t>(mPossede.size()));
    }

    TexteSql(const TexteSql &) = delete;
    TexteSql &operator=(const TexteSql &) = delete;

    std::string_view Vue() const { return mVue; }

private:
    QByteArray mPossede;
    std::string_view mVue;
};
