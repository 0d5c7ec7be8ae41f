#include "directories/editors/DirectoryItemDeponent.h"

#include "core/Exceptions.h"

#include <QString>

bool EditParticipantItem(TDataSet&, QWidget*)
{
    throw Exception(QStringLiteral("Редактор участника не подключен к программе"));
}
