/*
 * Models the settings and permissions that the administrator journal tracks: an object is filled
 * from a dataset row, a store or a text, copied, compared with another and turned into the fields
 * of a TAdmAction. TAdmObject carries the shared journal fields and the default AssignTo, which
 * the setting classes feed by overriding AdmValueString. Permissions derive from TPermission: its
 * Equals checks the class and then calls SameRight, and the AssignTo of its descendants goes
 * through AssignRight, which expects the action's type and description to be set beforehand. Clone
 * relies on the overrides of Create and Assign.
 */
#include "mainwindow/admin/AdmObjects.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/DataSet.h"
#include "core/data/KvbTable.h"
#include "core/settings/ParamStores.h"
#include "mainwindow/admin/AdmAction.h"

namespace {

const QString kHiddenValue_AdmObjects = QStringLiteral("значение скрыто");

// The text of a column of the current row; null when the dataset lacks it.
const TField* Column(const TDataSet& dataSet, const char* name)
{
    return dataSet.FindField(QString::fromLatin1(name));
}

// A column the dataset lacks leaves the target as it was, so values preset in a constructor
// survive the read.
void ReadText(const TDataSet& dataSet, const char* name, QString& target)
{
    if (const TField* field = Column(dataSet, name))
        target = field->AsString();
}

void ReadValue(const TDataSet& dataSet, const char* name, QVariant& target)
{
    // NULL becomes an invalid QVariant, which SameId treats as null; a missing column leaves the
    // old value.
    if (const TField* field = Column(dataSet, name))
        target = field->IsNull() ? QVariant() : field->Value();
}

// Ids compared as numbers where both are numbers; NULL only equals NULL.
bool SameId(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    bool aNumber = false;
    bool bNumber = false;
    // The number 5 and the texts "5" and "05" are equal here. If either side is not a number, both
    // are compared as text, where "A1" and "a1" differ.
    const qlonglong aValue = a.toLongLong(&aNumber);
    const qlonglong bValue = b.toLongLong(&bNumber);
    if (aNumber && bNumber)
        return aValue == bValue;
    return a.toString() == b.toString();
}

template <class T>
const T* SameClass(const TAdmObject& self, const TAdmObject& other)
{
    // The classes have to match exactly, so an object of a derived class is not taken for its
    // parent. T must be the class of the calling method, or the cast below would not hold.
    if (typeid(self) != typeid(other))
        return nullptr;
    return static_cast<const T*>(&other);
}

} // namespace

// --- TAdmObject ---

TAdmObject::TAdmObject() = default;

TAdmObject::~TAdmObject() = default;

// Gives Clone an empty object of the same class. A descendant that does not override it would be
// cloned as its parent and lose its own fields.
std::unique_ptr<TAdmObject> TAdmObject::Create() const
{
    return std::make_unique<TAdmObject>();
}

std::unique_ptr<TAdmObject> TAdmObject::Clone() const
{
    std::unique_ptr<TAdmObject> copy = Create();
    copy->Assign(*this);
    return copy;
}

void TAdmObject::Assign(const TAdmObject& source)
{
    if (&source == this)
        return;
    AdmDesc = source.AdmDesc;
    AdmActObject = source.AdmActObject;
    AdmTypeID = source.AdmTypeID;
    AdmStoreValue = source.AdmStoreValue;
    SystemID = source.SystemID;
    VarName = source.VarName;
    AdmRuleID = source.AdmRuleID;
}

void TAdmObject::AssignFromDataSet(const TDataSet& dataSet)
{
    ReadText(dataSet, "aas_description", AdmDesc);
    ReadText(dataSet, "aas_object", AdmActObject);
    // -1 stands for no type: AssignTo then leaves the action's type alone.
    if (const TField* field = Column(dataSet, "aas_type_id"))
        AdmTypeID = field->IsNull() ? -1 : field->AsInteger();
    ReadText(dataSet, "aas_store_value", AdmStoreValue);
    ReadText(dataSet, "aas_systemid", SystemID);
    ReadText(dataSet, "aas_varname", VarName);
    // 0 stands for no translation rule: Translated then returns the value unchanged.
    if (const TField* field = Column(dataSet, "aas_rule_id"))
        AdmRuleID = field->IsNull() ? 0 : field->AsInteger();
}

