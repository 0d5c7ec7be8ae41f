#pragma once

#include "mainwindow/admin/AdmObjects.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TDataSet;
class TParamStore;

// The active print form of one version of one document kind, as the print-form
// choice (the collection of the document kinds with several print forms) holds it.
struct TDocVerPrintFormRow
{
    int KindIndex = 0;          // the kind's number in the collection, from 0
    int VersionID = 0;          // the version's id
    QString KindCaption;        // the document kind
    QString VersionText;        // empty for no version
    QString PrintFormCaption;   // the active print form's caption; empty for none
};

// An owning list of subjects of one class (ObjectClass): a snapshot of settings or
// rights that can be compared with another.
class TAdmObjectsList
{
public:
    TAdmObjectsList();
    explicit TAdmObjectsList(TAdmObjectClass objectClass);
    // One object per row of the dataset.
    TAdmObjectsList(TAdmObjectClass objectClass, TDataSet& dataSet);
    // One object per name of the store.
    TAdmObjectsList(TAdmObjectClass objectClass, const TParamStore& store);
    ~TAdmObjectsList();
    TAdmObjectsList(const TAdmObjectsList&) = delete;
    TAdmObjectsList& operator=(const TAdmObjectsList&) = delete;

    TAdmObjectClass ObjectClass() const { return FObjectClass; }
    // Sets the class and empties the list.
    void SetObjectClass(TAdmObjectClass objectClass);

    int Count() const { return int(FList.size()); }
    // Takes the object: "Не задан клас объектов списка" without a class,
    // "Несоответствие классов объектов" when its class is not exactly ObjectClass.
    void Add(std::unique_ptr<TAdmObject> object);
    // The object at the index (EListError outside the list).
    TAdmObject& GetAdmObject(int index) const;
    // The first object with the same SystemID and VarName; -1 when none.
    int IndexOfSame(const TAdmObject& object) const;
    // Removes every object that Equals an object of the other list.
    void Subtract(const TAdmObjectsList& other);
    // Journal texts from adm_actions_strings by "systemid;varname"; an object
    // without a row gets type 0, "Неизвестный объект", "Описание объекта
    // отсутствует" and "Y" where its own are empty.
    void InitAdmFields();

    // One object per row, first to last, the position restored afterwards ("Не
    // задан класс хранимых объектов" without a class).
    void Assign(TDataSet& dataSet);
    // Copies of the other list's objects, and its class.
    void Assign(const TAdmObjectsList& other);
    // One object per stored name (VarName the name, the value read from the store).
    void Assign(const TParamStore& store);
    // One TDocVerPrintForm per kind and version (the class set to it): VarName
    // "<kind>;<version>", AdmActObject the kind, DocVersion and DocPrintForm.
    void Assign(const QList<TDocVerPrintFormRow>& printForms);

    // Removes every object.
    void Clear() { FList.clear(); }

private:
    TAdmObjectClass FObjectClass = nullptr;
    std::vector<std::unique_ptr<TAdmObject>> FList;
};
