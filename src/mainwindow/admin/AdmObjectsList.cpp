/*
 * Holds the journaled subjects of one state as a list that owns its objects and takes one class at
 * a time. A class descriptor is set first; the list is then filled from a dataset, a parameter
 * store, print-form rows or another list, and most of these paths pass through Add, which checks
 * the class. InitAdmFields works on the objects already present, so it belongs after filling.
 * Subtract removes what another list also has, which leaves the differences between two states.
 */
#include "mainwindow/admin/AdmObjectsList.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"

#include <QHash>

namespace {

// Upper-casing makes the lookup ignore case: "INI" and "RefreshList" give "INI;REFRESHLIST". Both
// the table rows and the objects must go through here to meet.
QString JournalKey(const QString& systemId, const QString& varName)
{
    return (systemId + QLatin1Char(';') + varName).toUpper();
}

struct TJournalTexts
{
    QString Description;
    QString Object;
    int TypeID = 0;
    QString StoreValue;
    int RuleID = 0;
};

} // namespace

TAdmObjectsList::TAdmObjectsList() = default;

TAdmObjectsList::TAdmObjectsList(TAdmObjectClass objectClass)
    : FObjectClass(objectClass)
{
}

// The class is set in the initializer because Assign raises without one.
TAdmObjectsList::TAdmObjectsList(TAdmObjectClass objectClass, TDataSet& dataSet)
    : FObjectClass(objectClass)
{
    Assign(dataSet);
}

TAdmObjectsList::TAdmObjectsList(TAdmObjectClass objectClass, const TParamStore& store)
    : FObjectClass(objectClass)
{
    Assign(store);
}

TAdmObjectsList::~TAdmObjectsList() = default;

// Clears even when the class stays the same, so no object of a former class remains.
void TAdmObjectsList::SetObjectClass(TAdmObjectClass objectClass)
{
    FList.clear();
    FObjectClass = objectClass;
}

void TAdmObjectsList::Add(std::unique_ptr<TAdmObject> object)
{
    if (!FObjectClass)
        throw Exception(QStringLiteral("Не задан клас объектов списка"));
    // typeid gives the object's dynamic type, and the match is exact: a TActPermission is refused
    // by a TPermission list. The null test comes first because typeid of a null dereference would
    // itself throw.
    if (!object || typeid(*object) != *FObjectClass->Type)
        throw Exception(QStringLiteral("Несоответствие классов объектов"));
    FList.push_back(std::move(object));
}

TAdmObject& TAdmObjectsList::GetAdmObject(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *FList[size_t(index)];
}

// Compares the key only, case-sensitively, and returns the first match or -1; values play no part,
// unlike in Subtract.
int TAdmObjectsList::IndexOfSame(const TAdmObject& object) const
{
    for (int i = 0; i < Count(); ++i) {
        const TAdmObject& item = *FList[size_t(i)];
        if (item.SystemID == object.SystemID && item.VarName == object.VarName)
            return i;
    }
    return -1;
}

// Equality is decided by the virtual Equals of this list's item, value included. With before {A=1,
// B=2} and after {A=1, B=3}, before minus after leaves B=2, and after minus before leaves B=3.
// Where Equals also compares texts, run InitAdmFields on both lists or on neither.
void TAdmObjectsList::Subtract(const TAdmObjectsList& other)
{
    std::erase_if(FList, [&other](const std::unique_ptr<TAdmObject>& item) {
        for (const std::unique_ptr<TAdmObject>& candidate : other.FList) {
            if (item->Equals(*candidate))
                return true;
        }
        return false;
    });
}

