#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The fields of the staging table ol_tempDBF that a client file's columns are
// bound to, in the order the wizard lists them, with the description it shows.
struct TImportTarget
{
    const char* name;
    QString description;
};

const std::vector<TImportTarget>& ImportTargets();
// "name=description" of every target field.
QStringList ImportFieldDescriptions();
// The description of a target field, its name's case ignored; empty for none.
QString ImportFieldDescription(const QString& name);
// The security classes a row may name.
const QStringList& ImportSecurityClasses();
