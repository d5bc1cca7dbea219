/*
 * A page-owned timer with zero interval takes one guarded child per timeout from a shared list and
 * grabs it, then stops and deletes itself once the list is empty or the stop callback answers
 * true.
 */
#include "ui/main/PeintureHorsEcran.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

void PeindreHorsEcran(QWidget *page, std::function<bool()> arreter)
{
    auto controles = std::make_shared<QList<QPointer<QWidget>>>();
    for (QWidget *controle : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        controles->append(controle);
    auto *suite = new QTimer(page);
    suite->setInterval(0);
    QObject::connect(suite, &QTimer::timeout, page, [suite, controles, arreter = std::move(arreter)] {
        if (controles->isEmpty() || arreter()) {
            suite->stop();
            suite->deleteLater();
            return;
        }
        const QPointer<QWidget> controle = controles->takeFirst();
        // The guarded pointer skips a control deleted since the list was built; an empty-sized
        // control has nothing to paint.
        if (controle && !controle->size().isEmpty())
            controle->grab();
    });
    suite->start();
}
