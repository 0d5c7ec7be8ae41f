/*
 * Parses catalog text into a document, hands that document to the root handle, and cuts the line
 * feeds that frame a statement's text.
 */
#include "updatelib/ZeltSqlStatements.h"

QString TXMLSql::Statement() const
{
    QString text = StatementNode().Text();
    // "\n\n" shrinks to "\n" here and then stays.
    if (text.size() > 1 && text.startsWith(QLatin1Char('\n')))
        text.remove(0, 1);
    if (text.size() > 1 && text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

TXMLZelt_sql_statements GetZelt_sql_statements(const QString& xmlText)
{
    TXmlCatalogDocument doc = ParseXmlCatalog(xmlText);
    _xmlNode* root = XmlCatalogRoot(doc, "zelt_sql_statements");
    return TXMLZelt_sql_statements(TXmlBoundNode(std::move(doc), root));
}
