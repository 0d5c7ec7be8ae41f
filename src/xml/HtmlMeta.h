#pragma once

#include <QString>
#include <QStringList>

// The META tags of HTML print forms and of HTML documents received from the
// depository: the document type ("KVB_DOCTYPE"), the page orientation
// ("ORIENTATION") and the print margins ("MARGINTOP" ...) of a form, and the
// document data the importers read. Every call reads the file anew.
//
// The file is read by its byte-order mark, else as Windows-1251, and its ASCII
// letters are upper-cased before it is searched, so names and contents come
// back upper-cased (the importers compare them so); other letters keep their
// case. Items are URL-decoded ("+" a blank, "%" with two hexadecimal digits the
// byte they give); a "%" without two such digits stays as written, so that a
// content such as "100%" is read as it stands.

// The print margins of a form in inches; -1 where the form gives none.
struct THtmlMargins
{
    double Top = -1;
    double Bottom = -1;
    double Left = -1;
    double Right = -1;
};

// Fills the list with the META table of the file: one "NAME=CONTENT" entry per
// META tag, in document order (a tag without a name gives "=CONTENT").
// A file that cannot be read raises Exception.
void ReadHtmlMetaTags(const QString& fileName, QStringList& target);
// The content of the first META tag of that name (compared without regard to
// case); empty when there is none.
QString ReadHtmlMetaValue(const QString& fileName, const QString& metaName);
// The value of "KVB_DOCTYPE".
QString ReadHtmlDocType(const QString& fileName);
// The value of "ORIENTATION" ("LANDSCAPE" in the landscape forms).
QString ReadHtmlOrientation(const QString& fileName);
// The four margins from "MARGINTOP", "MARGINBOTTOM", "MARGINLEFT" and
// "MARGINRIGHT"; "," and "." both read as the decimal separator, a text that is
// no number gives 0, an absent or empty value -1.
THtmlMargins ReadHtmlMargins(const QString& fileName);

// The text of an HTML file's bytes: by the byte-order mark, else as Windows-1251.
QString DecodeHtmlMetaText(const QByteArray& bytes);
// The META table of an HTML text, as ReadHtmlMetaTags gives it.
QStringList HtmlMetaTable(const QString& text);
// The value stored under the name in a META table (first entry wins); empty
// for an empty name.
QString HtmlMetaLookup(const QStringList& table, const QString& metaName);
