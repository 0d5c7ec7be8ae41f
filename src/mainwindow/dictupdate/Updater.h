#pragma once

// Directory updates sent by the depository (or another distribution centre):
// an XML file of table sections whose rows are inserted, updated or withdrawn
// in the local directory tables, the whole update in one transaction.

#include "core/Exceptions.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TXMLDocHelper;
struct _xmlNode;

// How the updater walks an update file: the first element of that name below
// the node, depth first; the element and its following siblings of the same
// name; an attribute's text (empty when it is missing).
namespace UpdateXml {
_xmlNode* FindDescendant(const _xmlNode* node, const char* name);
QList<_xmlNode*> SiblingRun(_xmlNode* first);
QString Attr(const _xmlNode* node, const char* name);
} // namespace UpdateXml

// A failure of the updater itself (a missing file); the update list shows it
// as a warning, any other failure in its log.
class EUpdaterError : public Exception
{
public:
    EUpdaterError(QString message, QString updaterClassName = QStringLiteral("TUpdater"))
        : Exception(std::move(message))
        , UpdaterClassName(std::move(updaterClassName))
    {
    }
    QString UpdaterClassName;
};

// The progress lines of an update, with the hook that shows them as they change.
struct TUpdateLogLines
{
    QStringList Lines;
    std::function<void()> Changed;
};

// The value types of the update file's columns.
enum TUpdateFieldType { uftText, uftDate, uftTime, uftDateTime, uftFloat, uftBlob };

// One column of a section.
struct TUpdateColumn
{
    QString Name;
    bool Key = false;
    TUpdateFieldType Type = uftText;
};

// The type of the field_type attribute (compared without regard to case).
TUpdateFieldType UpdateFieldTypeOf(const QString& attribute);

// A name from an update file that goes into a statement: letters, digits and
// underscores only. Anything else raises, failing the update.
void CheckUpdateIdentifier(const QString& name);

// The statements of one section, PostgreSQL's form: every value a parameter
// (":p_<key>" for the key condition, ":p1_<column>" for written values,
// ":update_dc" for the distribution centre).
struct TSectionStatements
{
    QString K, L, V, SET;
    QString Exists, Insert, Update, Withdraw, BlobSelect;
};
TSectionStatements BuildSectionStatements(const QString& table, const QString& subject,
                                          const QList<TUpdateColumn>& columns, int blobColumn, bool hasInUse,
                                          bool hasDc);

// A column value of the update file as it is bound: dates, times, numbers
// converted (a text that does not convert raises EConvertError), empty
// dates NULL, texts with their entities turned back.
QVariant ConvertUpdateValue(const QString& text, TUpdateFieldType type);

// The certificate list of a transit counterparty as stored after an update:
// for every certificate of the incoming list the stored one of the same name
// when there is one, else the incoming one; certificates only stored are
// dropped. Anything that is not two "certs" lists gives the incoming text.
QString MergeCertificateLists(const QString& stored, const QString& incoming);

class TUpdater
{
public:
    // What an update applies (the data sections; the schema part is not the workstation's).
    // Inside the class: the dataset layer has a TUpdateKind of its own.
    enum TUpdateKind { ukSchema, ukData };

    TUpdater();
    ~TUpdater();
    TUpdater(const TUpdater&) = delete;
    TUpdater& operator=(const TUpdater&) = delete;

    // Where the progress lines go (none: the program log only).
    void SetLog(TUpdateLogLines* log) { FLog = log; }
    const QString& RequiredSchemaVersion() const { return FRequiredSchemaVersion; }
    const QStringList& InsertedReports() const { return FInsertedReports; }
    const QString& DistributionCenter() const { return FDC; }
    void SetDistributionCenter(const QString& dc) { FDC = dc; }
    void SetUpdateID(int id) { FUpdateID = id; }
    const QDateTime& UpdateDate() const { return FUpdateDate; }
    const QString& Description() const { return FDescr; }

    // Loads the file and reads its header; EUpdaterError "Файл «%s» не найден"
    // when it does not exist.
    void LoadFromFile(const QString& fileName);
    // Applies the data sections; ukSchema does nothing.
    void ApplyUpdate(TUpdateKind kind = ukData);
    // Grants the report types the update added to whoever held all older
    // ones, files them in the report categories and tells the user.
    void ShowNewReportCodesAddedByUpdate();

    // A progress line: index -2 appends, -1 replaces the last line (appends
    // to an empty list), any other index replaces that line. Always logged.
    void WriteLog(const QString& text, int index = -2);
    void WriteLogFmt(const QString& format, const QVariantList& args, int index = -2);

private:
    void ApplyData();
    bool IsDictOutdated(const QString& dictName, const QDateTime& updateDate);
    bool CanUpdateFromDC(const QString& tableName);
    void SaveDictDate(const QString& dictName);
    bool HasColumn(const QString& tableName, const QString& columnName);

    std::unique_ptr<TXMLDocHelper> FScript;
    QString FFileName;
    QDateTime FUpdateDate;
    int FUpdateID = 0;
    QString FDescr;
    TUpdateLogLines* FLog = nullptr;
    QString FRequiredSchemaVersion = QStringLiteral("-1");
    QStringList FInsertedReports;
    QString FDC = QStringLiteral("KVB");
};

// Applies the update registered in s_update_log under the id: 'Y' when it
// was applied, 'E' with the error text when it failed (the failure raised
// again), 'N' kept when it needs a newer database.
void ApplyReceivedUpdate(int updateId, TUpdateLogLines* log);

// Applies an update file named on the command line for the distribution
// centre, without the s_update_log bookkeeping, in one transaction.
void ApplyDictionaryUpdateFile(const QString& fileName, const QString& centre);
