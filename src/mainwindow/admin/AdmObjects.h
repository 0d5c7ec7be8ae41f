#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <typeinfo>

class TAdmAction;
class TAdmObject;
class TDataSet;
class TParamStore;

// The class of a journaled subject, as a value: what a list of subjects holds
// (TAdmObjectsList.h) and what it makes its objects from. AdmClass<T>() gives
// the one descriptor of a class.
struct TAdmObjectClassInfo
{
    const std::type_info* Type;
    const char* Name;
    std::unique_ptr<TAdmObject> (*Make)();
};
using TAdmObjectClass = const TAdmObjectClassInfo*;

template <class T>
TAdmObjectClass AdmClass()
{
    static const TAdmObjectClassInfo info{&typeid(T), T::StaticClassName,
                                          []() -> std::unique_ptr<TAdmObject> { return std::make_unique<T>(); }};
    return &info;
}

// One journaled subject: a setting, a counter, a print-form choice, a right. It
// turns "before" and "after" states into journal rows: the record takes its type,
// texts and new value from it (AssignTo), and two subjects with equal key and
// value are the same state (Equals). Misuse raises Exception with the texts quoted
// at the classes below.
class TAdmObject
{
public:
    static constexpr const char* StaticClassName = "TAdmObject";

    TAdmObject();
    virtual ~TAdmObject();
    TAdmObject(const TAdmObject&) = delete;
    TAdmObject& operator=(const TAdmObject&) = delete;

    // The class's name, as the error texts quote it.
    virtual const char* ClassName() const { return StaticClassName; }
    // A fresh object of the same class (the virtual constructor).
    virtual std::unique_ptr<TAdmObject> Create() const;
    // A copy: Create, then Assign.
    std::unique_ptr<TAdmObject> Clone() const;

    // Copies the fields of another subject (the descendants theirs too).
    virtual void Assign(const TAdmObject& source);
    // Reads the current row: aas_description, aas_object, aas_type_id,
    // aas_store_value, aas_systemid, aas_varname, aas_rule_id, and the columns of
    // the descendant's own; a column the dataset lacks leaves its field alone.
    virtual void AssignFromDataSet(const TDataSet& dataSet);
    // Fills the record: type, description, object when set; the value as the new
    // value, or "значение скрыто" when AdmStoreValue is not "Y".
    virtual void AssignTo(TAdmAction& action) const;
    // Same texts, type, store flag and key; descendants require their own class
    // and add their values.
    virtual bool Equals(const TAdmObject& other) const;

    // The value as the journal shows it.
    virtual QString AdmValueString() const { return QString(); }
    // The description and object texts the journal shows.
    virtual QString AdmDescriptionString() const { return AdmDesc; }
    virtual QString AdmActObjectString() const { return AdmActObject; }

    QString AdmDesc;
    QString AdmActObject;
    int AdmTypeID = -1;            // -1: not set
    QString AdmStoreValue = QStringLiteral("Y");
    QString SystemID;              // empty: not set
    QString VarName;               // empty: not set
    int AdmRuleID = 0;             // 0: no translation rule

protected:
    // The value shown through the translation rule AdmRuleID (table
    // adm_actions_translate_rules, case-insensitive match); unchanged without a
    // rule or a matching row.
    QString Translated(const QString& value) const;
};

// A control variable (table control): key systemid/varname.
class TDbParam : public TAdmObject
{
public:
    static constexpr const char* StaticClassName = "TDbParam";
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    // Also varvalue and description.
    void AssignFromDataSet(const TDataSet& dataSet) override;
    bool Equals(const TAdmObject& other) const override;
    // VarValue translated; SYS/AUTOIEPERIOD as "%d мин. %d сек." of its seconds.
    QString AdmValueString() const override;

    QString VarValue;
    QString Description;
};

// A parameter of the program's INI store: key "INI"/name.
class TIniParam : public TAdmObject
{
public:
    static constexpr const char* StaticClassName = "TIniParam";
    TIniParam();
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    bool Equals(const TAdmObject& other) const override;
    // VarValue translated; INI/RefreshList as "%s мин.".
    QString AdmValueString() const override;
    // VarValue := the store's value of VarName.
    void AssignFromParamStore(const TParamStore& store);

    QString VarValue;
};

// A document-number counter (table s_counters): key "ENUMS"/counter_id.
class TCounterParam : public TAdmObject
{
public:
    static constexpr const char* StaticClassName = "TCounterParam";
    TCounterParam();
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    // Also counter_id (as VarName), period, counter_value, prefix, suffix and
    // caption (as AdmActObject).
    void AssignFromDataSet(const TDataSet& dataSet) override;
    bool Equals(const TAdmObject& other) const override;
    // "Значение: %s; Период: %s", then "; Префикс: %s" and "; Суффикс: %s" when set.
    QString AdmValueString() const override;
    // 0 "День" ... 3 "Год"; anything else (4) "Неизвестно".
    static QString PeriodName(int period);

    int CounterPeriod = 4;         // a NULL period or one above 3 is 4
    QString CounterValue;
    QString CounterPrefix;
    QString CounterSuffix;
};

