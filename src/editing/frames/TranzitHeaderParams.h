#pragma once

#include <QDate>
#include <QString>

class TParamStore;

// What the header page of a transit document ("trz_stnd") publishes in the
// edit window's parameters for the pages after it: whether the document goes
// under the registrar's transfer-agent contract, the document's creation
// date and the recipient's participant code. The other pages read these
// values here, never from the header page's controls.
struct TTranzitHeaderValues
{
    bool transferAgentContract = false;
    QDate createDate;   // invalid while the date is empty
    QString recipient;
};

// The names the values are published under. An empty value leaves no entry
// in a parameter store, so a mark says that the header page has published.
namespace TranzitHeaderParam {
inline const QString Published = QStringLiteral("TrzHeaderPublished");
inline const QString TransferAgentContract = QStringLiteral("TrzTransferAgentContract");
inline const QString CreateDate = QStringLiteral("TrzCreateDate");
inline const QString Recipient = QStringLiteral("TrzRecipient");
} // namespace TranzitHeaderParam

// What the register-of-shareholders page publishes for the header page: its
// register list has rows, so the register travels as rows and the header's
// file table stays closed while it has no files.
namespace TranzitRegisterParam {
inline const QString RegisterHasRows = QStringLiteral("TrzRegisterHasRows");
// And what the header page publishes for the register page: it holds files,
// which then carry the list in place of the register's manual entry.
inline const QString HeaderHoldsFiles = QStringLiteral("TrzHeaderHoldsFiles");
} // namespace TranzitRegisterParam

// Publishes the values; the header page does so when it opens its row and
// whenever one of them changes.
void PublishTranzitHeader(TParamStore& params, const TTranzitHeaderValues& values);

// The values the header page published. When it has published nothing, the
// Exception "Страница заголовка транзитного документа не передала свои
// параметры" is raised, so that a page never goes on with empty values instead.
TTranzitHeaderValues PublishedTranzitHeader(const TParamStore& params);
