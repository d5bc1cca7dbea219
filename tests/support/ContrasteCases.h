#pragma once

class QAbstractButton;
class QWidget;

namespace TestSupport {

// The contrast ratio (1 to 21, by relative luminance) between the edge of a check box's or radio button's
// indicator and the background just around it, read from a grab of the window that holds it: the lowest of its
// four sides, each side taking its most contrasted pixel within two pixels of the edge (an edge drawn with
// antialiasing spreads over two).
double ContrasteBordCase(QWidget *fenetre, QAbstractButton *bouton);

} // namespace TestSupport