// The active print form of one version of a document kind: key "DOCVERPF"/"<kind>;<version>".
class TDocVerPrintForm : public TAdmObject
{
public:
    static constexpr const char* StaticClassName = "TDocVerPrintForm";
    TDocVerPrintForm();
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    bool Equals(const TAdmObject& other) const override;
    // "Версия: %s; " when a version is set, then "ПФ: %s".
    QString AdmValueString() const override;
    // "Выбор печатной формы - %s" with the document kind (AdmActObject).
    QString AdmActObjectString() const override;

    QString DocPrintForm;
    QString DocVersion;
};

// One key=value pair of a connection string.
class TKeyValueParam : public TAdmObject
{
public:
    static constexpr const char* StaticClassName = "TKeyValueParam";
    TKeyValueParam() = default;
    // SetKeyValue(text).
    explicit TKeyValueParam(const QString& keyValue);
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    bool Equals(const TAdmObject& other) const override;
    // "%s=%s" of key and value.
    QString AdmValueString() const override;
    // Splits at the first "=": VarName the key, VarValue the rest (empty without "=").
    void SetKeyValue(const QString& keyValue);

    QString VarValue;
};

// A right of a user or a group. Equals compares the subject (UserID, GroupID)
// and the right's id; comparing with another class raises "Сравнение с классом
// "<class>" не поддерживается" (outside the rights) or "Сравнение возможно только
// с объектом класса "<class>"" (another right). AssignTo requires the record's
// TypeID ("Тип действия не соответствует классу объекта") and one of the class's
// two descriptions ("Описание не соответствует классу объекта"): a removal gives
// the value as old value, an addition as new value. Assign from another right
// class raises "Возможно присвоение только объекта класса "<class>"".
class TPermission : public TAdmObject
{
public:
    static constexpr const char* StaticClassName = "TPermission";
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    // Also rec_id, user_id, group_id, user_name, group_name.
    void AssignFromDataSet(const TDataSet& dataSet) override;
    bool Equals(const TAdmObject& other) const override;
    // UserName when set, else GroupName.
    QString AdmActObjectString() const override;

    QVariant RecID;
    QVariant UserID;
    QVariant GroupID;
    QString UserName;
    QString GroupName;

protected:
    // The right's own id compared (the descendants'); true here.
    virtual bool SameRight(const TPermission& other) const;
    // The record filled for a removal or an addition: type checked, then the
    // description (already formatted) tested by isRemoval/isAddition.
    void AssignRight(TAdmAction& action, int typeId, bool isRemoval, bool isAddition, const QString& object,
                     bool setObject) const;
};

// A right to an action: type 5, "Удалено разрешение" / "Добавлено разрешение".
class TActPermission : public TPermission
{
public:
    static constexpr const char* StaticClassName = "TActPermission";
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    // Also relation_kind, permission_id, permission_name.
    void AssignFromDataSet(const TDataSet& dataSet) override;
    void AssignTo(TAdmAction& action) const override;
    QString AdmValueString() const override { return PermissionName; }

    QVariant RelationKind;
    QVariant PermissionID;
    QString PermissionName;

protected:
    bool SameRight(const TPermission& other) const override;
};

// Access to a document category: type 6, "Удален доступ к категории документов" /
// "Добавлен доступ к категории документов".
class TDocCategoryPermission : public TPermission
{
public:
    static constexpr const char* StaticClassName = "TDocCategoryPermission";
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    // Also doc_category_id, category_name.
    void AssignFromDataSet(const TDataSet& dataSet) override;
    void AssignTo(TAdmAction& action) const override;
    QString AdmValueString() const override { return DocCategoryName; }

    QVariant DocCategoryID;
    QString DocCategoryName;

protected:
    bool SameRight(const TPermission& other) const override;
};

// Access to a document kind of a category: type 6; the record's description holds
// one "%s" for the category; a removal when it then contains "удалён документ", an
// addition when it contains "добавлен докумен"; the object is the category.
class TDocTypePermission : public TPermission
{
public:
    static constexpr const char* StaticClassName = "TDocTypePermission";
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    // Also doc_type_code_rec_id, doc_type_name, category_name.
    void AssignFromDataSet(const TDataSet& dataSet) override;
    void AssignTo(TAdmAction& action) const override;
    QString AdmValueString() const override { return DocTypeName; }
    QString AdmActObjectString() const override { return DocCategoryName; }

    QVariant DocTypeID;
    QString DocTypeName;
    QString DocCategoryName;

protected:
    bool SameRight(const TPermission& other) const override;
};

// Access to a directory: type 7, "Удален доступ к справочнику" / "Добавлен доступ
// к справочнику"; the object only when a user or group name is set.
class TDictPermission : public TPermission
{
public:
    static constexpr const char* StaticClassName = "TDictPermission";
    const char* ClassName() const override { return StaticClassName; }
    std::unique_ptr<TAdmObject> Create() const override;
    void Assign(const TAdmObject& source) override;
    // Also dictionary_rec_id, dictionary_name.
    void AssignFromDataSet(const TDataSet& dataSet) override;
    void AssignTo(TAdmAction& action) const override;
    QString AdmValueString() const override { return DictName; }

    QVariant DictRecID;
    QString DictName;

protected:
    bool SameRight(const TPermission& other) const override;
};
