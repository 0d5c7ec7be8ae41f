#pragma once

#include <QString>
#include <QStringList>

// What a file chosen for a register of shareholders document (4RESTR08,
// 4RESTR47, 4RESTR48) turns out to be: refused with the error's text, or
// taken with the format version it carries.
struct TRegisterFileCheck
{
    QString error;
    QString version;
};

// A register is a Windows-1251 XML file of the order type's root in one of
// the active versions; a file holding corporate_action_reference_KVB (an
// order of the 62nd kind) is refused.
TRegisterFileCheck CheckRegisterFileOf(const QString& path, const QString& orderType, const QStringList& activeVersions);
