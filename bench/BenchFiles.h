/*
 * Makes matching input for XML benchmarks: a schema held in memory and a register file of a chosen
 * size. The records are computed from their number alone, so the same size gives the same file
 * each time. Their values are kept within the limits of the schema, so a change to one side has to
 * be checked against the other.
 */
#pragma once

// Generated exchange-like files for the XML benchmarks: a register of records
// with texts, amounts, dates and codes, and the schema that describes it.

#include <QFile>
#include <QString>

#include <stdexcept>

// The schema wants at least one RECORD, and only NOTE may be absent from it. The text is a
// literal, so the caller must not free it.
inline const char* RegisterSchema()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
           " <xs:simpleType name=\"Name\"><xs:restriction base=\"xs:string\"><xs:maxLength value=\"120\"/>"
           "</xs:restriction></xs:simpleType>\n"
           " <xs:simpleType name=\"Amount\"><xs:restriction base=\"xs:decimal\"><xs:totalDigits value=\"18\"/>"
           "<xs:fractionDigits value=\"2\"/></xs:restriction></xs:simpleType>\n"
           " <xs:simpleType name=\"Isin\"><xs:restriction base=\"xs:string\"><xs:pattern value=\"[A-Z]{2}[A-Z0-9]{9}[0-9]\"/>"
           "</xs:restriction></xs:simpleType>\n"
           " <xs:element name=\"REGISTER\"><xs:complexType><xs:sequence>\n"
           "  <xs:element name=\"version\" type=\"xs:string\"/>\n"
           "  <xs:element name=\"RECORD\" maxOccurs=\"unbounded\"><xs:complexType><xs:sequence>\n"
           "   <xs:element name=\"NAME\" type=\"Name\"/><xs:element name=\"AMOUNT\" type=\"Amount\"/>\n"
           "   <xs:element name=\"DATE\" type=\"xs:date\"/><xs:element name=\"CODE\" type=\"Isin\"/>\n"
           "   <xs:element name=\"NOTE\" type=\"xs:string\" minOccurs=\"0\"/>\n"
           "  </xs:sequence><xs:attribute name=\"id\" type=\"xs:int\" use=\"required\"/></xs:complexType></xs:element>\n"
           " </xs:sequence></xs:complexType></xs:element>\n"
           "</xs:schema>\n";
}

// Writes a register of at least the given size in megabytes; its size in bytes.
inline qint64 WriteRegister(const QString& fileName, qint64 megabytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + fileName.toStdString());
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<REGISTER>\n <version>2</version>\n");
    const qint64 target = megabytes * 1024 * 1024;
    QByteArray block;
    // The size counts both what is written and what still waits in the block. The loop stops at
    // the first record that reaches the target, so the file exceeds it by less than one record
    // plus the closing tag. A target of zero gives no records.
    for (qint64 id = 1; file.size() + block.size() < target; ++id) {
        // Record 27 gets the amount 999.27, the date 2024-04-28, the code RU000A0J0027 and, as a
        // multiple of 3, a note. Days stop at 28, so they exist in every month, and the four-digit
        // tail keeps the code at the 12 characters its pattern demands.
        block += QStringLiteral("  <RECORD id=\"%1\"><NAME>Акционерное общество «Эмитент %1» &amp; партнёры</NAME>"
                                "<AMOUNT>%2.%3</AMOUNT><DATE>2024-%4-%5</DATE><CODE>RU000A0J%6</CODE>%7</RECORD>\n")
                     .arg(id)
                     .arg(id * 37 % 1000000)
                     .arg(id % 100, 2, 10, QLatin1Char('0'))
                     .arg(id % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(id % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(id % 10000, 4, 10, QLatin1Char('0'))
                     .arg(id % 3 ? QString() : QStringLiteral("<NOTE>Примечание к записи</NOTE>"))
                     .toUtf8();
        // Writing in pieces of about a megabyte keeps memory use flat however large the file is.
        if (block.size() > (1 << 20)) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    file.write("</REGISTER>\n");
    return file.size();
}
