#pragma once

#include "documents/ports/DepositoryRequests.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class TXMLDocHelper;

// A received list of the documents the depository sent, read against the
// packages received here.
struct TDocumentListReading
{
    TDocumentListReading();
    ~TDocumentListReading();
    TDocumentListReading(TDocumentListReading&&) noexcept;
    TDocumentListReading& operator=(TDocumentListReading&&) noexcept;

    // False when table1.dbf lacks the field hash_value: nothing can be checked.
    bool usable = true;
    // The result (list_ed_check_results): the list header from ReportP.dbf,
    // MissedDocs with a Doc per missing row, MissedDocsCount.
    std::unique_ptr<TXMLDocHelper> xml;
    // The missing packages by the hash their rows name.
    TMissedHashes missed;
};

// The tables of the list as the archive brought them: the path of the table
// of that name (case ignored), empty when there is none.
using TListTableFinder = std::function<QString(const QString& name)>;

// Reads the list's tables (texts in Windows-1251 when reporth.dbf says
// VERSION_CR "11", else in CP866). Rows of the other channel than side
// ("INT" or "WEB") and of document type RPZTR are left out; a row is found
// by its decrypted hash among the packages' hashes or decrypted hashes, else
// by its hash among the packages' hashes. A missing row adds its Doc and its
// date (or, when the date does not read, every day of the period) to the
// entry of its hash.
TDocumentListReading ReadDocumentList(const TListTableFinder& tables, const QString& side, const QDate& start,
                                      const QDate& end);
