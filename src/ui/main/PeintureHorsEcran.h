#pragma once

#include <functional>

class QWidget;

// Each direct child control of `page` painted once offscreen, one per turn of the event loop, until all are or
// `arreter` answers true (the page is shown and paints itself): the fonts and caches a first painting loads are
// then ready when the page is shown. The work belongs to `page`, and goes with it.
void PeindreHorsEcran(QWidget *page, std::function<bool()> arreter);
