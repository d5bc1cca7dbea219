#include "ui/common/MoletteMenus.h"
#include "ui/common/accessibilite/Accessibilite.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the application does: the rule of the wheel over menus.
    MoletteMenus::Installer();
    // And what a screen reader is told of menus and announcements.
    Accessibilite::Installer();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
