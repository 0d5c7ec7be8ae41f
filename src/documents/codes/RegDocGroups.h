#pragma once

#include <QHash>
#include <QString>

// The group of a registration document by its type: "INDV" for an identity
// document, "LEGL" for a registration certificate or licence, empty for a
// type of neither of the depository's dictionaries. A type of both counts as
// an identity document's.
class TRegDocGroups
{
public:
    // The dictionaries are read on the first question.
    QString GroupOf(const QString& docType);

    // What a group is shown as.
    static QString Text(const QString& group);

private:
    QHash<QString, QString> m_groups;
    bool m_read = false;
};