void TAdmObjectsList::InitAdmFields()
{
    QHash<QString, TJournalTexts> texts;
    std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select   aas_systemid, aas_varname, aas_type_id, aas_description,   aas_object, "
                       "aas_store_value, aas_rule_id from adm_actions_strings"),
        {});
    for (query->First(); !query->Eof(); query->Next()) {
        TJournalTexts row;
        row.Description = query->FieldByName(QStringLiteral("aas_description")).AsString();
        row.Object = query->FieldByName(QStringLiteral("aas_object")).AsString();
        row.TypeID = query->FieldByName(QStringLiteral("aas_type_id")).AsInteger();
        row.StoreValue = query->FieldByName(QStringLiteral("aas_store_value")).AsString();
        row.RuleID = query->FieldByName(QStringLiteral("aas_rule_id")).AsInteger();
        // insert replaces an existing entry, so of rows whose keys differ only in case the last
        // one read wins.
        texts.insert(JournalKey(query->FieldByName(QStringLiteral("aas_systemid")).AsString(),
                                query->FieldByName(QStringLiteral("aas_varname")).AsString()),
                     row);
    }
    for (const std::unique_ptr<TAdmObject>& object : FList) {
        if (object->SystemID.isEmpty() || object->VarName.isEmpty())
            continue;
        const auto found = texts.constFind(JournalKey(object->SystemID, object->VarName));
        if (found != texts.constEnd()) {
            // A matching row overrides whatever the object held, even with empty texts.
            object->AdmActObject = found->Object;
            object->AdmDesc = found->Description;
            object->AdmTypeID = found->TypeID;
            object->AdmStoreValue = found->StoreValue;
            object->AdmRuleID = found->RuleID;
            continue;
        }
        // Without a row only unset fields get defaults, so texts the object already carries
        // survive.
        if (object->AdmTypeID == -1)
            object->AdmTypeID = 0;
        if (object->AdmActObject.isEmpty())
            object->AdmActObject = QStringLiteral("Неизвестный объект");
        if (object->AdmDesc.isEmpty())
            object->AdmDesc = QStringLiteral("Описание объекта отсутствует");
        if (object->AdmStoreValue.isEmpty())
            object->AdmStoreValue = QStringLiteral("Y");
    }
}

void TAdmObjectsList::Assign(TDataSet& dataSet)
{
    if (!FObjectClass)
        throw Exception(QStringLiteral("Не задан класс хранимых объектов"));
    FList.clear();
    if (!dataSet.Active())
        return;
    // The scan moves the caller's cursor, so its position is kept and restored on both the normal
    // and the exception path, and each DisableControls gets its EnableControls.
    const TBookmark position = dataSet.GetBookmark();
    dataSet.DisableControls();
    try {
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
            std::unique_ptr<TAdmObject> object = FObjectClass->Make();
            object->AssignFromDataSet(dataSet);
            Add(std::move(object));
        }
    } catch (...) {
        if (dataSet.BookmarkValid(position))
            dataSet.GotoBookmark(position);
        dataSet.EnableControls();
        throw;
    }
    if (dataSet.BookmarkValid(position))
        dataSet.GotoBookmark(position);
    dataSet.EnableControls();
}

void TAdmObjectsList::Assign(const TAdmObjectsList& other)
{
    // Clearing first would destroy the source when a list is assigned to itself.
    if (&other == this)
        return;
    FList.clear();
    FObjectClass = other.FObjectClass;
    // Clones keep the two lists independent, each owning its objects.
    for (const std::unique_ptr<TAdmObject>& object : other.FList)
        FList.push_back(object->Clone());
}

void TAdmObjectsList::Assign(const TParamStore& store)
{
    if (!FObjectClass)
        throw Exception(QStringLiteral("Не задан класс хранимых объектов"));
    FList.clear();
    for (const QString& name : store.Names()) {
        std::unique_ptr<TAdmObject> object = FObjectClass->Make();
        // The name must be set before AssignFromParamStore, which looks the value up by VarName.
        object->VarName = name;
        if (auto* param = dynamic_cast<TIniParam*>(object.get()))
            param->AssignFromParamStore(store);
        Add(std::move(object));
    }
}

void TAdmObjectsList::Assign(const QList<TDocVerPrintFormRow>& printForms)
{
    SetObjectClass(AdmClass<TDocVerPrintForm>());
    for (const TDocVerPrintFormRow& row : printForms) {
        auto object = std::make_unique<TDocVerPrintForm>();
        // Kind 3 with version 12 gives the key "3;12".
        object->VarName = QStringLiteral("%1;%2").arg(row.KindIndex).arg(row.VersionID);
        object->AdmActObject = row.KindCaption;
        object->DocVersion = row.VersionText;
        object->DocPrintForm = row.PrintFormCaption;
        Add(std::move(object));
    }
}
