#include "app/App.h"

int main(int argc, char **argv)
{
    App application(argc, argv);
    return application.exec();
}
