#pragma once

#include "directories/requisites/PersonKinds.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <vector>

class QWidget;

// One owner of the directory of owners with the requisites by which two
// owners could be the same person.
class TOwnerItem
{
public:
    explicit TOwnerItem(int ownerListId = -1) : OwnerListID(ownerListId) {}

    // Stores every requisite; the OGRN is kept for a legal entity only.
    void SetValue(TRegDocType personType, const QString& personCode, const QString& fullName, const QString& ogrn,
                  const QString& inn, const QString& iin, const QString& docType, const QString& docSer,
                  const QString& docNum, const QDateTime& docDate);

    // An empty value never equals anything.
    bool EqualINN(const QString& value) const;
    bool EqualIIN(const QString& value) const;
    bool EqualOGRN(const QString& value) const;
    // Only an item with a document type and number can hold the same document.
    bool EqualIndvReq(const QString& docType, const QString& docSer, const QString& docNum) const;

    int OwnerListID;
    TRegDocType PersonType = rdtUnknow;
    QString PersonCode;
    QString FullName;
    QString OGRN;
    QString INN;
    QString IIN;
    QString DocType;
    QString DocSer;
    QString DocNum;
    QDateTime DocDate;
};

// The owners of the directory of owners as their questionnaires see them.
// Looking an owner up costs no walk: the directory's grid asks for every row.
class TOwnerCollection
{
public:
    // The statement that lists the legal-entity owners as nominee holders.
    static QString GetHolderCodeSQL();

    TOwnerItem& Add(int ownerListId);
    // -1 when the owner is not held.
    int IndexOf(int ownerListId) const;
    // The owner's item, added when it is not held yet.
    TOwnerItem& ItemOf(int ownerListId);

    // Every item of the owner.
    void Remove(int ownerListId);

    int Count() const { return static_cast<int>(m_items.size()); }
    const TOwnerItem& Item(int index) const { return m_items.at(static_cast<size_t>(index)); }
    TOwnerItem& Item(int index) { return m_items.at(static_cast<size_t>(index)); }
    void Clear();

private:
    std::vector<TOwnerItem> m_items;
    // The first item of each owner.
    QHash<int, int> m_first;
};

// The uniqueness of one owner's requisites among the other owners of the same
// kind. Every match adds a warning to the program's error list that points at
// the edit of the shared requisite; warnings never stop the saving, the
// caller decides.
class TOwnerCollectionValidator
{
public:
    // Copies the current owner's requisites (its item is added when absent).
    TOwnerCollectionValidator(TOwnerCollection& owners, int currentOwnerId);

    // True when no warning was added.
    bool RequisitesAreUnique(TRegDocType personType, QWidget* innEdit, QWidget* iinEdit, QWidget* ogrnEdit,
                             QWidget* docEdit);

    // The one text of every warning: the current owner's name and code, the
    // requisite, the other owner's name and code.
    static QString WarningText(const QString& name, const QString& code, const QString& requisite,
                               const QString& otherName, const QString& otherCode);

private:
    void Warn(const TOwnerItem& other, const QString& requisite, QWidget* edit) const;

    TOwnerCollection& m_owners;
    int m_passId;
    TOwnerItem m_current;
};
