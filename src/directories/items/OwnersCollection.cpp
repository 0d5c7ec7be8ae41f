/*
 * Keeps the requisites of the directory's owners in memory and finds those that two owners share.
 * The items sit in a vector while a hash leads from an owner's id to its first item, so code that
 * adds or removes items must keep both in step. The validator compares the current owner with the
 * others through the items' own equality methods and reports matches to the error list behind
 * OrderSyntaxChecker(). The current owner's requisites must be stored with SetValue before the
 * validator is built.
 */
#include "directories/items/OwnersCollection.h"

#include "editing/checks/SyntaxChecker.h"

void TOwnerItem::SetValue(TRegDocType personType, const QString& personCode, const QString& fullName,
                          const QString& ogrn, const QString& inn, const QString& iin, const QString& docType,
                          const QString& docSer, const QString& docNum, const QDateTime& docDate)
{
    PersonType = personType;
    PersonCode = personCode;
    FullName = fullName;
    // Storing a natural person over a legal entity also drops the earlier OGRN, so EqualOGRN
    // cannot match on a leftover.
    OGRN = personType == rdtLegl ? ogrn : QString();
    INN = inn;
    IIN = iin;
    DocType = docType;
    DocSer = docSer;
    DocNum = docNum;
    DocDate = docDate;
}

bool TOwnerItem::EqualINN(const QString& value) const
{
    return !value.isEmpty() && INN == value;
}

bool TOwnerItem::EqualIIN(const QString& value) const
{
    return !value.isEmpty() && IIN == value;
}

bool TOwnerItem::EqualOGRN(const QString& value) const
{
    return !value.isEmpty() && OGRN == value;
}

bool TOwnerItem::EqualIndvReq(const QString& docType, const QString& docSer, const QString& docNum) const
{
    // The series is not required: two documents without one match when type and number agree.
    if (DocType.isEmpty() || DocNum.isEmpty())
        return false;
    return DocType == docType && DocSer == docSer && DocNum == docNum;
}

QString TOwnerCollection::GetHolderCodeSQL()
{
    return QStringLiteral("select person_code as holder_code, short_name as holder_name from rd_owner_list "
                          "where person_type = 'LEGL' order by person_code");
}

TOwnerItem& TOwnerCollection::Add(int ownerListId)
{
    m_items.emplace_back(ownerListId);
    // A second item for the same id leaves the hash alone, so IndexOf keeps answering with the
    // earliest one.
    if (!m_first.contains(ownerListId))
        m_first.insert(ownerListId, Count() - 1);
    // The reference points into the vector, and a later Add may move the items and invalidate it.
    return m_items.back();
}

int TOwnerCollection::IndexOf(int ownerListId) const
{
    return m_first.value(ownerListId, -1);
}

void TOwnerCollection::Remove(int ownerListId)
{
    if (!m_first.contains(ownerListId))
        return;
    std::erase_if(m_items, [ownerListId](const TOwnerItem& item) { return item.OwnerListID == ownerListId; });
    // Erasing shifts the later items, so the positions are built anew. Walking backwards lets the
    // lowest index win: for ids 5, 7, 5 the hash first gets 5 at 2, then 7 at 1, then 5 at 0.
    m_first.clear();
    for (int i = Count() - 1; i >= 0; --i)
        m_first.insert(Item(i).OwnerListID, i);
}

void TOwnerCollection::Clear()
{
    m_items.clear();
    m_first.clear();
}

TOwnerItem& TOwnerCollection::ItemOf(int ownerListId)
{
    const int index = IndexOf(ownerListId);
    return index < 0 ? Add(ownerListId) : Item(index);
}

// Being a copy, m_current survives a later Add that moves the vector's items, but it does not see
// requisites changed after construction.
TOwnerCollectionValidator::TOwnerCollectionValidator(TOwnerCollection& owners, int currentOwnerId)
    : m_owners(owners), m_passId(currentOwnerId), m_current(owners.ItemOf(currentOwnerId))
{
}

QString TOwnerCollectionValidator::WarningText(const QString& name, const QString& code, const QString& requisite,
                                               const QString& otherName, const QString& otherCode)
{
    // One arg call with all five texts replaces the markers in a single pass, so a "%2" inside a
    // client's name stays as it is.
    return QStringLiteral("У клиента \"%1\", [%2] совпадает %3 с  клиентом \"%4\", [%5], это допускается при "
                          "заведении новой анкеты клиента для каждого счета")
        .arg(name, code, requisite, otherName, otherCode);
}

void TOwnerCollectionValidator::Warn(const TOwnerItem& other, const QString& requisite, QWidget* edit) const
{
    OrderSyntaxChecker().AddErrorInList(
        etWarning, WarningText(m_current.FullName, m_current.PersonCode, requisite, other.FullName, other.PersonCode),
        -1, edit);
}

bool TOwnerCollectionValidator::RequisitesAreUnique(TRegDocType personType, QWidget* innEdit, QWidget* iinEdit,
                                                    QWidget* ogrnEdit, QWidget* docEdit)
{
    // The list may already hold errors of other checks, so only its growth during this walk
    // counts.
    const int before = OrderSyntaxChecker().ListError().Count();
    for (int i = 0; i < m_owners.Count(); ++i) {
        const TOwnerItem& other = m_owners.Item(i);
        // Skipping by id passes over all items of the current owner, not just the first.
        if (other.PersonType != personType || other.OwnerListID == m_passId)
            continue;
        if (other.EqualINN(m_current.INN))
            Warn(other, QStringLiteral("ИНН"), innEdit);
        if (other.EqualIIN(m_current.IIN))
            Warn(other, QStringLiteral("ИИН"), iinEdit);
        if (personType == rdtLegl && other.EqualOGRN(m_current.OGRN))
            Warn(other, QStringLiteral("ОГРН"), ogrnEdit);
        if (personType == rdtIndv && other.EqualIndvReq(m_current.DocType, m_current.DocSer, m_current.DocNum))
            Warn(other, QStringLiteral("номер и серия документа"), docEdit);
    }
    return OrderSyntaxChecker().ListError().Count() == before;
}
