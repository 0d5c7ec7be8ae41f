#pragma once

#include "core/Exceptions.h"
#include "editing/checks/CheckTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

// Calculated checks: check declarations that depend on the values of other
// fields (while the deal reference is filled, the deal date is required). A
// page or frame registers procedures; they run whenever its checks are
// rebuilt, for all fields (an empty name list) or for the named fields whose
// dependencies changed, and declare checks through the component.

class TCustomCheckItem;
class ISetChecksInterface;

// A misuse of the calculated checks.
ZELT_DECLARE_EXCEPTION(ECalcChecksException, Exception);

// A procedure of an object: Of<&Class::Method>(object). Two procedures are
// the same procedure when their code is, whatever their objects.
class TCalcChecksProc
{
public:
    using TCode = void (*)(void* object, ISetChecksInterface& component, const QStringList& fieldNames);

    TCalcChecksProc() = default;
    template <auto Method, class T>
    static TCalcChecksProc Of(T* object)
    {
        return TCalcChecksProc(&Call<Method, T>, object);
    }

    bool IsSet() const { return m_code != nullptr; }
    TCode Code() const { return m_code; }
    void* Object() const { return m_object; }
    void operator()(ISetChecksInterface& component, const QStringList& fieldNames) const
    {
        m_code(m_object, component, fieldNames);
    }

private:
    TCalcChecksProc(TCode code, void* object) : m_code(code), m_object(object) {}
    template <auto Method, class T>
    static void Call(void* object, ISetChecksInterface& component, const QStringList& fieldNames)
    {
        (static_cast<T*>(object)->*Method)(component, fieldNames);
    }

    TCode m_code = nullptr;
    void* m_object = nullptr;
};

// How a page or frame lets others re-declare and mark its checks.
class ISetChecksInterface
{
public:
    virtual ~ISetChecksInterface() = default;
    // Rebuilds the checks of the named fields (UpdateChecksOf does it).
    virtual void UpdateChecks(const QStringList& fieldNames) = 0;
    // Declares a check in the component's collection and returns it.
    virtual TCustomCheckItem* AddCheck(const QString& AFieldName, const QString& ACaption,
                                       TCustomCheckType ACheckType, const QString& AFieldName2,
                                       const QString& ACustomErrStr) = 0;
    // The component's own hook to re-declare the checks of the named fields.
    virtual void SetChecksForFields(const QStringList& fieldNames) = 0;
    // Removes the checks of the named fields, all of them for an empty list;
    // an empty name raises (CheckNamesGiven).
    virtual void DeleteChecksOfFields(const QStringList& fieldNames) = 0;
    // Marks the component's controls from its checks as they stand.
    virtual void MarkEdits() = 0;
    // Adds a procedure to the component's list.
    virtual void RegisterCheckProc(const TCalcChecksProc& proc) = 0;
};

// One registered procedure.
struct TCalcChecks
{
    TCalcChecksProc CalcChecksProc;
};

// The procedures of a page or frame, in registration order.
class TCalcChecksList
{
public:
    // The index of the entry with the same code when there is one (it keeps
    // its object), else of a new entry.
    int Add(const TCalcChecksProc& proc);
    // Calls every procedure in registration order.
    void Execute(ISetChecksInterface& component, const QStringList& fieldNames) const;
    int Count() const { return int(FItems.size()); }
    const TCalcChecks& Item(int index) const { return FItems.at(size_t(index)); }

private:
    std::vector<TCalcChecks> FItems;
};

// True when the list is empty (all fields) or holds the name exactly.
bool CheckListContains(const QStringList& fieldNames, const QString& name);
// Raises ECalcChecksException "Пустое имя "чека"" for an empty name among the names.
void CheckNamesGiven(const QStringList& fieldNames);
// What UpdateChecks does: the named fields' checks are deleted, declared
// again by the component's hook and by the procedures, and the controls
// marked again.
void UpdateChecksOf(ISetChecksInterface& component, const TCalcChecksList& procs, const QStringList& fieldNames);