void TAdmObject::AssignTo(TAdmAction& action) const
{
    // Parts that are unset or empty leave the action's fields as they are, so a caller that reuses
    // one action has to clear the old and new values first, as SaveJournalChanges does.
    if (AdmTypeID != -1)
        action.SetTypeID(AdmTypeID);
    const QString description = AdmDescriptionString();
    if (!description.isEmpty())
        action.SetDescription(description);
    const QString object = AdmActObjectString();
    if (!object.isEmpty())
        action.SetActionObject(object);
    const QString value = AdmValueString();
    // The value is shown when AdmStoreValue is exactly "Y"; an empty flag hides it too. An empty
    // value is not written, so the hidden text stands for a value that is really there.
    if (!value.isEmpty())
        action.SetNewValue(AdmStoreValue == QLatin1String("Y") ? value : kHiddenValue_AdmObjects);
}

bool TAdmObject::Equals(const TAdmObject& other) const
{
    // AdmRuleID is left out, as it affects how a value is shown and not which setting this is. The
    // values themselves are compared by the descendants.
    return AdmDesc == other.AdmDesc && AdmActObject == other.AdmActObject && AdmTypeID == other.AdmTypeID
           && AdmStoreValue == other.AdmStoreValue && SystemID == other.SystemID && VarName == other.VarName;
}

QString TAdmObject::Translated(const QString& value) const
{
    if (AdmRuleID <= 0)
        return value;
    std::unique_ptr<TKVBQuery> query = OpenParamQuery(
        QStringLiteral("select aar_param_value, aar_display_value from adm_actions_translate_rules "
                       "where aar_rule_id = :p0"),
        {AdmRuleID}, {ftInteger});
    // The first row that matches regardless of case wins. If the rule has a row "Y" / "Да", the
    // value "y" gives "Да"; a value without a row comes back unchanged.
    for (query->First(); !query->Eof(); query->Next()) {
        if (query->FieldByName(QStringLiteral("aar_param_value")).AsString().compare(value, Qt::CaseInsensitive) == 0)
            return query->FieldByName(QStringLiteral("aar_display_value")).AsString();
    }
    return value;
}

// --- TDbParam ---

std::unique_ptr<TAdmObject> TDbParam::Create() const
{
    return std::make_unique<TDbParam>();
}

void TDbParam::Assign(const TAdmObject& source)
{
    TAdmObject::Assign(source);
    // A source of another class passes on the shared fields, and VarValue and Description keep
    // what they had.
    if (const auto* param = dynamic_cast<const TDbParam*>(&source)) {
        VarValue = param->VarValue;
        Description = param->Description;
    }
}

void TDbParam::AssignFromDataSet(const TDataSet& dataSet)
{
    TAdmObject::AssignFromDataSet(dataSet);
    ReadText(dataSet, "description", Description);
    ReadText(dataSet, "varvalue", VarValue);
}

bool TDbParam::Equals(const TAdmObject& other) const
{
    const auto* param = SameClass<TDbParam>(*this, other);
    return param && TAdmObject::Equals(other) && VarValue == param->VarValue && Description == param->Description;
}

QString TDbParam::AdmValueString() const
{
    if (SystemID.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0
        && VarName.compare(QLatin1String("AUTOIEPERIOD"), Qt::CaseInsensitive) == 0) {
        // The value counts seconds: "125" gives "2 мин. 5 сек.". Text that is not a number reads
        // as 0 and gives "0 мин. 0 сек.". This setting does not go through Translated.
        const int seconds = VarValue.trimmed().toInt();
        return QStringLiteral("%1 мин. %2 сек.").arg(seconds / 60).arg(seconds % 60);
    }
    return Translated(VarValue);
}

// --- TIniParam ---

TIniParam::TIniParam()
{
    SystemID = QStringLiteral("INI");
}

std::unique_ptr<TAdmObject> TIniParam::Create() const
{
    return std::make_unique<TIniParam>();
}

void TIniParam::Assign(const TAdmObject& source)
{
    TAdmObject::Assign(source);
    if (const auto* param = dynamic_cast<const TIniParam*>(&source))
        VarValue = param->VarValue;
}

