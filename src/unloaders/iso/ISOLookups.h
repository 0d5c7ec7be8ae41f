#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QObject;
class TDataSet;
class TXMLDocHelper;

// Small routines of the ISO 20022 document pages, the received-report
// importers and the owner-list writer. None keeps state.

// The report kind of a received ISO report by its form code (its
// "AppHdr/BizSvc") and the form code of the message it answers (empty when
// unknown); 0 for a code that is no report kind. Codes compare with case.
std::uint8_t ISOFormCodeToReportKind(const QString& formCode, const QString& relatedFormCode);

// The newest meeting bulletin of the meeting; -1 when there is none.
int FindMeetingBulletinDocId(const QString& meetingIdent);
// The newest received CA313 tax disclosure report of the number; -1 when none.
int FindCA313ReportDocId(const QString& docNumber);

// Deletes the rows of the open dataset whose key column equals the key value
// (the filter text's value as given: a text comes quoted), listing the value
// column's text of each (when one is named). The dataset is left filtered on
// that key, an empty view. Exception for a missing or closed dataset.
void DeleteDetailDatasetRecords(TDataSet* dataSet, const QString& keyField, const QString& keyValue,
                                QStringList& deletedValues, const QString& valueField = QString());

// The display text of the grid columns that show a Y/N flag.
class TdxDBGridYNColumn
{
public:
    // "Y" shows as "Да", "N" as "Нет"; any other text stays.
    static void OnYNColumnGetText(QObject* sender, const void* node, QString& text);
};

// The document written to the file (replaced) in Windows-1251, with a
// declaration naming that encoding and standalone "yes", one element a line,
// indented. The file is written whole or not at all: a failure leaves an
// earlier file as it was.
void SaveXMLDocWin1251(TXMLDocHelper& doc, const QString& fileName);
