/*
 * Runs one typed test over the five repositories. Built on nullptr, each must throw ErreurObjetNul
 * with a message starting with its class name; built on a temporary database, each must start with
 * an empty DerniereErreur.
 */
#include "OutilsStockage.h"
#include "records/Erreurs.h"
#include "storage/DossierRepository.h"
#include "storage/JournalBanqueRepository.h"
#include "storage/LotRepository.h"
#include "storage/ParametreRepository.h"
#include "storage/VentilationRepository.h"
#include "support/BaseTemporaire.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Declared but never defined, so a type added to Repositories without its specialisation below
// fails at link time.
template <typename T> QString NomClasse();
template <> QString NomClasse<DossierRepository>()
{
    return u"DossierRepository"_s;
}
template <> QString NomClasse<JournalBanqueRepository>()
{
    return u"JournalBanqueRepository"_s;
}
template <> QString NomClasse<LotRepository>()
{
    return u"LotRepository"_s;
}
template <> QString NomClasse<ParametreRepository>()
{
    return u"ParametreRepository"_s;
}
template <> QString NomClasse<VentilationRepository>()
{
    return u"VentilationRepository"_s;
}

template <typename T> class RepositoryBaseNulle : public ::testing::Test
{
};

using Repositories = ::testing::Types<DossierRepository, JournalBanqueRepository, LotRepository,
    ParametreRepository, VentilationRepository>;
TYPED_TEST_SUITE(RepositoryBaseNulle, Repositories);

} // namespace

// Built on no database, every repository raises the null-object error naming its class; on a database it
// starts without error.
TYPED_TEST(RepositoryBaseNulle, LeveErreurNommantLaClasse)
{
    TestStorage::AttendreRefusBaseNulle<TypeParam>(NomClasse<TypeParam>());
    TestSupport::BaseTemporaire base;
    // Declared const, so DerniereErreur must be callable on a const repository.
    const TypeParam repo(base.Base());
    EXPECT_EQ(repo.DerniereErreur(), QString());
}