bool TIniParam::Equals(const TAdmObject& other) const
{
    const auto* param = SameClass<TIniParam>(*this, other);
    return param && TAdmObject::Equals(other) && VarValue == param->VarValue;
}

QString TIniParam::AdmValueString() const
{
    // Translated before the unit is added, because the rules are looked up by the bare value.
    // RefreshList "5" without a rule gives "5 мин.".
    const QString value = Translated(VarValue);
    if (SystemID.compare(QLatin1String("INI"), Qt::CaseInsensitive) == 0
        && VarName.compare(QLatin1String("RefreshList"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1 мин.").arg(value);
    return value;
}

void TIniParam::AssignFromParamStore(const TParamStore& store)
{
    // VarName has to be set before this call, as it is the name looked up in the store.
    VarValue = store.GetPBNS(VarName);
}

// --- TCounterParam ---

TCounterParam::TCounterParam()
{
    SystemID = QStringLiteral("ENUMS");
    AdmDesc = QStringLiteral("Изменение в разделе Документы, Изменено значение нумератора");
    AdmTypeID = 4;
}

std::unique_ptr<TAdmObject> TCounterParam::Create() const
{
    return std::make_unique<TCounterParam>();
}

void TCounterParam::Assign(const TAdmObject& source)
{
    TAdmObject::Assign(source);
    if (const auto* counter = dynamic_cast<const TCounterParam*>(&source)) {
        CounterPeriod = counter->CounterPeriod;
        CounterValue = counter->CounterValue;
        CounterPrefix = counter->CounterPrefix;
        CounterSuffix = counter->CounterSuffix;
    }
}

void TCounterParam::AssignFromDataSet(const TDataSet& dataSet)
{
    // The base read goes first, because counter_id and caption then replace the VarName and
    // AdmActObject it may have set.
    TAdmObject::AssignFromDataSet(dataSet);
    ReadText(dataSet, "counter_id", VarName);
    if (const TField* field = Column(dataSet, "period")) {
        const int period = field->IsNull() ? 4 : field->AsInteger();
        // Periods 0 to 3 are kept, while NULL and any other number become 4, which PeriodName
        // shows as "Неизвестно". So 2 stays "Квартал", and 7 and -1 both turn into 4 and compare
        // as equal.
        CounterPeriod = period < 0 || period > 3 ? 4 : period;
    }
    ReadText(dataSet, "counter_value", CounterValue);
    ReadText(dataSet, "prefix", CounterPrefix);
    ReadText(dataSet, "suffix", CounterSuffix);
    ReadText(dataSet, "caption", AdmActObject);
}

bool TCounterParam::Equals(const TAdmObject& other) const
{
    const auto* counter = SameClass<TCounterParam>(*this, other);
    return counter && TAdmObject::Equals(other) && CounterPeriod == counter->CounterPeriod
           && CounterPrefix == counter->CounterPrefix && CounterSuffix == counter->CounterSuffix
           && CounterValue == counter->CounterValue;
}

QString TCounterParam::PeriodName(int period)
{
    switch (period) {
    case 0:
        return QStringLiteral("День");
    case 1:
        return QStringLiteral("Месяц");
    case 2:
        return QStringLiteral("Квартал");
    case 3:
        return QStringLiteral("Год");
    default:
        return QStringLiteral("Неизвестно");
    }
}

QString TCounterParam::AdmValueString() const
{
    // Value "15", period 1 and prefix "A" give "Значение: 15; Период: Месяц; Префикс: A". The
    // two-argument arg() fills both places in one pass, so a "%1" inside a prefix stays as it is.
    QString text = QStringLiteral("Значение: %1; Период: %2").arg(CounterValue, PeriodName(CounterPeriod));
    if (!CounterPrefix.isEmpty())
        text = QStringLiteral("%1; Префикс: %2").arg(text, CounterPrefix);
    if (!CounterSuffix.isEmpty())
        text = QStringLiteral("%1; Суффикс: %2").arg(text, CounterSuffix);
    return text;
}

// --- TDocVerPrintForm ---

TDocVerPrintForm::TDocVerPrintForm()
{
    SystemID = QStringLiteral("DOCVERPF");
    AdmDesc = QStringLiteral("Изменение в разделе Документы Изменен параметр печатной формы");
    AdmTypeID = 4;
}

std::unique_ptr<TAdmObject> TDocVerPrintForm::Create() const
{
    return std::make_unique<TDocVerPrintForm>();
}

void TDocVerPrintForm::Assign(const TAdmObject& source)
{
    TAdmObject::Assign(source);
    if (const auto* choice = dynamic_cast<const TDocVerPrintForm*>(&source)) {
        DocPrintForm = choice->DocPrintForm;
        DocVersion = choice->DocVersion;
    }
}

bool TDocVerPrintForm::Equals(const TAdmObject& other) const
{
    const auto* choice = SameClass<TDocVerPrintForm>(*this, other);
    return choice && TAdmObject::Equals(other) && DocPrintForm == choice->DocPrintForm
           && DocVersion == choice->DocVersion;
}

QString TDocVerPrintForm::AdmValueString() const
{
    // Version "2" and form "X" give "Версия: 2; ПФ: X"; without a version the text is just "ПФ:
    // X".
    const QString version = DocVersion.isEmpty() ? QString() : QStringLiteral("Версия: %1; ").arg(DocVersion);
    return QStringLiteral("%1ПФ: %2").arg(version, DocPrintForm);
}

QString TDocVerPrintForm::AdmActObjectString() const
{
    // The fixed prefix keeps this text from being empty, so AssignTo replaces the action's object
    // even when AdmActObject is blank.
    return QStringLiteral("Выбор печатной формы - %1").arg(AdmActObject);
}

// --- TKeyValueParam ---

TKeyValueParam::TKeyValueParam(const QString& keyValue)
{
    SetKeyValue(keyValue);
}

std::unique_ptr<TAdmObject> TKeyValueParam::Create() const
{
    return std::make_unique<TKeyValueParam>();
}

void TKeyValueParam::Assign(const TAdmObject& source)
{
    TAdmObject::Assign(source);
    if (const auto* pair = dynamic_cast<const TKeyValueParam*>(&source))
        VarValue = pair->VarValue;
}

bool TKeyValueParam::Equals(const TAdmObject& other) const
{
    const auto* pair = SameClass<TKeyValueParam>(*this, other);
    return pair && TAdmObject::Equals(other) && VarValue == pair->VarValue;
}

QString TKeyValueParam::AdmValueString() const
{
    return QStringLiteral("%1=%2").arg(VarName, VarValue);
}

void TKeyValueParam::SetKeyValue(const QString& keyValue)
{
    // Splits at the first '=', so a value may contain more of them: "Options=a=b" gives the name
    // "Options" and the value "a=b". Without '=' the whole text is the name and the value is
    // empty. Nothing is trimmed.
    const qsizetype at = keyValue.indexOf(QLatin1Char('='));
    if (at < 0) {
        VarName = keyValue;
        VarValue.clear();
    } else {
        VarName = keyValue.left(at);
        VarValue = keyValue.mid(at + 1);
    }
}

// --- TPermission and its descendants ---

std::unique_ptr<TAdmObject> TPermission::Create() const
{
    return std::make_unique<TPermission>();
}

void TPermission::Assign(const TAdmObject& source)
{
    if (const auto* permission = dynamic_cast<const TPermission*>(&source)) {
        // Checked before any field is copied, so a refused source leaves this object unchanged. A
        // source that is not a permission passes the test above and gives its shared fields only.
        if (typeid(*permission) != typeid(*this))
            throw Exception(QStringLiteral("Возможно присвоение только объекта класса \"%1\"")
                                .arg(QString::fromLatin1(ClassName())));
        RecID = permission->RecID;
        UserID = permission->UserID;
        GroupID = permission->GroupID;
        UserName = permission->UserName;
        GroupName = permission->GroupName;
    }
    TAdmObject::Assign(source);
}

void TPermission::AssignFromDataSet(const TDataSet& dataSet)
{
    TAdmObject::AssignFromDataSet(dataSet);
    ReadValue(dataSet, "rec_id", RecID);
    ReadValue(dataSet, "user_id", UserID);
    ReadValue(dataSet, "group_id", GroupID);
    ReadText(dataSet, "user_name", UserName);
    ReadText(dataSet, "group_name", GroupName);
}

bool TPermission::Equals(const TAdmObject& other) const
{
    const auto* permission = dynamic_cast<const TPermission*>(&other);
    // Comparing with a foreign class is an error here, whereas the setting classes simply answer
    // false. A caller must not mix permission classes in one comparison.
    if (!permission)
        throw Exception(QStringLiteral("Сравнение с классом \"%1\" не поддерживается")
                            .arg(QString::fromLatin1(other.ClassName())));
    // Has to come before SameRight, whose overrides cast the other object without a check of their
    // own.
    if (typeid(*permission) != typeid(*this))
        throw Exception(QStringLiteral("Сравнение возможно только с объектом класса \"%1\"")
                            .arg(QString::fromLatin1(ClassName())));
    // RecID and the names take no part, so two records that give the same right to the same user
    // and group are equal.
    return SameId(UserID, permission->UserID) && SameId(GroupID, permission->GroupID) && SameRight(*permission);
}

QString TPermission::AdmActObjectString() const
{
    return UserName.isEmpty() ? GroupName : UserName;
}

bool TPermission::SameRight(const TPermission& /*other*/) const
{
    // A plain TPermission names no right of its own, so the user and the group alone decide.
    return true;
}

void TPermission::AssignRight(TAdmAction& action, int typeId, bool isRemoval, bool isAddition,
                              const QString& object, bool setObject) const
{
    // Both checks come before any change made here, so a wrong type or an unknown description
    // throws without this method having touched the action.
    if (action.TypeID() != typeId)
        throw Exception(QStringLiteral("Тип действия не соответствует классу объекта"));
    if (!isRemoval && !isAddition)
        throw Exception(QStringLiteral("Описание не соответствует классу объекта"));
    if (setObject)
        action.SetActionObject(object);
    const QString value = AdmValueString();
    // A removal puts the value in the old column and blanks the new one; an addition does the
    // reverse. If both flags were set, removal would win.
    action.SetOldValue(isRemoval ? value : QString());
    action.SetNewValue(isRemoval ? QString() : value);
}

std::unique_ptr<TAdmObject> TActPermission::Create() const
{
    return std::make_unique<TActPermission>();
}

void TActPermission::Assign(const TAdmObject& source)
{
    // Throws for a permission of another class, so the fields below are copied between equal
    // classes. With a source that is not a permission they keep what they had.
    TPermission::Assign(source);
    if (const auto* permission = dynamic_cast<const TActPermission*>(&source)) {
        RelationKind = permission->RelationKind;
        PermissionID = permission->PermissionID;
        PermissionName = permission->PermissionName;
    }
}

void TActPermission::AssignFromDataSet(const TDataSet& dataSet)
{
    TPermission::AssignFromDataSet(dataSet);
    ReadValue(dataSet, "relation_kind", RelationKind);
    ReadValue(dataSet, "permission_id", PermissionID);
    ReadText(dataSet, "permission_name", PermissionName);
}

void TActPermission::AssignTo(TAdmAction& action) const
{
    // Whether the right was added or removed is told by the exact description text, so whoever
    // sets the description has to use these wordings letter for letter.
    AssignRight(action, 5, action.Description() == QStringLiteral("Удалено разрешение"),
                action.Description() == QStringLiteral("Добавлено разрешение"), AdmActObjectString(), true);
}

bool TActPermission::SameRight(const TPermission& other) const
{
    // The cast holds because TPermission::Equals has already compared the classes; any other
    // caller would have to make sure of that first.
    const auto& permission = static_cast<const TActPermission&>(other);
    return SameId(RelationKind, permission.RelationKind) && SameId(PermissionID, permission.PermissionID);
}

std::unique_ptr<TAdmObject> TDocCategoryPermission::Create() const
{
    return std::make_unique<TDocCategoryPermission>();
}

void TDocCategoryPermission::Assign(const TAdmObject& source)
{
    TPermission::Assign(source);
    if (const auto* permission = dynamic_cast<const TDocCategoryPermission*>(&source)) {
        DocCategoryID = permission->DocCategoryID;
        DocCategoryName = permission->DocCategoryName;
    }
}

void TDocCategoryPermission::AssignFromDataSet(const TDataSet& dataSet)
{
    TPermission::AssignFromDataSet(dataSet);
    ReadValue(dataSet, "doc_category_id", DocCategoryID);
    ReadText(dataSet, "category_name", DocCategoryName);
}

void TDocCategoryPermission::AssignTo(TAdmAction& action) const
{
    // TDocTypePermission uses type 6 as well, so the description is what separates the two kinds
    // of row.
    AssignRight(action, 6, action.Description() == QStringLiteral("Удален доступ к категории документов"),
                action.Description() == QStringLiteral("Добавлен доступ к категории документов"),
                AdmActObjectString(), true);
}

bool TDocCategoryPermission::SameRight(const TPermission& other) const
{
    return SameId(DocCategoryID, static_cast<const TDocCategoryPermission&>(other).DocCategoryID);
}

std::unique_ptr<TAdmObject> TDocTypePermission::Create() const
{
    return std::make_unique<TDocTypePermission>();
}

void TDocTypePermission::Assign(const TAdmObject& source)
{
    TPermission::Assign(source);
    if (const auto* permission = dynamic_cast<const TDocTypePermission*>(&source)) {
        DocTypeID = permission->DocTypeID;
        DocTypeName = permission->DocTypeName;
        // AssignTo needs this name on a copy as well: it goes into both the description and the
        // object.
        DocCategoryName = permission->DocCategoryName;
    }
}

void TDocTypePermission::AssignFromDataSet(const TDataSet& dataSet)
{
    TPermission::AssignFromDataSet(dataSet);
    ReadValue(dataSet, "doc_type_code_rec_id", DocTypeID);
    ReadText(dataSet, "doc_type_name", DocTypeName);
    ReadText(dataSet, "category_name", DocCategoryName);
}

void TDocTypePermission::AssignTo(TAdmAction& action) const
{
    // AssignRight tests the type too, but runs after the description is set. This earlier test
    // keeps the description of a mismatched action as it was.
    if (action.TypeID() != 6)
        throw Exception(QStringLiteral("Тип действия не соответствует классу объекта"));
    // The description names the category in its one "%s".
    QString description = action.Description();
    const qsizetype at = description.indexOf(QLatin1String("%s"));
    // The text is kept as it is when "%s" is absent, so a description already filled in passes
    // through unchanged.
    if (at >= 0)
        description.replace(at, 2, DocCategoryName);
    action.SetDescription(description);
    // Matched by part of the text, since the category name now stands inside the description; the
    // match is case-sensitive. The object written is the category, not the user or group as in the
    // other permission classes.
    AssignRight(action, 6, description.contains(QStringLiteral("удалён документ")),
                description.contains(QStringLiteral("добавлен докумен")), DocCategoryName, true);
}

bool TDocTypePermission::SameRight(const TPermission& other) const
{
    return SameId(DocTypeID, static_cast<const TDocTypePermission&>(other).DocTypeID);
}

std::unique_ptr<TAdmObject> TDictPermission::Create() const
{
    return std::make_unique<TDictPermission>();
}

void TDictPermission::Assign(const TAdmObject& source)
{
    TPermission::Assign(source);
    if (const auto* permission = dynamic_cast<const TDictPermission*>(&source)) {
        DictRecID = permission->DictRecID;
        DictName = permission->DictName;
    }
}

void TDictPermission::AssignFromDataSet(const TDataSet& dataSet)
{
    TPermission::AssignFromDataSet(dataSet);
    ReadValue(dataSet, "dictionary_rec_id", DictRecID);
    ReadText(dataSet, "dictionary_name", DictName);
}

void TDictPermission::AssignTo(TAdmAction& action) const
{
    const QString object = AdmActObjectString();
    // An empty user and group name keeps the object the action already has, where the other
    // permission classes overwrite it.
    AssignRight(action, 7, action.Description() == QStringLiteral("Удален доступ к справочнику"),
                action.Description() == QStringLiteral("Добавлен доступ к справочнику"), object, !object.isEmpty());
}

bool TDictPermission::SameRight(const TPermission& other) const
{
    return SameId(DictRecID, static_cast<const TDictPermission&>(other).DictRecID);
}
