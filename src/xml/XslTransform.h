#pragma once

#include <QByteArray>
#include <QString>

#include <libxml/tree.h>

struct _xsltStylesheet;

// A compiled XSL stylesheet and the transformations it runs. Stylesheets run
// with security preferences that forbid writing files, creating folders and
// any network access. A stylesheet reads files only from its own folder (its
// imports and includes, document() sources, entities and DTDs, links resolved);
// one given as text reads none. A refused read fails the compilation or the
// transformation.
class TXslStylesheet
{
public:
    // xslTemplate names an XSL file when a file of that name exists; otherwise
    // it is the stylesheet text itself. A stylesheet that is not well-formed
    // raises EXMLParse; one that libxslt refuses raises Exception with its reasons.
    explicit TXslStylesheet(const QString& xslTemplate);
    ~TXslStylesheet();
    TXslStylesheet(const TXslStylesheet&) = delete;
    TXslStylesheet& operator=(const TXslStylesheet&) = delete;

    // The "encoding" of the stylesheet's own xsl:output; empty when not given.
    QString OutputEncoding() const;
    // The result document of transforming the document (the caller frees it).
    // A failed transformation raises Exception "Ошибка XSL-преобразования: ..."
    xmlDocPtr Transform(xmlDocPtr doc) const;
    // The result written out as the stylesheet's xsl:output asks (method,
    // encoding, declaration).
    QByteArray TransformToBytes(xmlDocPtr doc) const;

private:
    _xsltStylesheet* m_style = nullptr;
    // The folder with a trailing separator; empty for a stylesheet given as text.
    QString m_readableFolder;
};
