#pragma once

#include <QString>
#include <QStringList>

// Lookups of the fixed-format repository documents shared by their
// converters, pages and questionnaire frames. Every value is bound.

// The body tables of the repository's order types (order_descriptors of the
// order codes of kind REPOZIT, the status advices left out), in the order the
// server returns them; read once per process on first use.
class TRepozitDocBodyTableList : public QStringList
{
public:
    TRepozitDocBodyTableList();
};
const TRepozitDocBodyTableList& RepozitDocBodyTables();

// The order type of a stored document found through its body rows: at the
// first body table holding a row of the document, the smallest order type
// (compared as text) of the descriptors with that body table; empty when no
// body table holds a row.
QString GetRepozitDocOrderType(int docId);
// True when the statement (its one parameter :P0, the document id, bound as
// an integer) returns a row.
bool DocRowExists(const QString& sql, int docId);
// The message action of the document's repozit_docs row; "-1" without a row.
QString GetRepozitMsgAction(int docId);
// The participant's own code.
QString GetOwnRepozitCode();

class TRepozitAnketaDoc
{
public:
    // The document holding the registered questionnaire of the questionnaire
    // document; -1 when it has no repozit_ankets row.
    static int GetRegisterDocId(int anketaDocId);
};

// The order type (descriptor) of the document that changes a questionnaire of
// the order type (355 master agreement, 357 REPO, 359 currency swap, 377
// off-market clearing, 385 contract information list); any other raises Exception "Не удалось определить тип
// документа на изменение анкеты".
int GetAnketaChangeOrderType(int anketaOrderType);
// The purpose code (RERE, REGI) of a change document of the order type; any
// other raises Exception "Не удалось определить назначение документа на
// изменение анкеты".
QString GetAnketaChangePurpose(int changeOrderType);

// The rows of the statement (columns code and display_value) as the items
// "<code> - <display_value>" and their values "<code>", after an empty entry
// in both when addEmpty is set. Both lists are cleared first.
void FillCodeLists(QStringList& items, QStringList& values, const QString& sql, bool addEmpty);
// The statement of a repository dictionary's rows for FillCodeLists, its one
// parameter :P0 the dictionary id.
QString RepozitDictSql();
// FillCodeLists of the dictionary's rows.
void FillRepozitDictLists(QStringList& items, QStringList& values, const QString& dictId, bool addEmpty);
