/*
 * Installer stays idempotent by first looking for a translator named TraductionsQtBase among the
 * application's direct children. When none is found, it loads qtbase_fr from Qt's translations
 * path, installs it, and only then gives it to the application.
 */
#include "app/TraductionsQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace TraductionsQt {

bool Installer()
{
    auto *application = QCoreApplication::instance();
    if (!application)
        return false;
    // The translator lives as long as the application, whose child it is.
    if (application->findChild<QTranslator *>(u"TraductionsQtBase"_s, Qt::FindDirectChildrenOnly))
        return true;
    // If loading or installing fails, the unique_ptr deletes the translator. Since it is never
    // parented, a later call can try again.
    auto traducteur = std::make_unique<QTranslator>();
    traducteur->setObjectName(u"TraductionsQtBase"_s);
    if (!traducteur->load(u"qtbase_fr"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(traducteur.get()))
        return false;
    traducteur.release()->setParent(application);
    return true;
}

} // namespace TraductionsQt
