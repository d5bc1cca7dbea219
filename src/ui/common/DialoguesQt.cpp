#include "ui/common/DialoguesQt.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

QString TitreOuNomApplication(const QString &titre)
{
    return titre.isEmpty() ? u"Quillmare"_s : titre;
}

QString EnHtml(const QString &texte)
{
    return texte.toHtmlEscaped().replace(u'\n', u"<br>"_s);
}

QMessageBox::Icon IconeQt(Dialogues::Icone icone)
{
    switch (icone) {
    case Dialogues::Icone::Note:
        return QMessageBox::Information;
    case Dialogues::Icone::Attention:
        return QMessageBox::Warning;
    case Dialogues::Icone::Stop:
        return QMessageBox::Critical;
    case Dialogues::Icone::Aucune:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void DialoguesQt::Message(QWidget *parent, const QString &texte, const QString &titre)
{
    QMessageBox boite(parent);
    boite.setWindowTitle(TitreOuNomApplication(titre));
    boite.setTextFormat(Qt::PlainText);
    boite.setText(texte);
    boite.setStandardButtons(QMessageBox::Ok);
    boite.exec();
}

Dialogues::Bouton DialoguesQt::Demander(QWidget *parent, const MessageDialogue &dialogue)
{
    QMessageBox boite(parent);
    boite.setWindowTitle(TitreOuNomApplication(dialogue.Titre));
    boite.setIcon(IconeQt(dialogue.Symbole));
    boite.setTextFormat(Qt::RichText);
    QString texte = u"<b>"_s % EnHtml(dialogue.Message) % u"</b>"_s;
    if (!dialogue.Explication.isEmpty())
        texte += u"<br><br>"_s % EnHtml(dialogue.Explication);
    boite.setText(texte);

    QPushButton *action = boite.addButton(
        dialogue.TexteAction.isEmpty() ? u"OK"_s : dialogue.TexteAction, QMessageBox::AcceptRole);
    QPushButton *alternative = nullptr;
    if (!dialogue.TexteAlternative.isEmpty())
        alternative = boite.addButton(dialogue.TexteAlternative, QMessageBox::DestructiveRole);
    QPushButton *annuler = nullptr;
    if (!dialogue.TexteAnnuler.isEmpty()) {
        annuler = boite.addButton(dialogue.TexteAnnuler, QMessageBox::RejectRole);
        boite.setEscapeButton(annuler);
    }
    switch (dialogue.ParDefaut) {
    case Bouton::Action:
        boite.setDefaultButton(action);
        break;
    case Bouton::Annuler:
        boite.setDefaultButton(annuler ? annuler : action);
        break;
    case Bouton::Alternative:
        boite.setDefaultButton(alternative ? alternative : action);
        break;
    }

    boite.exec();
    const auto *clique = boite.clickedButton();
    if (clique == action)
        return Bouton::Action;
    if (alternative && clique == alternative)
        return Bouton::Alternative;
    return Bouton::Annuler;
}

QString DialoguesQt::ChoisirFichierAOuvrir(
    QWidget *parent, const QString &titre, const QString &dossierInitial, const QString &filtre)
{
    return QFileDialog::getOpenFileName(parent, titre, dossierInitial, filtre);
}

QString DialoguesQt::ChoisirFichierAEnregistrer(QWidget *parent, const QString &titre,
    const QString &nomPropose, const QString &dossierInitial, const QString &filtre)
{
    const QString propose = dossierInitial.isEmpty() ? nomPropose : QDir(dossierInitial).filePath(nomPropose);
    return QFileDialog::getSaveFileName(parent, titre, propose, filtre);
}

QString DialoguesQt::ChoisirDossier(QWidget *parent, const QString &titre, const QString &dossierInitial)
{
    return QFileDialog::getExistingDirectory(parent, titre, dossierInitial);
}
