#include "app/TraductionsQt.h"

#include "support/DossierTemporaire.h"
#include "ui/common/DialoguesQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// A caption as the user reads it: without its mnemonic mark and its shortcut.
QString Lisible(QString texte)
{
    texte = texte.section(u'\t', 0, 0);
    texte.remove(u'&');
    return texte.trimmed();
}

// The captions of the buttons and labels of a window.
QStringList Textes(const QWidget *fenetre)
{
    QStringList textes;
    for (const auto *bouton : fenetre->findChildren<QAbstractButton *>())
        textes << Lisible(bouton->text());
    for (const auto *libelle : fenetre->findChildren<QLabel *>())
        textes << Lisible(libelle->text());
    return textes;
}

// Runs `action` on the modal window of type T once it is up (or closes whatever else is on top).
template <typename T> void QuandOuvert(const std::function<void(T *)> &action)
{
    auto essai = std::make_shared<std::function<void()>>();
    *essai = [action, essai] {
        if (auto *fenetre = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Drops the stored copy, which holds the shared pointer to itself; the running copy ends normally.
            *essai = nullptr;
            action(fenetre);
            return;
        }
        QTimer::singleShot(10, *essai);
    };
    QTimer::singleShot(0, *essai);
}

// Qt's own texts in French, whatever the session's language: the standard file dialogs that the dialog seam opens
// (with the question before replacing a file) and the context menu of every text field.
TEST(TraductionsQt, LesDialoguesEtMenusDeQtParlentFrancais)
{
    ASSERT_TRUE(TraductionsQt::Installer());
    EXPECT_TRUE(TraductionsQt::Installer());
    const auto retirer = qScopeGuard([] {
        // The translator removes itself from the application when deleted.
        delete qApp->findChild<QTranslator *>(u"TraductionsQtBase"_s, Qt::FindDirectChildrenOnly);
    });
    EXPECT_EQ(
        qApp->findChildren<QTranslator *>(u"TraductionsQtBase"_s, Qt::FindDirectChildrenOnly).size(), 1);

    QLineEdit champ;
    const std::unique_ptr<QMenu> menu(champ.createStandardContextMenu());
    QStringList actions;
    for (const QAction *action : menu->actions())
        actions << Lisible(action->text());
    for (const QString &attendu : {u"Annuler"_s, u"Copier"_s, u"Coller"_s, u"Tout sélectionner"_s})
        EXPECT_TRUE(actions.contains(attendu))
            << attendu.toStdString() << " / " << actions.join(u" | "_s).toStdString();

    const TestSupport::DossierTemporaire dossier;
    const QString existant = dossier.Ecrire(u"état.pdf"_s, "%PDF-1.4\n");
    DialoguesQt dialogues;

    QStringList ouvrir;
    bool natif = true;
    QuandOuvert<QFileDialog>([&](QFileDialog *fenetre) {
        ouvrir = Textes(fenetre);
        natif = !fenetre->testOption(QFileDialog::DontUseNativeDialog);
        fenetre->reject();
    });
    EXPECT_TRUE(dialogues.ChoisirFichierAOuvrir(nullptr, u"Choisissez le relevé bancaire"_s, dossier.Chemin())
                    .isEmpty());
    EXPECT_FALSE(natif);
    for (const QString &attendu : {u"Ouvrir"_s, u"Annuler"_s, u"Nom de fichier :"_s})
        EXPECT_TRUE(ouvrir.contains(attendu))
            << attendu.toStdString() << " / " << ouvrir.join(u" | "_s).toStdString();

    // Saving over an existing file asks first, in French; "Oui" replaces it.
    QString question;
    QString enregistrer;
    QStringList boutons;
    QuandOuvert<QFileDialog>([&](QFileDialog *fenetre) {
        QuandOuvert<QMessageBox>([&](QMessageBox *boite) {
            question = boite->text();
            for (const QAbstractButton *bouton : boite->buttons())
                boutons << Lisible(bouton->text());
            for (QAbstractButton *bouton : boite->buttons()) {
                if (boite->buttonRole(bouton) == QMessageBox::YesRole)
                    bouton->click();
            }
        });
        fenetre->selectFile(existant);
        enregistrer
            = Lisible(fenetre->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->text());
        fenetre->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save)->click();
    });
    EXPECT_EQ(dialogues.ChoisirFichierAEnregistrer(
                  nullptr, u"Enregistrer le document"_s, u"état.pdf"_s, dossier.Chemin()),
        existant);
    EXPECT_EQ(enregistrer, u"Enregistrer"_s);
    EXPECT_TRUE(question.contains(u"existe déjà"_s)) << question.toStdString();
    EXPECT_TRUE(boutons.contains(u"Oui"_s) && boutons.contains(u"Non"_s))
        << boutons.join(u" | "_s).toStdString();

    QStringList choisirDossier;
    QuandOuvert<QFileDialog>([&](QFileDialog *fenetre) {
        choisirDossier = Textes(fenetre);
        fenetre->reject();
    });
    EXPECT_TRUE(
        dialogues.ChoisirDossier(nullptr, u"Répertoire des exports Excel"_s, dossier.Chemin()).isEmpty());
    EXPECT_TRUE(choisirDossier.contains(u"Annuler"_s)) << choisirDossier.join(u" | "_s).toStdString();
}

} // namespace
