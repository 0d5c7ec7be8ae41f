#pragma once

#include "core/data/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// A column of the client file or a field of the staging table, as the
// binding sees it.
struct TImportColumn
{
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
};

// The columns of an open dataset, those named in leaveOut (case ignored) left out.
std::vector<TImportColumn> ImportColumnsOf(const TDataSet& dataSet, const QStringList& leaveOut = {});

// Which column of the client file fills which field of the staging table: the
// binding by name (strict or relaxed; through the depository's names of
// compare_field for the depository's file), by hand with the question about
// lost data, and what the three lists of the binding page show.
class TImportBinding
{
public:
    void SetTargets(std::vector<TImportColumn> targets) { FTargets = std::move(targets); }
    void SetSources(std::vector<TImportColumn> sources) { FSources = std::move(sources); }
    const std::vector<TImportColumn>& Targets() const { return FTargets; }
    const std::vector<TImportColumn>& Sources() const { return FSources; }
    // The depository file's name of a target field (FindCompareField in the program).
    void SetCompareField(std::function<QString(const QString&)> lookup) { FCompareField = std::move(lookup); }
    bool DbfFromDpo() const { return FDbfFromDpo; }
    void SetDbfFromDpo(bool on) { FDbfFromDpo = on; }

    // Whether the source column may fill the target field; strict asks the
    // target to be at least as wide as a source of its kind.
    static bool Compatible(const TImportColumn& source, const TImportColumn& target, bool strict);
    // Binding by hand loses data: the types differ, or the target is narrower.
    static bool LosesData(const TImportColumn& source, const TImportColumn& target);
    // "Строка", "Число", "Логический", "Дата", "Мемо" or "Не знаю".
    static QString TypeName(TFieldType type);

    // Forgets the binding and binds every target field to the source column of
    // its name (of the depository's name for the depository's file, where the
    // strict rule never applies) that is compatible.
    void BindByName(bool strict);
    // Binds a source column that the user dropped on a target field, both
    // still unbound; with warnOnDowncast a binding that loses data must be
    // confirmed ("Возможна потеря данных..."). False when nothing was bound.
    bool BindByHand(const QString& source, const QString& target, bool warnOnDowncast);
    void Clear() { FMapping.clear(); }

    // "target=source", one line per bound target field.
    const QStringList& FieldMapping() const { return FMapping; }
    // The source column bound to the target field; empty when none.
    QString SourceOf(const QString& target) const;

    // What the lists of the binding page show: unbound source columns (name,
    // type, size), unbound target fields (name, type, size, description) and
    // bound pairs (source, type, size, "<——>", target, type, size, description).
    QList<QStringList> LeftRows() const;
    QList<QStringList> RightRows() const;
    QList<QStringList> BottomRows() const;

private:
    const TImportColumn* FindSource(const QString& name) const;
    const TImportColumn* FindTarget(const QString& name) const;
    bool SourceBound(const QString& name) const;

    std::vector<TImportColumn> FTargets;
    std::vector<TImportColumn> FSources;
    std::function<QString(const QString&)> FCompareField;
    bool FDbfFromDpo = false;
    QStringList FMapping;
};
