#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <optional>

class TXMLDocHelper;

// What the tax disclosure notice's view, the tax disclosure order's page and
// the meeting bulletin's view decide, over plain values and the depository's
// XML: the notice read into the fields of its view, the registered
// disclosures of the newest status report, the order of the reports the page
// reads its accounts from, the balance the disclosures must add up to, and
// the bulletin's two HTML texts.

// --- the depository's stored XML ---

// The item of the text split at every delimiter (empty items kept), cut to
// maximum characters when maximum is above 0; empty beyond the items.
QString TaxDelimitedItem(const QString& text, int index, QChar delimiter, int maximum = 0);

// The entry "repxml.xml" (exactly that name) of the archive the document's
// first stored file of the relation holds (any relation when it is empty);
// empty when the document has no such file or the archive no such entry.
QByteArray StoredReportXml(int docId, const QString& relation);
// The stored XML loaded, decoded as its declaration says; nothing for none.
void LoadStoredXml(TXMLDocHelper& xml, const QByteArray& bytes);

// --- the notice (GS642) ---

struct TTaxBalanceLine
{
    QString account;
    QString section;
    QString balance;
};

struct TTaxLinkedAction
{
    QString reference;
    QString type;
    QString comment;
};

// The notice as its view shows it.
struct TTaxNotice
{
    QString messageId;
    QString actionType;
    QString actionDesc;
    QString internalReference;
    QString externalReference;
    // The closing moment in UTC, written as date and time; empty when absent.
    QString closingDate;
    // The record date; null when absent.
    QDate fixationDate;
    QString format;
    QString formatDesc;
    QString profitKind;
    QString balanceHeading;
    QString currencyCode;
    QString isin;
    QString securityCode;
    QString securityName;
    QString planingDate;
    QList<TTaxBalanceLine> balances;
    QList<TTaxLinkedAction> linkedActions;
};

// The notice's XML read; an empty document gives empty fields.
TTaxNotice ReadTaxNotice(TXMLDocHelper& xml);
// The view's caption with the notice's message identifier.
QString TaxNoticeCaption(const QString& messageId);
// A date written as the views write one; empty for a null date.
QString TaxDateText(const QDate& date);
QString TaxDateTimeText(const QDateTime& moment);

// --- the registered disclosures (GS652) ---

struct TRegisteredDisclosure
{
    QString id;
    QString individual;
    QString countryCode;
    QString countryName;
    QString owner;
    QString article;
    QString point;
    QString subpoint;
    QString count;
    QString rate;
    QString errorCode;
    QString errorDesc;

    // The twelve values in the column order of the view.
    QStringList Columns() const;
};

struct TTaxDisclosureAccount
{
    // The account, followed by "/" and the section when there is one.
    QString code;
    QString undisclosedCount;
    QList<TRegisteredDisclosure> disclosures;
};

// The beneficiary's kind as the view shows it: "310" and "214" by name,
// another code as received.
QString BeneficiaryKindText(const QString& code);
// The status report's account with its disclosures.
TTaxDisclosureAccount ReadDisclosureReport(TXMLDocHelper& xml);
// The status report's processing note.
QString DisclosureReportStatus(TXMLDocHelper& xml);

// The newest status report (GS652) of the action that is not archived; none: nothing.
std::optional<int> NewestDisclosureReport(const QString& internalReference);
// The notices (GS642) of the action that are not archived: the one numbered
// like the request first, then the newest first.
QList<int> TaxNoticeReports(const QString& internalReference, const QString& requestNumber);

// --- the order's accounts read from the notices ---

struct TTaxReportSection
{
    QString code;
    QString count;
};

struct TTaxReportAccount
{
    QString code;
    QList<TTaxReportSection> sections;

    const TTaxReportSection* Section(const QString& sectionCode) const;
};

class TTaxReportAccounts
{
public:
    // The notice's balance lines added: a new account or section is added,
    // one known keeps what an earlier notice gave it.
    void AddNotice(TXMLDocHelper& xml);
    void Clear() { FAccounts.clear(); }
    bool IsEmpty() const { return FAccounts.isEmpty(); }
    const QList<TTaxReportAccount>& Accounts() const { return FAccounts; }
    const TTaxReportAccount* Account(const QString& code) const;
    // The first section of the first account; empty when there is none.
    QString FirstSection() const;
    // The count the body's balance takes for the account and section; none
    // when the account or its section is not known.
    std::optional<QString> Balance(const QString& account, const QString& section) const;
    // The account lookup's statement and values: the known accounts, else the
    // deponent's accounts (every account while no deponent is given).
    QString AccountLookup(const QString& deponent, QList<QVariant>& values) const;
    // The section lookup's statement and values: the account's known
    // sections, else the account's sections of the directory.
    QString SectionLookup(const QString& account, QList<QVariant>& values) const;

private:
    QList<TTaxReportAccount> FAccounts;
};

// Whether the section type (the first two characters of a section code)
// belongs to the groups that require a section.
bool TaxSectionRequired(const QString& sectionCode);

// --- the order's checks ---

// The undisclosed count and the disclosed units add up to the balance
// (texts read as decimals, unreadable or empty ones as 0).
bool TaxBalanceMatches(const QString& undisclosed, const QStringList& units, const QString& balance);
QString TaxBalanceMessage();
QString TaxWithdrawnSecurityMessage(const QString& securityCode);
QString TaxSectionMessage();
// Whether the security of the code is withdrawn from service.
bool TaxSecurityWithdrawn(const QString& securityCode);

// --- the order made from the notice ---

// The order answering the notice made in one transaction (documents, orders,
// tax_orders), every value bound; the new document's id. A missing active
// format of the order type raises and nothing is made.
int InsertTaxOrder(const TTaxNotice& notice, const QString& noticeNumber);
// The moment a new order made from the notice expires: 23 hours 59 minutes on.
QDateTime TaxOrderExpiry(const QDateTime& created);

// --- the meeting bulletin (CA014) ---

// The two built-in stylesheets.
QString BulletinSecuritiesStylesheet();
QString BulletinQuestionsStylesheet();
// The HTML the stylesheet makes of the bulletin's XML, as text (whatever
// encoding the stylesheet declares); empty for no document or an empty one.
QString TransformBulletin(xmlDocPtr bulletin, const QString& stylesheet);
// A deadline as the view shows it: empty for an invalid (zero) one.
QString BulletinDeadlineText(const QDateTime& deadline);
