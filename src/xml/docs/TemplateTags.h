#pragma once

#include "core/Exceptions.h"

#include <QString>

#include <vector>

// The syntax of the stored XML templates, read the same way by the writer and
// the reader. A template is XML text in which tags stand where values or nested
// blocks go:
//
//   <#name key=value key="value with blanks" ...>
//
// A tag begins with "<#" and ends at the first ">" after it. Its name runs up
// to the first blank and is made of letters, digits and "_". The parameters
// follow, separated by blanks: a key of the same characters, "=", and a value
// that is everything after the first "=" (so "replaceval=1=Y;0=N;=" has the
// value "1=Y;0=N;="). A value that begins with a double quote ends with one
// and may hold blanks; the quotes are not part of the value. Keys are looked
// up without regard to case; an absent key reads as empty.

// A template text that breaks the syntax: "Неправильный тег шаблона <tag>: reason".
ZELT_DECLARE_EXCEPTION(ETemplateTagError, Exception);

// One tag of a template.
struct TTemplateTag
{
    struct TParam
    {
        QString key;
        QString value;
    };

    QString name;
    std::vector<TParam> params;
    // Where the tag stands in the text: the position of "<#" and the length up
    // to and including ">".
    int start = 0;
    int length = 0;

    // The value of the first parameter of the key; empty when absent.
    QString Value(const QString& key) const;
    bool Has(const QString& key) const;
    // True when the value reads "TRUE" without regard to case.
    bool IsTrue(const QString& key) const;
};

// The tags of the text in order; raises ETemplateTagError for a "<#" without a
// closing ">", a name or key of other characters, a parameter without "=" and
// a quoted value that is not closed or holds another quote.
std::vector<TTemplateTag> ScanTemplateTags(const QString& text);

// A condition of a block tag: a column name, "==" (equal) or "!=" (different)
// and a value ("person_type==O", "order_doc_base_id!="). The text is split at
// its first "==", or, without one, at its first "!="; False for a text with
// neither.
struct TTemplateCondition
{
    QString column;
    bool equal = true;
    QString value;
};
bool ParseTemplateCondition(const QString& text, TTemplateCondition& condition);
