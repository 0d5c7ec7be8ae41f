#pragma once

#include <QString>

#include <memory>

class TField;
class TKVBQuery;
struct TTemplateTag;

// The template writer: expands a stored template (TemplateTags.h) over the
// rows of a stored statement (table sqls) and so makes a document's exchange
// file or the data file of its print form.
//
// Its dataset is the one state the expansion moves through: a field tag writes
// the current row's value as an element; a block tag ("TEMPLATE", any case)
// inserts another template, expanded at the current row, at every row
// (allrecord), once per distinct value of a column over the rows of that value
// (group), or at the next row (nexttoend), when its condition (filter on the
// current row, criteria on any row) holds. A template that names a statement
// replaces the dataset by that statement's rows for the rest of the run, so a
// template expanded once per row must not name one.
//
// A writer lives for one document on the calling thread's connection.
class TTemplater
{
public:
    TTemplater();
    ~TTemplater();
    TTemplater(const TTemplater&) = delete;
    TTemplater& operator=(const TTemplater&) = delete;

    // The dataset the templates are expanded over (the writer's own).
    TKVBQuery& Fds() { return *m_fds; }
    // An element whose value is empty is not written at all.
    bool EmptyValuesNotUnload() const { return FEmptyValuesNotUnload; }
    void SetEmptyValuesNotUnload(bool on) { FEmptyValuesNotUnload = on; }
    // The document id formatted into the statements.
    int DocID() const { return FDocId; }
    void SetDocID(int docId) { FDocId = docId; }
    // The format version: chooses the template revisions and fills the header's %d.
    const QString& Version() const { return FVersion; }
    void SetVersion(const QString& version) { FVersion = version; }
    // Statements are formatted with the signer's name and position (settings
    // "SIGNER_FIO" and "SIGNER_POS") before the document id.
    bool InsertSigner() const { return FInsertSigner; }
    void SetInsertSigner(bool on) { FInsertSigner = on; }

    // Opens the dataset with the statement of that id, formatted with the
    // document id (and, with InsertSigner or a text naming both SIGN_FIO and
    // SIGN_POS, first with the signer's name and position, their apostrophes
    // doubled). Raises ELoadOrder "Не найден sql_id - <id>" when there is none,
    // and EStoredTextNotWritten, sending nothing, when its text is not written.
    void OpenDataSet(const QString& SQLId);
    // The template expanded; with a header template, the header's text is first
    // formatted with Version as an integer (EConvertError when it is not one)
    // and the body's text, and expanded in the same pass.
    QString GetDocument(const QString& TemplateName, const QString& HeaderTemplateName);
    // The stored text of the template's newest revision for the version
    // (XmlTemplateStore.h); the statement it names, if any, is opened.
    // Raises ELoadOrder "Не найден шаблон <name>, версия <version>".
    QString _GetTemplateStr(const QString& TemplateName, const QString& version);

private:
    struct TCondition;

    QString Expand(const QString& text);
    QString ExpandTag(const TTemplateTag& tag);
    QString ExpandField(const TTemplateTag& tag, const TField& field);
    QString ExpandBlock(const TTemplateTag& tag);
    QString ExpandGroups(const TTemplateTag& tag, const TCondition& condition);
    // The block tag's condition; raises for a text that is none.
    TCondition ConditionOf(const TTemplateTag& tag) const;
    bool RowHolds(const TCondition& condition) const;
    bool Holds(const TCondition& condition);

    std::unique_ptr<TKVBQuery> m_fds;
    bool FEmptyValuesNotUnload = false;
    int FDocId = 0;
    QString FVersion;
    bool FInsertSigner = false;
};

// Writes a document's file by a template: a writer for the document and the
// statement, the template (with the header template when one is named)
// expanded, loaded as XML, stripped of empty elements when asked, and saved
// in the encoding its declaration names. A failure writes nothing, and an
// expansion that is not well-formed XML raises.
void SaveDocByTemplate(int DocId, const QString& SQLId, const QString& TemplateName, const QString& Version,
                       const QString& FileName, bool EmptyValuesNotUnload, const QString& HeaderTemplateName,
                       bool InsertSigner);
