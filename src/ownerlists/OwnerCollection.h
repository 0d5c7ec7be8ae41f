#pragma once

#include <QString>

class QWidget;
class TDataSet;

// The owners of the directory of owners as their questionnaires see them.
class TOwnerCollection
{
public:
    // The statement that lists the legal-entity owners as nominee holders.
    static QString GetHolderCodeSQL();
};

// The uniqueness of one owner's requisites among the other owners of the
// directory, as they are kept in the database. Every owner found adds a
// warning to the program's error list that points at the edit of the
// requisite it shares.
class TOwnerCollectionValidator
{
public:
    explicit TOwnerCollectionValidator(int ownerListId) : m_ownerListId(ownerListId) {}

    // Other owners with the same INN, IIN, OGRN (ogrnEdit given) or, for a
    // natural person ("INDV"), with a document of the same type, series and
    // number as a row of personRegDocs; True when none was found.
    bool RequisitesAreUnique(const QString& kind, QWidget* innEdit, TDataSet* personRegDocs, QWidget* regDocsGrid,
                             QWidget* ogrnEdit, QWidget* iinEdit);

private:
    // Warns of every other owner whose column holds the value; True when none does.
    bool ColumnIsUnique(const QString& column, const QString& caption, QWidget* edit);

    int m_ownerListId;
};
