#pragma once

#include "directories/items/Plugin.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class TDataSet;
class TKVBBatchQuery;

// One interaction scheme of an entrustor: the stored value and its text.
struct TEntrustorScheme
{
    QString value;
    QString display;
};

// The rows of the shared lookup "persons.entrustor_scheme", in the order read.
QList<TEntrustorScheme> EntrustorSchemes();
// The text of a stored scheme; empty for NULL or a value the lookup lacks.
QString EntrustorSchemeText(const QList<TEntrustorScheme>& schemes, const QVariant& value);
// What to store for a chosen value: NULL for none (the empty item).
QVariant EntrustorSchemeToStore(const QString& chosenValue);

extern const QString sEntrustorsDirName;
// "%1": the code entered.
extern const QString sEntrustorNotFound;

// The plug-in directory "Филиалы и доверители": the persons flagged as
// entrustors with their interaction scheme. Adding and deleting only set or
// clear the flag of an existing person; all changes stay in memory until saved.
class TEntrustorsDirectory : public TDirectory
{
public:
    // Shows the entrustor dialog bound to the dataset's current row, or to
    // none for a new entrustor; True for OK, with the code entered and the
    // scheme chosen (NULL for none).
    using TEditor = std::function<bool(TDataSet* dataSet, QString& code, QVariant& scheme)>;

    explicit TEntrustorsDirectory(const QSqlDatabase& connection, TEditor editor = {});
    ~TEntrustorsDirectory() override;

    bool Modified() const override { return FModified; }
    bool IsEmpty() const override;
    QString DirectoryName() const override { return sEntrustorsDirName; }
    QString GetName() const override { return sEntrustorsDirName; }
    // The person of the entered code becomes an entrustor with the chosen
    // scheme; a code no person has raises sEntrustorNotFound.
    bool AddItem() override;
    // Clears the flag of the current person, who stays among the persons.
    bool DeleteItem(const QVariant& key) override;
    // Sets the scheme of the current entrustor.
    bool EditItem(const QVariant& key) override;
    // Writes every pending change, those of rows the filter hides included.
    bool UpdateChange() override;
    bool CancelChange() override;
    TDataSet* GetDataSet() override;
    void AddColumnToGrid(TFiltereddxDBGrid* grid) override;

    TKVBBatchQuery& EntrustorsDataSet() const { return *FEntrustorsDataSet; }

private:
    // Writes the flag and the scheme into the current row and posts it.
    void MarkEntrustor(const QVariant& scheme);

    std::unique_ptr<TKVBBatchQuery> FEntrustorsDataSet;
    QList<TEntrustorScheme> m_schemes;
    TEditor FEditor;
    bool FModified = false;
};
