/*
 * Converts a participant's certificates between the stored XML text and the structs that editors
 * work on, and power-of-attorney dates between QDate and text. Reading goes down one level per
 * function, from ReadTranzitCerts to ReadCert to ReadDover, all sharing one stream reader. Each
 * level must consume its element up to the closing tag, or the caller's next readNextStartElement
 * would lose its place. TranzitCertsValue writes the same element names back, so a name changed on
 * one side must change on the other.
 */
#include "directories/editors/DirectoryItemTrztContragentsRules.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

const QString sTrztContragentCodeMissing =
    QStringLiteral("Поле «Код Участника, присвоенный КВБ» должно быть заполнено");

namespace {

// Shared by DoverDateText and DoverDateOf, so that a date written by one can be read by the other.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The declaration is not for the reader: the text is decoded already, and a
// reader over a string would not take another encoding's name.
QString WithoutDeclaration(const QString& xml)
{
    const QString text = xml.trimmed();
    if (!text.startsWith(QLatin1String("<?xml")))
        return text;
    // A declaration that is never closed stays in the text and is left to the reader to reject.
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    return end < 0 ? text : text.mid(end + 2);
}

void ReadDover(QXmlStreamReader& reader, TTranzitDover& dover)
{
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        // Joins the text of nested elements instead of raising an error, which would cost the
        // whole list in ReadTranzitCerts. It also moves to the closing tag, so unknown elements
        // need no separate skip.
        const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (name == QLatin1String("dover_num"))
            dover.Num = text;
        else if (name == QLatin1String("dover_date"))
            dover.Date = text;
        else if (name == QLatin1String("dover_end_date"))
            dover.EndDate = text;
    }
}

void ReadCert(QXmlStreamReader& reader, TTranzitCert& cert)
{
    // The first name wins, even an empty one; a test of cert.Name for emptiness would let a second
    // name replace it.
    bool named = false;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("name")) {
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!named)
                cert.Name = text;
            named = true;
        } else if (reader.name() == QLatin1String("dover")) {
            TTranzitDover dover;
            ReadDover(reader, dover);
            cert.Dovers.append(dover);
        } else {
            reader.skipCurrentElement();
        }
    }
}

} // namespace

QList<TTranzitCert> ReadTranzitCerts(const QString& xml)
{
    QList<TTranzitCert> certs;
    const QString text = WithoutDeclaration(xml);
    if (text.isEmpty())
        return certs;
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("certs"))
        return certs;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("cert")) {
            reader.skipCurrentElement();
            continue;
        }
        TTranzitCert cert;
        ReadCert(reader, cert);
        certs.append(cert);
    }
    // readNextStartElement answers false both at the closing tag and on an error, so the two are
    // told apart here. Certificates read before the error are dropped as well.
    if (reader.hasError())
        return {};
    return certs;
}

QVariant TranzitCertsValue(const QList<TTranzitCert>& certs)
{
    if (certs.isEmpty())
        return QVariant();
    QString body;
    QXmlStreamWriter writer(&body);
    writer.writeStartElement(QStringLiteral("certs"));
    for (const TTranzitCert& cert : certs) {
        writer.writeStartElement(QStringLiteral("cert"));
        // Empty values still get their element, so they read back as empty strings; the writer
        // escapes markup characters in the text.
        writer.writeTextElement(QStringLiteral("name"), cert.Name);
        for (const TTranzitDover& dover : cert.Dovers) {
            writer.writeStartElement(QStringLiteral("dover"));
            writer.writeTextElement(QStringLiteral("dover_num"), dover.Num);
            writer.writeTextElement(QStringLiteral("dover_date"), dover.Date);
            writer.writeTextElement(QStringLiteral("dover_end_date"), dover.EndDate);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // The declaration is put in front by hand: the writer fills a string, and nothing is encoded
    // as windows-1251 at this point.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>") + body;
}

// 5 March 2024 becomes "05.03.2024".
QString DoverDateText(const QDate& date) { return date.isValid() ? date.toString(kDateFormat) : QString(); }

QDate DoverDateOf(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text that is no real date, such as "31.02.2024", gives an invalid QDate, which DoverDateText
    // turns into an empty string.
    return trimmed.isEmpty() ? QDate() : QDate::fromString(trimmed, kDateFormat);
}
