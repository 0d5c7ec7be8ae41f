#pragma once

#include "core/Exceptions.h"
#include "core/data/StoredTextMarkers.h"
#include "updatelib/UpdateContext.h"
#include "updatelib/ZELTXmlTemplates.h"
#include "updatelib/ZeltSqlStatements.h"

#include <QString>


// The update library's two catalogs: the statement catalog (resource
// "SQL_STATEMENT": statements written into table SQLs, and the document
// categories) and the template catalog (resource "XML_TEMPLATES": the XML
// generation templates written into table XML_Templates). Both are read at the
// start of every update run; the steps ask them for what they register.

// A text of a catalog that is not written yet stands there as the marker
// kCatalogTextNotWritten (core/data/StoredTextMarkers.h). Using such a record
// fails with ECatalogTextNotWritten rather than storing or returning the marker.

// A catalog record was used whose text is not written yet.
ZELT_DECLARE_EXCEPTION(ECatalogTextNotWritten, Exception);

// Raises ECatalogTextNotWritten "<subject> в файле описаний ещё не написан
// (заглушка)." when the text is the marker; subject names the record, e.g.
// "Запрос выгрузки с кодом "xml26_1"".
void CheckCatalogTextWritten(const QString& text, const QString& subject);

// The statement catalog.
class TSQLStatements
{
public:
    // Parses the catalog text (already decoded) and binds its root
    // `zelt_sql_statements`; text that is not well-formed XML raises the
    // parser's error.
    explicit TSQLStatements(const QString& XmlText);
    ~TSQLStatements();
    TSQLStatements(const TSQLStatements&) = delete;
    TSQLStatements& operator=(const TSQLStatements&) = delete;

    // The bound catalog.
    const TXMLZelt_sql_statements& SqlStatements() const { return FSqlStatements; }

    // --- statements ---

    // The statement text of the first record whose sql_id equals SqlId without
    // regard to letter case, as the `statement` element holds it (its first and
    // last line feeds stay); empty when no record matches. A record without a
    // statement, or with an empty one, raises "Не найден узел <statement>;
    // sql_id: "<SqlId>"."; one whose text is not written yet raises
    // ECatalogTextNotWritten. DBType travels along unused.
    QString GetSqls(const QString& SqlId, TDBSupport DBType) const;
    // Writes the record whose sql_id equals Code exactly into SQLs; raises
    // "Запрос выгрузки с кодом "<Code>" не найден в файле описаний." when
    // there is none (nothing is written).
    void UpdateDocSQL(const QString& Code);
    // Writes every statement record into SQLs, in document order.
    void UpdateDocSQLs();
    // Appends "update SQLs set SQL_STR = '<text>' where SQL_ID = '<sql_id>'"
    // per statement record (the text through QuoteSqlText(text, false, false)),
    // then the category texts of LoadDocCatSql. Executes nothing.
    void LoadSqlList(QStringList& aList);

    // --- document categories (defined with the category routines) ---

    // The list query of the category found by caption and parent caption.
    QString GetDocCategorySqls(const QString& cat_name, const QString& parent_cat_name, TDBSupport DBType) const;
    // The list query of the first category whose code equals Code without regard to case.
    QString GetDocCategorySqlByCode(const QString& Code) const;
    // What AddDocCategory does, as PL/pgSQL for a batch of statements (it
    // raises where AddDocCategory raises); empty when the catalog has no
    // category Code.
    QString AddDocCategoryPlpgsql(const QString& Code) const;
    // Adds a bare doc_categories row for the catalog category Code when missing.
    void AddDocCategory(const QString& Code);
    // Writes the catalog category Code (row, columns, filters, rights).
    void UpdateDocCategory(const QString& Code);
    // UpdateDocCategory, except that a category whose list query is not written
    // yet is written without it: its row is made when missing (the marker
    // standing as its query), the stored query is kept, and so are the stored
    // columns when the catalog lists none; caption, parent, sort order, flags,
    // filters and rights are written all the same, and the protocol says what
    // was kept. So every category of the catalog exists and the tree is whole.
    void UpdateDocCategoryKeepingUnwrittenQuery(const QString& Code);
    // UpdateDocCategory of each code in turn, or, with keepingUnwrittenQuery,
    // UpdateDocCategoryKeepingUnwrittenQuery; categories that raise nothing
    // of their own and write no protocol line go to the server together.
    void UpdateDocCategoryList(const QStringList& codes, bool keepingUnwrittenQuery);
    // Writes every catalog category, in document order.
    void UpdateDocCategories();
    // The codes, among the catalog categories given, that UpdateDocCategory
    // would change: those without exactly one row, or whose row, columns or
    // filters differ from the catalog's, or that lack a right the catalog
    // gives. Asked in one query, by digests (CatalogCategoryDigests); in the
    // order given. Every code when the database cannot answer it (an older
    // schema).
    QStringList DocCategoriesToWrite(const QStringList& codes) const;
    // Fills doc_categories.code of a caption-model database from the catalog.
    void UpdateDocCategoryCodeColumnByCaption();
    // Appends one insert or update text per catalog category. Executes nothing.
    void LoadDocCatSql(QStringList& aList);

private:
    // Writes one statement record into SQLs (row made when missing, then
    // statement, description and sec_id set).
    void WriteSqlRecord(const TXMLTable_sql& record);

    TXMLZelt_sql_statements FSqlStatements;
};

// The template catalog.
class TXmlTemplates
{
public:
    // Parses the catalog text (already decoded) and binds its root `xml-templates`.
    explicit TXmlTemplates(const QString& XmlText);
    ~TXmlTemplates();
    TXmlTemplates(const TXmlTemplates&) = delete;
    TXmlTemplates& operator=(const TXmlTemplates&) = delete;

    // The bound catalog.
    const TXMLIXmlTemplates& Templates() const { return FXmlTemplates; }

    // Writes the template of that name (letter case counts) and version into
    // XML_Templates, making its row when missing; raises "Шаблон с кодом
    // "<Name>" и версией <TemplateVersion> не найден в файле описаний." when the
    // catalog has none (nothing is written).
    void UpdateTemplate(const QString& Name, int TemplateVersion);
    // Writes every template, in document order.
    void UpdateTemplates();

private:
    TXMLIXmlTemplate FindTemplate(const QString& Name, int TemplateVersion) const;
    void WriteTemplate(const TXMLIXmlTemplate& item);

    TXMLIXmlTemplates FXmlTemplates;
};

// The catalogs of the open update run. They are created by InitUpdateContext
// and freed by DoneUpdateContext; outside a run they raise EAssertionFailed.
TSQLStatements& SQLStatements();
TXmlTemplates& XmlTemplates();

// Reads the resources "SQL_STATEMENT" and "XML_TEMPLATES" (Windows-1251) and
// creates the run's catalogs from them; a catalog that cannot be read or parsed
// raises and no catalog is left open.
void CreateUpdateCatalogs();
// Frees the run's catalogs; harmless when there are none.
void FreeUpdateCatalogs();

// What the version steps call: UpdateDocSQL(Code) of the run's statement catalog.
void UpdateDocSqlFromCatalog(const QString& Code);
