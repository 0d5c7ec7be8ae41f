// The store program of the crypto provider (see TalvPkiCommands.h).
#include "TalvPkiCommands.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunTalvPki(app.arguments().mid(1));
}
