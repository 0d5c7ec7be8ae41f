#pragma once

#include "core/Exceptions.h"

#include <QString>
#include <QVariant>

#include <utility>

// The texts the update library stores for the workstation to run or to fill
// in: statements (sqls), XML templates (xml_templates), print forms and their
// style sheets (rpt_templates), XML schemas (xml_schemas), DBF templates
// (dbf_templates) and the list queries of the document categories
// (doc_categories). A text this build does not carry yet is stored as the
// catalog's marker, or left NULL or empty (a form's placeholder is never
// written). Such a text is refused with EStoredTextNotWritten before any of it
// reaches the server or a file.

// A stored text was about to be used that this build has not written yet.
ZELT_DECLARE_EXCEPTION(EStoredTextNotWritten, Exception);

enum class TStoredTextKind {
    Statement,   // sqls.sql_str by sql_id
    XmlTemplate, // xml_templates.xml_template by xml_template_id, named by its name and format version
    PrintForm,   // rpt_templates.rpt_template by print_form_id
    StyleSheet,  // rpt_templates.css_template by print_form_id
    XmlSchema,   // xml_schemas.xml_schema by xml_schema_id, named with its version
    DbfTemplate, // dbf_templates.dbf_template by template_id
    ListQuery,   // doc_categories.sql_str by code
};

// What the error names: the kind of the text, the key of its row (a
// template's name) and its version where it has one.
struct TStoredTextName
{
    TStoredTextName(TStoredTextKind kind, QString key, QString version = QString())
        : Kind(kind), Key(std::move(key)), Version(std::move(version))
    {
    }

    TStoredTextKind Kind;
    QString Key;
    QString Version;
};

// What an empty (or NULL) body means to the reader.
enum class TStoredTextEmpty {
    NotWritten, // the text is to be run or used: empty is a text not written
    NoText,     // the reader only asks what the row holds, and a row may hold
                // none (a template that only names a format stored as a file):
                // only the marker and a placeholder are texts not written
};

// True when the body is not written: the catalog's marker (blanks and line
// ends around it allowed), a form's placeholder, or, unless empty is NoText,
// NULL, empty or only blanks.
bool IsStoredTextNotWritten(const QVariant& body, TStoredTextEmpty empty = TStoredTextEmpty::NotWritten);

// The body as it stands when it is written; else raises EStoredTextNotWritten
// "Текст «<key>» (<what> в <table>, версия <version>) в этой сборке ещё не
// написан" (without the version where there is none).
QVariant CheckStoredTextWritten(const TStoredTextName& name, const QVariant& body,
                                TStoredTextEmpty empty = TStoredTextEmpty::NotWritten);

// Reads the text of the kind whose row has the key (its key column as the
// kind says) into body and answers True; False, body untouched, when there is
// no such row. A row whose text is not written raises as
// CheckStoredTextWritten, naming it.
bool ReadStoredText(TStoredTextKind kind, const QVariant& key, QVariant& body,
                    TStoredTextEmpty empty = TStoredTextEmpty::NotWritten);
