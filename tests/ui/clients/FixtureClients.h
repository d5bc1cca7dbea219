#pragma once

#include "storage/Connexion.h"
#include "support/EnvironnementFenetres.h"

#include <gtest/gtest.h>

// The fixture of the client-file and bank-journal windows' tests: the windows' environment (fake dialogs, temporary
// database and log) and that database, which DonneesClients fills.
class FixtureClients : public ::testing::Test
{
protected:
    TestSupport::EnvironnementFenetres env;
    Connexion &Base() { return *env.Base().Base(); }
};
