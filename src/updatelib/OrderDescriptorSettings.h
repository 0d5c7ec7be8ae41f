#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// The settings of an order descriptor kept in its side tables (the pages of its
// edit window in order_views, its statement links in SQL_descriptors, the field
// checks of its body and securities rows in order_checks and sec_checks), the
// document-type codes with their category links and rights, and the seeding of
// a counter from a table's id column. Everything runs through the update
// context; text arguments are quoted, so any text is safe to pass.
//
// "Insert or keep" below: a row that collides with an existing one (same key)
// is left as it is and the others go in; any other failure raises.

// Deletes the descriptor's pages, statement links, field checks and securities
// checks, in this order.
void DeleteOrderDescriptorSettings(int orderDescId);

// Inserts or keeps the five standard pages: "regform" 0, the format's own page
// editorUid 1, "reports" 2, "history" 3, "files" 4.
void AddStandardOrderViews(int orderDescId, const QString& editorUid);

// True when the descriptor has the "matching" page.
bool HasMatchingOrderView(int orderDescId);

// Adds the "matching" page at pageNumber unless the descriptor has it.
void AddMatchingOrderView(int orderDescId, int pageNumber);

// Gives dest the pages, statement links, field checks and securities checks of
// source (insert or keep, table by table); source is unchanged. The columns
// copied are those the tables have at the database's version.
void CopyOrderDescriptorSettings(int source, int dest);

// Gives dest every statement link of source under a purpose and number that
// dest has no link for yet (with all the statements linked there: several
// checks can share one number); dest's own links stay, also where they were
// pointed elsewhere since the last copy, so a second run brings no old link back.
void CopySqlLinks(int dest, int source);

// Copies the field checks of source to dest (insert or keep).
void CopyOrderChecks(int source, int dest);

// Copies the securities checks of source to dest (insert or keep).
void CopySecChecks(int source, int dest);

// CopyOrderChecks, then CopySecChecks.
void CopyOrderAndSecChecks(int source, int dest);

// Inserts one field check of the descriptor's body; a check that exists (same
// descriptor, variant and field) raises the statement error.
void AddOrderCheck(int orderDescId, const QString& variant, const QString& fieldName, const QString& required,
                   int length, const QString& caption, const QString& checkType);

// Makes the descriptor active or inactive, as TRUE/FALSE where isactive is a
// Boolean column and as "Y"/"N" where it is a one-letter text.
void SetOrderDescriptorActive(int orderDescId, bool active);

// Adds the document-type code (a document kind, and an order type or report
// form code, empty for the whole kind) unless it is there; an empty name is
// stored as NULL, as is an empty order type.
void AddDocTypeCodeReference(const QString& docType, const QString& orderType, const QString& name);

// AddDocTypeCodeReference without a name.
void AddDocTypeCode(const QString& docType, const QString& orderType);

// AddDocTypeCodeReference of the kind "REPORT".
void AddReportTypeCode(const QString& reportFormCode, const QString& name);

// Links the document category with that code to the document-type code, unless
// linked; nothing happens when either is missing.
void LinkDocCategoryToDocTypeCode(const QString& categoryCode, const QString& docType, const QString& orderType);

// Grants the document-type code to each named user group that lacks it, in the
// order given; empty names, unknown groups and an empty docType grant nothing.
void GrantDocTypeCodeToGroups(const QString& docType, const QString& orderType, const QStringList& groupNames);

// The four user groups that receive the rights on every new document-type code:
// "Администраторы", "Все категории документов", "Все разрешения", "Контролеры".
const QStringList& StandardRightsGroups();

// The statements that AddDocTypeCodeReference, LinkDocCategoryToDocTypeCode
// and GrantDocTypeCodeToGroups run (empty where it grants nothing), for a
// registration that sends its statements in one batch.
QString DocTypeCodeReferenceSql(const QString& docType, const QString& orderType, const QString& name);
QString DocCategoryLinkSql(const QString& categoryCode, const QString& docType, const QString& orderType);
QString DocTypeCodeGrantSql(const QString& docType, const QString& orderType, const QStringList& groupNames);

// Document-type codes, their category links and their grants that a step
// adds together, sent as one piece of PL/pgSQL: the codes first, then the
// links, then the grants, each in the order added, as the calls one by one
// would make them (same rows, same order of ids). Added calls that this order
// would change (a code added after it was linked or granted) run one by one
// instead. Should the piece fail, the calls run one by one in the order they
// were added, to leave and raise what they leave and raise. Categories and
// groups must be there when Run is called.
class TDocTypeCodeBatch
{
public:
    // AddDocTypeCodeReference.
    void AddCode(const QString& docType, const QString& orderType, const QString& name = QString());
    // LinkDocCategoryToDocTypeCode.
    void Link(const QString& categoryCode, const QString& docType, const QString& orderType);
    // GrantDocTypeCodeToGroups.
    void Grant(const QString& docType, const QString& orderType, const QStringList& groupNames);
    // Runs what was added and forgets it.
    void Run();
    // The PL/pgSQL of the piece (empty when nothing was added or the calls
    // run one by one).
    QString Plpgsql() const;

private:
    QStringList FCodes;
    QStringList FLinks;
    QStringList FGrants;
    std::vector<std::function<void()>> FOneByOne;
    // The codes linked or granted so far and those added, as lower-case
    // keys, and those added as given.
    QSet<QString> FUsed;
    QSet<QString> FAdded;
    QSet<QString> FAddedExactly;
    bool FOnlyOneByOne = false;
};

// Numbers the rows of the table whose id column is NULL, in the order the table
// returns them, from one above the highest id present (so from 1 when all are
// NULL), and makes the counter named like the column (s_counters, system "Y")
// at least the highest id: a new counter starts there, an existing higher one
// keeps its value. A missing table or column raises the server's error.
void InitCounter(const QString& idColumn, const QString& table);
